#pragma once
// One track of a music list: its stream, its fade state and level, and the volume factor of its list.

#include "platform/sys/WinTypes.h"

#include <cstdint>

class MusicStream;

enum MusicTrackState : int32_t {
    TRACK_ZERO = 0,    // idle
    TRACK_PLAY = 1,    // fading in
    TRACK_STOP = 2,    // fading out, then idle
    TRACK_PAUSE = 3,   // fading out, then paused
    TRACK_UNPAUSE = 4, // fading in after a pause
};

// "zero", "play", "stop", "pause", "unpasue" or "bad?!".
const char* trackStateName(int32_t state);

class MusicTrack {
public:
    MusicTrack() = default;
    ~MusicTrack();
    MusicTrack(const MusicTrack&) = delete;
    MusicTrack& operator=(const MusicTrack&) = delete;

    bool Load(const char* name);
    void Start(int32_t fade);
    void Stop(int32_t fade);
    void Pause(bool pause, int32_t fade);
    // The fade step; the stream's remaining milliseconds, or -1 when the track does not play.
    int32_t Update();
    void Close();
    void Reset();

    DWORD m_dwStateTime = 0;
    int32_t m_iState = TRACK_ZERO;
    float m_fLevel = 0.0f;
    BOOL m_bLoaded = FALSE;
    BOOL m_bActive = FALSE;
    MusicStream* m_pStream = nullptr;
    char m_szName[256] = {};
    int32_t m_iFadeTime = 0;
    float m_fVolume = 1.0f;

private:
    float fadeLevel(DWORD now) const;
};
