/*
 * Switches between an ambient and a battle track list and keeps the one in use running. Requests
 * come in through RequestPlay, which stamps the time and calls Play; Update, run each frame, moves
 * to the next track near the end of one and falls back to ambient music when the battle request
 * has run out. m_iMusicType holds the list in charge, and both Play and Update decide by it.
 * initAmbientMusic must succeed before g_pBgMusic can be used.
 */
#include "sound/BackgroundMusic.h"

#include "engine/Log.h"
#include "platform/sys/SysClock.h"
#include "sound/AudioLibrary.h"
#include "sound/SoundSettings.h"

BackgroundMusic* g_pBgMusic = nullptr;
CArchiveFile g_MusicArchive;
bool g_bMusicFromFiles = false;
std::string g_szMusicGameDirectory;

namespace {

LocalPlayerCombatQuery g_pfnLocalPlayerInCombat = nullptr;

constexpr DWORD kBattleHoldMs = 10000;
constexpr int32_t kTrackEndingMs = 3000;

bool localPlayerInCombat() {
    return g_pfnLocalPlayerInCombat && g_pfnLocalPlayerInCombat();
}

bool battleAllowed() {
    return g_aSoundSettings[SOUND_SETTING_SENSITIVE] != 0;
}

// A negative value doesn't count as ending. 0 to 2999 ms does, 3000 does not, which leaves time to
// fade before the track is over.
bool ending(int32_t remaining) {
    return remaining >= 0 && remaining < kTrackEndingMs;
}

struct TrackName {
    const char* name;
    int32_t type;
};

// The order within a type is the order in its list, so the first ambient entry is the one started
// by PlayIndex(0, 0).
constexpr TrackName kTracks[] = {
    {"Velkari_battle_1.mp3", MUSIC_TYPE_BATTLE}, {"Velkari_battle_2.mp3", MUSIC_TYPE_BATTLE},
    {"Velkari_battle_3.mp3", MUSIC_TYPE_BATTLE}, {"Velkari_music_1.mp3", MUSIC_TYPE_AMBIENT},
    {"Velkari_music_2.mp3", MUSIC_TYPE_AMBIENT}, {"Velkari_music_3.mp3", MUSIC_TYPE_AMBIENT},
};

} // namespace

void setLocalPlayerCombatQuery(LocalPlayerCombatQuery query) {
    g_pfnLocalPlayerInCombat = query;
}

BackgroundMusic::~BackgroundMusic() {
    CloseAllTracks();
    m_Ambient.ResetAll();
    m_Battle.ResetAll();
}

void BackgroundMusic::AddTrack(const char* name, int32_t type) {
    if (type == MUSIC_TYPE_BATTLE) {
        m_Battle.Add(name);
    } else if (type == MUSIC_TYPE_AMBIENT) {
        m_Ambient.Add(name);
    }
}

void BackgroundMusic::CloseAllTracks() {
    m_Ambient.CloseAll();
    m_Battle.CloseAll();
}

// The fade is stored before any early return, so even a repeated or refused request changes the
// fade that Update uses later. A refused battle request leaves m_iMusicType alone, so the next
// request tries again.
void BackgroundMusic::Play(int32_t type, int32_t fade, int32_t, int32_t) {
    if (fade < 0) {
        fade = m_iFadeTime;
    }
    m_iFadeTime = fade;
    if (type == m_iMusicType) {
        return;
    }
    if (type == MUSIC_TYPE_BATTLE) {
        if (!battleAllowed()) {
            return;
        }
        m_Ambient.Pause(true, fade);
        m_Battle.Next(fade);
        m_hCurrentStream = m_Battle.CurrentStream();
    } else if (type == MUSIC_TYPE_AMBIENT) {
        m_Battle.Stop(fade);
        m_Ambient.Pause(false, fade);
        m_hCurrentStream = m_Ambient.CurrentStream();
    }
    m_iMusicType = type;
}

// The time is stamped even when Play has nothing to do, so repeating a request renews the hold:
// battle requests at 0 and 8000 ms keep it alive until 18000 ms.
void BackgroundMusic::RequestPlay(int32_t type, int32_t fade) {
    m_dwRequestTime = timeGetTime();
    m_iRequestedType = type;
    Play(type, fade);
}

void BackgroundMusic::returnToAmbient(int32_t fade) {
    m_Battle.Stop(fade);
    m_Ambient.Pause(false, fade);
    m_iMusicType = MUSIC_TYPE_AMBIENT;
}

void BackgroundMusic::Update() {
    int32_t fade = m_iFadeTime;
    if (ending(m_Ambient.Update())) {
        m_Ambient.Stop(fade);
        m_Ambient.Next(fade);
    }
    int32_t battleRemaining = m_Battle.Update();
    // The unsigned difference stays right when timeGetTime wraps: a request at 0xFFFFFF00 checked
    // at 0x100 is 512 ms old.
    bool expired = timeGetTime() - m_dwRequestTime > kBattleHoldMs;
    if ((!battleAllowed() || m_bSuppress) && m_iMusicType == MUSIC_TYPE_BATTLE) {
        returnToAmbient(fade);
        m_bSuppress = FALSE;
    } else if (ending(battleRemaining)) {
        // A battle track about to end gives way to ambient music if the last request is over ten
        // seconds old, even in combat; otherwise the next battle track follows.
        if (expired) {
            returnToAmbient(fade);
        } else {
            m_Battle.Stop(fade);
            m_Battle.Next(fade);
        }
    } else if (expired && !localPlayerInCombat()) {
        m_Battle.Stop(fade);
        if (m_iMusicType == MUSIC_TYPE_BATTLE) {
            m_Ambient.Pause(false, fade);
            m_iMusicType = MUSIC_TYPE_AMBIENT;
        }
    }
}

int initAmbientMusic(const char* gameDirectory, HWND window) {
    g_szMusicGameDirectory = gameDirectory ? gameDirectory : "";
    // The result needs no test here: startAudioLibrary returns -1 when nothing is bound.
    BindAudioLibrary(g_szMusicGameDirectory.c_str());
    if (startAudioLibrary(window) != 0) {
        return -1;
    }
    g_bMusicFromFiles = false;
    if (g_MusicArchive.Open((g_szMusicGameDirectory + "music.dat").c_str()) < 0) {
        logDebug("Can't open music.dat\n");
        g_bMusicFromFiles = true;
    }
    g_pBgMusic = new BackgroundMusic;
    for (const TrackName& track : kTracks) {
        g_pBgMusic->AddTrack(track.name, track.type);
    }
    // This goes past Play, so the type is set by hand; a later Play for ambient music then returns
    // early.
    g_pBgMusic->m_Ambient.PlayIndex(0, 0);
    g_pBgMusic->m_iMusicType = MUSIC_TYPE_AMBIENT;
    return 0;
}

// The music object goes first, while the archive and the library's entry points still exist. The
// output is stopped before unbinding, because stopAudioLibrary does nothing once the library is
// unbound.
void closeAmbientMusic() {
    delete g_pBgMusic;
    g_pBgMusic = nullptr;
    g_MusicArchive.Close();
    stopAudioLibrary();
    UnbindAudioLibrary();
}
