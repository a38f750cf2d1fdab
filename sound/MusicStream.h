#pragma once
// One opened MP3 stream of the audio library: from the music archive's entry held in memory, or from
// a loose file under "music//".

#include "engine/MemFile.h"
#include "platform/sys/WinTypes.h"

#include <cstdint>

class MusicStream {
public:
    MusicStream() = default;
    ~MusicStream() { Close(); }
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    bool Open(const char* name);
    void Close();
    // Plays from the beginning after a pause (the paused flag flushes), looping.
    void Play();
    void Pause();
    void SetPaused(bool paused);
    void SetVolume(int volume);
    int32_t RemainingMs(DWORD now) const;

    DWORD Handle() const { return m_hStream; }
    int32_t Length() const { return m_iLength; }

private:
    CMemFile m_Data;
    DWORD m_hStream = 0;
    DWORD m_dwStartTime = 0;
    DWORD m_dwPauseStart = 0;
    DWORD m_dwPausedTotal = 0;
    BOOL m_bPaused = FALSE;
    int32_t m_iLength = 0;
};
