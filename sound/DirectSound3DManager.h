#pragma once
// The sound-effect engine: the DirectSound device with its primary buffer and 3D listener, every sound
// item, and the pending records of playing 3D instances, which the 500 ms window timer closes when
// they end; every 16th tick it frees the buffers of sounds not played since the previous sweep.
// Main thread only: start-up, the frame (listener) and the window procedure (WM_TIMER) drive it.

#include "platform/dsound/DSound.h"
#include "sound/SoundPtrArray.h"

#include <cstdint>

class CArchiveFile;
class CMemFile;
class CSoundItem;
class CSoundItemOwner;

// Item events of the event callback.
constexpr int SOUND_EVENT_CREATED = 1;
constexpr int SOUND_EVENT_DESTROYED = 2;
constexpr int SOUND_EVENT_LOAD = 10;
constexpr int SOUND_EVENT_RESTORE = 11;
constexpr int SOUND_EVENT_RELEASE = 12;

// Called with an item and an event; its answer is the result of the load and restore events.
using SoundEventCallback = bool (*)(CSoundItem* item, int event);

// The sound manager's window timer.
constexpr uintptr_t SOUND_TIMER_ID = 0xDEADBACA;
constexpr UINT SOUND_TIMER_MILLISECONDS = 500;

// The window layer's timer calls, set by start-up (without them no timer runs; the window procedure
// still passes every WM_TIMER to CDirectSound3DManager::onTimer).
struct SoundTimerFunctions {
    bool (*setTimer)(HWND window, uintptr_t id, UINT milliseconds) = nullptr;
    void (*killTimer)(HWND window, uintptr_t id) = nullptr;
};
void setSoundTimerFunctions(const SoundTimerFunctions& functions);

// One playing 3D instance.
struct EVENT_BUFFER {
    IDirectSoundBuffer* pSound = nullptr;
    IDirectSound3DBuffer* p3DSound = nullptr;
    IDirectSoundNotify* pNotify = nullptr;
    HANDLE event = nullptr;
    bool duplicate = false; // owns one reference of each interface
    CSoundItemOwner* owner = nullptr;
    CSoundItem* item = nullptr;
};

// Releases a duplicate's interfaces, takes the stop notification of an instance on the item's own
// buffer off that buffer, closes the event and takes the record out of its owner's list.
void closeEventBuffer(EVENT_BUFFER* record);

// True while the buffer plays (false for none).
bool bufferPlaying(IDirectSoundBuffer* buffer);

class CDirectSound3DManager {
public:
    CDirectSound3DManager() = default;
    ~CDirectSound3DManager() = default;
    CDirectSound3DManager(const CDirectSound3DManager&) = delete;
    CDirectSound3DManager& operator=(const CDirectSound3DManager&) = delete;

    // Creates the device object on the default output, then as initWithDevice.
    bool init(HWND window, DWORD cooperativeLevel, WORD channels, DWORD samplesPerSecond, WORD bitsPerSample);
    // The same steps on a device object made by the caller (a loopback device in tests); takes it over.
    bool initWithDevice(IDirectSound* directSound, HWND window, DWORD cooperativeLevel, WORD channels,
                        DWORD samplesPerSecond, WORD bitsPerSample);
    void destroy();

    // WM_TIMER: ids other than SOUND_TIMER_ID are ignored.
    void onTimer(uintptr_t timerId);
    int releaseIdle(int threshold);
    void setListener(const D3DVECTOR& position, const D3DVECTOR& lookAt, const D3DVECTOR& up);
    void setListenerNow(const D3DVECTOR& position, const D3DVECTOR& lookAt, const D3DVECTOR& up);

    CSoundItem* addSoundFile(const char* path, int32_t id, DWORD flags, const GUID& algorithm3D);
    CSoundItem* addSoundArchive(CArchiveFile* archive, const char* name, int32_t id, DWORD flags,
                                const GUID& algorithm3D);
    CSoundItem* addSoundArchiveIndex(CArchiveFile* archive, int32_t index, int32_t id, DWORD flags,
                                     const GUID& algorithm3D);
    CSoundItem* addSound(CMemFile& wave, int32_t id, DWORD flags, const GUID& algorithm3D);
    CSoundItem* addSoundCallback(int32_t id, DWORD flags, const GUID& algorithm3D);
    bool removeSound(CSoundItem* item, bool deleteItem);
    void removeAll();

    // True while the manager holds the item (from its creation until removeSound, removeAll or destroy);
    // holders of an item touch it only then.
    bool holdsSound(const CSoundItem* item) const { return item != nullptr && m_Sounds.Find(item) >= 0; }
    CSoundItem* findSound(int32_t id);
    CSoundItem* findByName(const char* path);
    CSoundItem* findInArchive(int32_t index);
    CSoundItem* findInArchiveByName(const char* name);
    CSoundItem* precacheSound(int32_t id);
    bool releaseSound(int32_t id);
    bool restoreSounds();

    // Pending 3D instances.
    bool addPendingEvent(EVENT_BUFFER* record);
    void closeAllEvents();
    // Called when an item's buffers go: closes the records that borrow them and forgets the item in
    // the records of its duplicates, so that no record keeps a pointer to a released sound.
    void forgetItem(CSoundItem* item);

    int getPrimaryVolume();
    void setPrimaryVolume(int level);

    SoundEventCallback m_pEventCallback = nullptr;
    HWND m_hWnd = nullptr;
    SoundPtrArray<EVENT_BUFFER> m_PendingEvents;
    int32_t m_iSavedPrimaryVolume = 0;
    SoundPtrArray<CSoundItem> m_Sounds;
    IDirectSound* m_pDirectSound = nullptr;
    IDirectSound3DListener* m_pListener = nullptr;
    IDirectSoundBuffer* m_pPrimaryBuffer = nullptr;

private:
    bool setPrimaryFormat(WORD channels, DWORD samplesPerSecond, WORD bitsPerSample);
    bool createListener();
    CSoundItem* appendItem(CSoundItem* item);
    DWORD itemFlags(DWORD flags) const;
    bool recordEnded(EVENT_BUFFER* record) const;
    void orient(const D3DVECTOR& position, const D3DVECTOR& lookAt, const D3DVECTOR& up, DWORD apply);
};

extern CDirectSound3DManager g_SoundManager;
extern bool g_b3DSound;
extern D3DVECTOR g_vListenerPosition;
// Timer ticks since the last idle sweep.
extern int32_t g_iSoundTimerTicks;

// The frame's listener step (3D sound on and a listener only): ambient emitters around the player,
// the listener at the eye looking at the target, deferred settings committed.
void updateSoundListener(const D3DVECTOR& playerPosition, const D3DVECTOR& eye, const D3DVECTOR& lookTarget);

// Writes the sound report to the diagnostic log.
void dumpSoundInfo();
