#pragma once
// One sound effect: where its WAV data comes from, the static DirectSound buffer made from it on first
// play (released again by the manager's idle sweep), its 3D and notification interfaces, a volume
// category and a play counter. Items are created and owned by CDirectSound3DManager.

#include "platform/dsound/DSound.h"

#include <cstdint>
#include <string>

class CArchiveFile;
class CDirectSound3DManager;
class CMemFile;
class CSoundItemOwner;

// Source kinds.
constexpr int32_t SOUND_SOURCE_MEMORY = 0; // data supplied in memory or by the manager's event callback
constexpr int32_t SOUND_SOURCE_FILE = 1;
constexpr int32_t SOUND_SOURCE_ARCHIVE_NAME = 2;
constexpr int32_t SOUND_SOURCE_ARCHIVE_INDEX = 3;

// Volume categories.
constexpr int32_t SOUND_CATEGORY_SOUNDS = 0;  // level from "SoundVolume"
constexpr int32_t SOUND_CATEGORY_EFFECTS = 1; // own level, scaled by "SoundFXVolume"

// 0: sound level (category 0), 1: effect base level, 2: sound multiplier, 3: effect volume.
// All 100 at first; start-up copies "SoundVolume" to 0 and "SoundFXVolume" to 3.
extern int32_t g_aSoundVolumes[4];

class CSoundItem {
public:
    CSoundItem(CDirectSound3DManager* manager, int32_t sourceKind, int32_t id, DWORD creationFlags,
               const GUID& algorithm3D);
    ~CSoundItem();
    CSoundItem(const CSoundItem&) = delete;
    CSoundItem& operator=(const CSoundItem&) = delete;

    void setSourceFile(const char* path);
    void setSourceArchive(CArchiveFile* archive, const char* name);
    void setSourceArchiveIndex(CArchiveFile* archive, int32_t index);

    // Releases the notify interface, the 3D buffer and the buffer.
    void release();

    bool load();
    // Kind 0: parses the WAV data at once into a new buffer.
    bool loadFromMemory(CMemFile& file);
    bool createBuffer(const WAVEFORMATEX& format, DWORD dataSize);
    bool fill(const uint8_t* data, DWORD size);
    bool restore();
    bool ensureLoaded();

    bool play();
    bool playLooped();
    bool play3D(const D3DVECTOR& position, int32_t level, CSoundItemOwner* owner);
    bool play3DLooped(const D3DVECTOR& position, int32_t level, CSoundItemOwner* owner);
    void setupSound(const D3DVECTOR& position, int32_t level);
    HANDLE setupNotification();
    // Takes the stop notification off the item's own buffer when it still holds this event, so that a
    // closed event is never signalled by a later play.
    void dropNotification(HANDLE event);

    void setVolume(int32_t level);
    int32_t getVolume() const;

    // The path or entry name, or the index or id in decimal (one shared static buffer).
    const char* sourceText() const;

    int32_t m_iSourceKind;
    std::string m_sSource; // kinds 1 and 2: the path or entry name
    int32_t m_iSourceIndex = 0;
    int32_t m_iVolumeCategory = SOUND_CATEGORY_SOUNDS;
    int32_t m_iLevel = 100;
    CArchiveFile* m_pArchive = nullptr;
    CDirectSound3DManager* m_pManager;
    IDirectSoundBuffer* m_pSound = nullptr;
    IDirectSound3DBuffer* m_p3DSound = nullptr;
    IDirectSoundNotify* m_pNotify = nullptr;
    int32_t m_iId;
    DS3DBUFFER m_3DParams{};
    DWORD m_dwCreationFlags;
    GUID m_guid3DAlgorithm;
    int32_t m_iPlayCount = 0;
    // The event that the own buffer's stop notification holds (null: none).
    HANDLE m_hNotifyEvent = nullptr;

private:
    void clearNotification();
    bool loadInto(CMemFile& file);
    bool readSource(CMemFile& file);
    bool refillWave(CMemFile& file);
    bool playFlat(DWORD flags);
    bool play3DWith(const D3DVECTOR& position, int32_t level, CSoundItemOwner* owner, DWORD flags);
    bool loadForPlay();
    bool playDuplicate(const D3DVECTOR& position, CSoundItemOwner* owner, DWORD flags);
    bool callback(int event) const;
};
