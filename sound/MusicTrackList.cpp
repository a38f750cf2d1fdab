/*
 * Plays music from a small fixed list of tracks and remembers the track before the current one so
 * that its fade can finish. Next and PlayIndex move m_iCurrent to m_iPrevious and start another
 * track; Update has to be called regularly to step both fades. An index of -1 means that there is
 * no such track.
 */
#include "sound/MusicTrackList.h"

#include "platform/sys/CrtRand.h"
#include "sound/MusicStream.h"

bool MusicTrackList::Add(const char* name) {
    if (m_iCount >= kMaxTracks) {
        return false;
    }
    MusicTrack& track = m_Tracks[m_iCount];
    track.m_fVolume = m_fVolume;
    ++m_iCount;
    if (!track.Load(name)) {
        // The slot is given back, so the next Add uses it again.
        --m_iCount;
        return false;
    }
    return true;
}

void MusicTrackList::Next(int32_t fade) {
    if (m_iCount == 0) {
        return;
    }
    m_iFadeTime = fade;
    // Update steps just the current and the previous track, so the one about to lose its place is
    // silenced at once.
    if (m_iPrevious >= 0 && m_Tracks[m_iPrevious].m_pStream) {
        m_Tracks[m_iPrevious].m_pStream->Pause();
    }
    m_iPrevious = m_iCurrent;
    int32_t next = 0;
    if (m_iCount > 1) {
        next = crtRand() % m_iCount;
        // Avoids a repeat: with 3 tracks, current 2 and a random 5, 5 % 3 = 2 moves on to 0.
        while (next == m_iCurrent) {
            next = (next + 1) % m_iCount;
        }
    }
    m_iCurrent = next;
    m_Tracks[m_iCurrent].Start(fade);
}

void MusicTrackList::PlayIndex(int32_t index, int32_t fade) {
    if (m_iCount == 0) {
        return;
    }
    m_iFadeTime = fade;
    m_iPrevious = m_iCurrent;
    // An index outside the list is stored too, but starts nothing, and Update then returns -1.
    m_iCurrent = index;
    if (index >= 0 && index < m_iCount) {
        m_Tracks[index].Start(fade);
    }
}

void MusicTrackList::Stop(int32_t fade) {
    if (m_iCount == 0) {
        return;
    }
    m_iFadeTime = fade;
    if (m_iCurrent >= 0 && m_iCurrent < m_iCount) {
        m_Tracks[m_iCurrent].Stop(fade);
    }
}

void MusicTrackList::Pause(bool pause, int32_t fade) {
    if (m_iCount == 0) {
        return;
    }
    m_iFadeTime = fade;
    if (m_iCurrent >= 0 && m_iCurrent < m_iCount) {
        m_Tracks[m_iCurrent].Pause(pause, fade);
    }
}

int32_t MusicTrackList::Update() {
    if (m_iCount == 0) {
        return -1;
    }
    // With both indices equal, the track is stepped once, below.
    if (m_iPrevious >= 0 && m_iPrevious < m_iCount && m_iPrevious != m_iCurrent) {
        m_Tracks[m_iPrevious].Update();
    }
    if (m_iCurrent < 0 || m_iCurrent >= m_iCount) {
        return -1;
    }
    return m_Tracks[m_iCurrent].Update();
}

void MusicTrackList::CloseAll() {
    for (MusicTrack& track : m_Tracks) {
        track.Close();
    }
}

void MusicTrackList::ResetAll() {
    for (MusicTrack& track : m_Tracks) {
        track.Reset();
    }
}

DWORD MusicTrackList::CurrentStream() const {
    if (m_iCurrent < 0 || m_iCurrent >= m_iCount || !m_Tracks[m_iCurrent].m_pStream) {
        return 0;
    }
    return m_Tracks[m_iCurrent].m_pStream->Handle();
}
