/*
 * Answers questions about the running client by reading its globals: whether a shown window holds
 * a text, what the back buffer looks like, and what the UI, the sounds and the music are doing.
 * The state, window and music lines are built afresh at each call. The sound line compares each
 * item's play count with the one kept at the previous report, so the same AutopilotReport has to
 * be kept from one report to the next. Without a UI or music object the lines carry fallback
 * values.
 */
#include "client/AutopilotProbes.h"

#include "engine/D3DWrapper.h"
#include "engine/Screenshot.h"
#include "sound/BackgroundMusic.h"
#include "sound/DirectSound3DManager.h"
#include "sound/SoundItem.h"
#include "ui/UI.h"
#include "ui/WindowText.h"

bool shownWindowHoldsText(const std::string& name, const std::string& text) {
    if (!g_pUI) {
        return false;
    }
    // Several shown windows can share a name, so n counts up from 1 until FindShownWindow gives
    // null. An empty text matches the first window found, since find returns 0 for it.
    for (int n = 1;; ++n) {
        const CinWnd* window = g_pUI->FindShownWindow(name.c_str(), n);
        if (!window) {
            return false;
        }
        if (windowText(window).find(text) != std::string::npos) {
            return true;
        }
    }
}

bool writeScreenshot(const std::string& path) {
    return writeBackBufferTga(g_D3DWrapper.m_pDevice, path.c_str());
}

namespace {

std::string stateLine() {
    const int state = g_pUI ? g_pUI->m_iState : -1;
    const int subState = g_pUI ? g_pUI->m_iSubState : -1;
    return "autopilot: report state: " + std::to_string(state) + ", sub-state: " + std::to_string(subState);
}

std::string windowsLine() {
    std::string names;
    // The UI pointer is part of the loop condition, so without a UI the list stays empty and the
    // line says none.
    for (int i = 0; g_pUI && i < g_pUI->GetWindowCount(); ++i) {
        const CinWnd* window = g_pUI->GetWindow(i);
        if (g_pUI->IsWindowShown(window)) {
            names += " \"" + std::string(window->GetName()) + "\"";
        }
    }
    return "autopilot: report windows:" + (names.empty() ? std::string(" none") : names);
}

// The track the list plays now, or none.
std::string currentTrack(const MusicTrackList& list) {
    // Guards the array index below: only 0 to m_iCount - 1 names a track.
    if (list.m_iCurrent < 0 || list.m_iCurrent >= list.m_iCount) {
        return "none";
    }
    return "\"" + std::string(list.m_Tracks[list.m_iCurrent].m_szName) + "\"";
}

std::string musicLine() {
    const BackgroundMusic* music = g_pBgMusic;
    // Stays "none" for a type that is neither battle nor ambient; a battle list without a current
    // track gives "battle none" instead.
    std::string playing = "none";
    if (music && music->m_iMusicType == MUSIC_TYPE_BATTLE) {
        playing = "battle " + currentTrack(music->m_Battle);
    } else if (music && music->m_iMusicType == MUSIC_TYPE_AMBIENT) {
        playing = "ambient " + currentTrack(music->m_Ambient);
    }
    return "autopilot: report music: " + playing;
}

} // namespace

std::string AutopilotReport::soundsLine() {
    // Keyed by name, so items sharing a source are summed: 2 starts of one and 3 of another print
    // as x5. The map also puts the names in sorted order.
    std::map<std::string, int> started;
    std::map<const CSoundItem*, int> counts;
    const SoundPtrArray<CSoundItem>& sounds = g_SoundManager.m_Sounds;
    for (uint32_t i = 0; i < sounds.Count(); ++i) {
        const CSoundItem* item = sounds[i];
        if (!item) {
            continue;
        }
        counts[item] = item->m_iPlayCount;
        const auto last = m_PlayCounts.find(item);
        // An item new since the last report, or one made again in the place of a released one.
        const int before = last == m_PlayCounts.end() || last->second > item->m_iPlayCount ? 0 : last->second;
        // A count of 3 at the last report and 5 now adds 2. A count that fell from 5 to 1 is taken
        // as starting over, so before is 0 and 1 is added.
        if (item->m_iPlayCount > before) {
            const std::string name = item->m_sSource.empty() ? item->sourceText() : item->m_sSource;
            started[name] += item->m_iPlayCount - before;
        }
    }
    // Replacing the whole map drops the items that have left the manager. The stored pointers
    // serve as keys and are not followed.
    m_PlayCounts = std::move(counts);
    std::string line;
    for (const auto& [name, times] : started) {
        line += (line.empty() ? " \"" : ", \"") + name + "\" x" + std::to_string(times);
    }
    return "autopilot: report sounds:" + (line.empty() ? std::string(" none") : line);
}

std::vector<std::string> AutopilotReport::lines() {
    // The braced list is evaluated in order, and soundsLine moves the baseline, so each call
    // closes one sound interval and opens the next.
    return {stateLine(), windowsLine(), soundsLine(), musicLine()};
}
