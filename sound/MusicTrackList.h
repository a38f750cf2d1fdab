#pragma once
// A list of up to ten music tracks of one kind, with the current and the previous (fading) track.

#include "sound/MusicTrack.h"

#include <cstdint>

class MusicTrackList {
public:
    static constexpr int32_t kMaxTracks = 10;

    explicit MusicTrackList(float volume) : m_fVolume(volume) {}

    // Adds and opens a track; a track that cannot be opened is not counted.
    bool Add(const char* name);
    void Next(int32_t fade);
    void PlayIndex(int32_t index, int32_t fade);
    void Stop(int32_t fade);
    void Pause(bool pause, int32_t fade);
    int32_t Update();
    void CloseAll();
    void ResetAll();
    DWORD CurrentStream() const;

    int32_t m_iCurrent = -1;
    int32_t m_iPrevious = -1;
    int32_t m_iCount = 0;
    MusicTrack m_Tracks[kMaxTracks];
    int32_t m_iFadeTime = 0;
    float m_fVolume;
};
