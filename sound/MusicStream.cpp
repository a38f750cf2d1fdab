/*
 * Opens, plays, pauses and times one looping music stream through the BASS library. Open yields
 * the handle that the playback calls work on; while it is 0 they do nothing. Depending on the
 * music setting, the stream comes from a loose file or from an archive entry held in m_Data. Play
 * and SetPaused keep the clock fields from which RemainingMs works out the time left.
 */
#include "sound/MusicStream.h"

#include "engine/Log.h"
#include "platform/sys/SysClock.h"
#include "platform/sys/SysPath.h"
#include "sound/AudioLibrary.h"
#include "sound/BackgroundMusic.h"
#include "sound/SoundSettings.h"

#include <string>

namespace {

void logError(bool playing) {
    const char* text = audioErrorText(g_AudioLibrary.BASS_ErrorGetCode(), playing);
    if (text) {
        logDebug("%s", text);
    }
}

} // namespace

bool MusicStream::Open(const char* name) {
    if (!audioLibraryBound()) {
        return false;
    }
    if (g_bMusicFromFiles) {
        std::string path = sysResolvePath((g_szMusicGameDirectory + "music//" + name).c_str());
        m_hStream = g_AudioLibrary.BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, kMusicStreamFlags);
    } else {
        if (!g_MusicArchive.LoadMemFile(m_Data, name)) {
            logDebug("Can't load mp3 file from archive\n");
            return false;
        }
        // BASS plays straight from this memory and makes no copy, so m_Data must stay untouched
        // until Close has freed the stream.
        m_hStream = g_AudioLibrary.BASS_StreamCreateFile(
            TRUE, m_Data.GetData(), 0, static_cast<DWORD>(m_Data.GetSize()), kMusicStreamFlags);
    }
    if (!m_hStream) {
        logDebug("Can't initialize streaming file\n");
        logError(false);
        m_Data.Close();
        return false;
    }
    g_AudioLibrary.BASS_ChannelSetAttributes(m_hStream, 0, soundSettingVolume(SOUND_SETTING_MUSIC_VOLUME),
                                             -101);
    DWORD bytes = g_AudioLibrary.BASS_StreamGetLength(m_hStream);
    m_iLength = static_cast<int32_t>(g_AudioLibrary.BASS_ChannelBytes2Seconds(m_hStream, bytes) * 1000.0f);
    return true;
}

void MusicStream::Close() {
    if (!m_hStream) {
        return;
    }
    if (audioLibraryBound()) {
        g_AudioLibrary.BASS_StreamFree(m_hStream);
    }
    m_Data.Close();
    m_hStream = 0;
}

void MusicStream::Play() {
    if (!m_hStream) {
        return;
    }
    if (!g_AudioLibrary.BASS_StreamPlay(m_hStream, m_bPaused, kMusicPlayLoop)) {
        logError(true);
        logDebug("Can't play stream\n");
    }
    // The clock restarts with the stream, so pauses of an earlier run no longer count.
    m_dwStartTime = timeGetTime();
    m_dwPausedTotal = 0;
    m_bPaused = FALSE;
}

void MusicStream::Pause() {
    if (!m_hStream) {
        return;
    }
    g_AudioLibrary.BASS_ChannelPause(m_hStream);
    m_bPaused = TRUE;
}

void MusicStream::SetPaused(bool paused) {
    if (!m_hStream) {
        return;
    }
    if (paused) {
        g_AudioLibrary.BASS_ChannelPause(m_hStream);
        m_bPaused = TRUE;
        // Noted so that the resume can add the length of the pause to m_dwPausedTotal.
        m_dwPauseStart = timeGetTime();
        return;
    }
    // FALSE asks for no flush, so the music goes on from where it was paused.
    g_AudioLibrary.BASS_StreamPlay(m_hStream, FALSE, kMusicPlayLoop);
    if (m_dwPauseStart) {
        m_dwPausedTotal += timeGetTime() - m_dwPauseStart;
        m_dwPauseStart = 0;
    }
}

void MusicStream::SetVolume(int volume) {
    if (m_hStream) {
        g_AudioLibrary.BASS_ChannelSetAttributes(m_hStream, 0, volume, -101);
    }
}

int32_t MusicStream::RemainingMs(DWORD now) const {
    // The clock is 32-bit: the time since the start is taken modulo 2^32.
    DWORD sinceStart = now - m_dwStartTime;
    // A pause pushes the end back: a stream of 180000 ms, started 65000 ms ago and paused for 5000
    // ms of that, has 120000 ms left. The 64-bit sum lets an overrun go negative, so a looping
    // stream reports 0 after its first pass.
    int64_t remaining = static_cast<int64_t>(m_iLength) + m_dwPausedTotal - sinceStart;
    if (remaining < 0) {
        return 0;
    }
    return remaining > INT32_MAX ? INT32_MAX : static_cast<int32_t>(remaining);
}
