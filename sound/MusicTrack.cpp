/*
 * Fades one music track in and out. Start, Stop and Pause record a target state, a fade time and
 * the time of the request; repeated calls to Update turn these into a level, set the stream's
 * volume and finish a stop or pause once the sound is nearly silent. Load has to succeed first,
 * and m_bActive marks a track that Update still has to step.
 */
#include "sound/MusicTrack.h"

#include "platform/sys/SysClock.h"
#include "sound/MusicStream.h"
#include "sound/SoundSettings.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kPercent = 0.01f;

// "MusicVolume" limited to 0 to 100 before it is scaled: the file may hold any 32-bit number.
double musicVolume() {
    return static_cast<double>(soundSettingVolume(SOUND_SETTING_MUSIC_VOLUME));
}

} // namespace

const char* trackStateName(int32_t state) {
    switch (state) {
    case TRACK_ZERO:
        return "zero";
    case TRACK_PLAY:
        return "play";
    case TRACK_STOP:
        return "stop";
    case TRACK_PAUSE:
        return "pause";
    case TRACK_UNPAUSE:
        return "unpasue";
    default:
        return "bad?!";
    }
}

MusicTrack::~MusicTrack() {
    Close();
}

bool MusicTrack::Load(const char* name) {
    std::snprintf(m_szName, sizeof m_szName, "%s", name);
    m_pStream = new MusicStream;
    if (m_pStream->Open(name)) {
        m_bLoaded = TRUE;
        return true;
    }
    m_bLoaded = FALSE;
    delete m_pStream;
    m_pStream = nullptr;
    return false;
}

void MusicTrack::Start(int32_t fade) {
    if (!m_bLoaded || !m_pStream) {
        return;
    }
    m_iState = TRACK_PLAY;
    m_iFadeTime = fade;
    m_dwStateTime = timeGetTime();
    // A track that is still active, for example one fading out, keeps its place in the music; only
    // its fade starts again.
    if (m_bActive) {
        return;
    }
    m_bActive = TRUE;
    // This sets the stream's paused flag, which makes the Play below begin at the start of the
    // music.
    m_pStream->Pause();
    int volume = fade != 0 ? 0 : static_cast<int>(musicVolume() * static_cast<double>(m_fVolume));
    m_pStream->SetVolume(volume);
    m_pStream->Play();
}

void MusicTrack::Stop(int32_t fade) {
    if (!m_bLoaded || !m_pStream || !m_bActive || m_iState == TRACK_STOP) {
        return;
    }
    m_iState = TRACK_STOP;
    m_iFadeTime = fade;
    m_bActive = TRUE;
    m_dwStateTime = timeGetTime();
}

void MusicTrack::Pause(bool pause, int32_t fade) {
    int32_t target = pause ? TRACK_PAUSE : TRACK_UNPAUSE;
    if (!m_bLoaded || !m_pStream || m_iState == target) {
        return;
    }
    m_iFadeTime = fade;
    m_bActive = TRUE;
    m_iState = target;
    m_dwStateTime = timeGetTime();
    if (!pause) {
        // Silenced before it resumes, so that the fade-in begins from nothing.
        m_pStream->SetVolume(0);
        m_pStream->SetPaused(false);
    }
}

// The fade's progress t from 0 to 1 drives a half cosine: a fade-in is silent for its first third,
// rises in the middle third and is full in the last; a fade-out mirrors it.
float MusicTrack::fadeLevel(DWORD now) const {
    DWORD elapsed = now - m_dwStateTime;
    // A fade time of 0 or less counts as finished, so the next Update goes straight to the final
    // level.
    float t = 1.0f;
    if (m_iFadeTime > 0) {
        t = static_cast<float>(elapsed) / static_cast<float>(m_iFadeTime);
        if (t > 1.0f) {
            t = 1.0f;
        }
    }
    float level = m_fLevel;
    if (m_iState == TRACK_PLAY || m_iState == TRACK_UNPAUSE) {
        // At t = 0.5 the cosine is 0 and the level 50; at t = 0 the formula gives -50, which the
        // limits below turn into 0.
        level = 100.0f - (100.0f * std::cos(kPi * t) + 50.0f);
    } else if (m_iState == TRACK_STOP || m_iState == TRACK_PAUSE) {
        level = 100.0f * std::cos(kPi * t) + 50.0f;
    }
    if (level < 0.0f) {
        return 0.0f;
    }
    return level > 100.0f ? 100.0f : level;
}

int32_t MusicTrack::Update() {
    if (!m_bLoaded || !m_pStream || !m_bActive) {
        return -1;
    }
    DWORD now = timeGetTime();
    m_fLevel = fadeLevel(now);
    // A setting of 80, a list factor of 0.5 and a level of 50 give 80 * 0.5 * 50 * 0.01 = 20.
    double volume = musicVolume() * static_cast<double>(m_fVolume) * static_cast<double>(m_fLevel) *
                    static_cast<double>(kPercent);
    m_pStream->SetVolume(static_cast<int>(volume));
    // The fade-out drops below 2 after about two thirds of its time, so a stop of 3000 ms ends
    // after roughly 2 seconds.
    if (m_iState == TRACK_STOP && m_fLevel < 2.0f) {
        m_pStream->Pause();
        m_iState = TRACK_ZERO;
        m_bActive = FALSE;
    } else if (m_iState == TRACK_PAUSE && m_fLevel < 2.0f) {
        // Unlike Pause, SetPaused notes the time, so the resume can add the silent span back to
        // the remaining time.
        m_pStream->SetPaused(true);
        m_iState = TRACK_ZERO;
        m_bActive = FALSE;
    }
    return m_pStream->RemainingMs(now);
}

// A closed track is no longer loaded: every later operation on it does nothing until it is loaded again.
void MusicTrack::Close() {
    m_bLoaded = FALSE;
    m_bActive = FALSE;
    if (!m_pStream) {
        return;
    }
    m_pStream->Pause();
    m_pStream->Close();
    delete m_pStream;
    m_pStream = nullptr;
}

void MusicTrack::Reset() {
    m_iFadeTime = 0;
    m_bLoaded = FALSE;
    m_iState = TRACK_ZERO;
    Close();
}
