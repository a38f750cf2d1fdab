/*
 * Loads a wave from a file, an archive entry or the event callback into a DirectSound buffer and
 * plays it flat or as a positioned instance. The buffer is made when a play first needs it, and
 * restore refills a lost one from the same source. A 3D play uses the item's own buffer when that
 * is idle and a duplicate when it is busy, and hands a record of the instance to the owner and the
 * manager. Such records may borrow the item's interfaces, so release has the manager drop them
 * first.
 */
#include "sound/SoundItem.h"
#include "engine/ReleaseInterface.h"

#include "engine/ArchiveFile.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "platform/sys/SysEvent.h"
#include "sound/DirectSound3DManager.h"
#include "sound/SoundItemOwner.h"
#include "sound/WaveData.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

// Entries 0 and 1 are the levels of the two volume categories, entries 2 and 3 their multipliers.
// The table is shared by all items, so a changed level also reaches buffers created later.
int32_t g_aSoundVolumes[4] = {100, 100, 100, 100};

namespace {

constexpr float kMinDistance = 10.0f;
constexpr float kMaxDistance = 20.0f;
// The square of kMaxDistance (20 * 20); the two have to change together.
constexpr float kAudibleSquared = 400.0f;

// Owns the samples that parseWave hands out and frees them on every way out of the scope,
// including a failed parse or buffer creation.
struct SampleCopy {
    uint8_t* data = nullptr;
    ~SampleCopy() { delete[] data; }
};

// Volumes come from "config.ini" as written, so an attenuation may lie far outside the buffer's
// range: it saturates at the ends of LONG, and the buffer refuses it.
LONG saturatedAttenuation(double attenuation) {
    constexpr double kLowest = static_cast<double>(INT32_MIN);
    constexpr double kHighest = static_cast<double>(INT32_MAX);
    return static_cast<LONG>(attenuation < kLowest ? kLowest
                                                   : (attenuation > kHighest ? kHighest : attenuation));
}

// Left squared to save the root; compare it with squared limits only.
float squaredDistanceToListener(const D3DVECTOR& p) {
    float dx = p.x - g_vListenerPosition.x;
    float dy = p.y - g_vListenerPosition.y;
    float dz = p.z - g_vListenerPosition.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

CSoundItem::CSoundItem(CDirectSound3DManager* manager, int32_t sourceKind, int32_t id, DWORD creationFlags,
                       const GUID& algorithm3D)
    : m_iSourceKind(sourceKind), m_pManager(manager), m_iId(id), m_dwCreationFlags(creationFlags),
      m_guid3DAlgorithm(algorithm3D) {
    // The callback gets the item before its creator has the pointer, but with its fields already
    // set.
    callback(SOUND_EVENT_CREATED);
}

CSoundItem::~CSoundItem() {
    // The buffers go while the item is still whole, so the callback sees the release event first
    // and the destroyed event after it.
    release();
    callback(SOUND_EVENT_DESTROYED);
}

bool CSoundItem::callback(int event) const {
    // With no callback set the answer is false, which makes loading and restoring fail for items
    // that depend on it.
    if (!m_pManager || !m_pManager->m_pEventCallback) {
        return false;
    }
    return m_pManager->m_pEventCallback(const_cast<CSoundItem*>(this), event);
}

// The setters change only where the next load or restore reads from; a buffer that already exists
// keeps its samples until then.
void CSoundItem::setSourceFile(const char* path) {
    m_iSourceKind = SOUND_SOURCE_FILE;
    m_sSource = path ? path : "";
}

void CSoundItem::setSourceArchive(CArchiveFile* archive, const char* name) {
    m_iSourceKind = SOUND_SOURCE_ARCHIVE_NAME;
    m_pArchive = archive;
    m_sSource = name ? name : "";
}

void CSoundItem::setSourceArchiveIndex(CArchiveFile* archive, int32_t index) {
    m_iSourceKind = SOUND_SOURCE_ARCHIVE_INDEX;
    // The archive is read again at each load and restore, so it has to stay usable as long as the
    // item may need its samples.
    m_pArchive = archive;
    m_iSourceIndex = index;
    m_sSource.clear();
}

void CSoundItem::release() {
    callback(SOUND_EVENT_RELEASE);
    if (m_pManager && (m_pSound || m_p3DSound || m_pNotify)) {
        // Must come before the releases below: open records may still point to these interfaces,
        // and closing them afterwards would touch freed objects.
        m_pManager->forgetItem(this);
    }
    releaseInterface(m_pNotify);
    releaseInterface(m_p3DSound);
    releaseInterface(m_pSound);
    // The handle is only forgotten here; the event belongs to the instance's record and is closed
    // with it.
    m_hNotifyEvent = nullptr;
}

bool CSoundItem::readSource(CMemFile& file) {
    switch (m_iSourceKind) {
    case SOUND_SOURCE_FILE:
        return file.OpenRead(m_sSource.c_str());
    case SOUND_SOURCE_ARCHIVE_NAME:
        return m_pArchive && m_pArchive->LoadMemFile(file, m_sSource.c_str()) != 0;
    case SOUND_SOURCE_ARCHIVE_INDEX:
        // Valid indices run from 0 to GetCount() - 1; with 10 entries, index 10 is refused and
        // logged.
        if (!m_pArchive || m_iSourceIndex < 0 || m_iSourceIndex >= m_pArchive->GetCount()) {
            logDebug("CSoundItem: entry index %d outside the sound archive (%d entries)\n", m_iSourceIndex,
                     m_pArchive ? m_pArchive->GetCount() : 0);
            return false;
        }
        return m_pArchive->LoadMemFileAt(file, m_iSourceIndex) != 0;
    default:
        return false;
    }
}

bool CSoundItem::load() {
    if (!m_pManager || !m_pManager->m_pDirectSound) {
        return false;
    }
    // There is nothing to read for this kind: the callback has to supply the sound, and its answer
    // is the result.
    if (m_iSourceKind == SOUND_SOURCE_MEMORY) {
        return callback(SOUND_EVENT_LOAD);
    }
    CMemFile file;
    return readSource(file) && loadInto(file);
}

// Takes the wave from the caller and ignores the source kind, so a load callback can use it to
// supply the sound.
bool CSoundItem::loadFromMemory(CMemFile& file) {
    return m_pManager && m_pManager->m_pDirectSound && loadInto(file);
}

// loadWaveInto: parse, make the buffer, fill it; the parsed copy is freed in every case.
bool CSoundItem::loadInto(CMemFile& file) {
    WAVEFORMATEX format{};
    SampleCopy samples;
    DWORD size = 0;
    if (!parseWave(file, format, samples.data, size)) {
        return false;
    }
    return createBuffer(format, size) && fill(samples.data, size);
}

// Writes the samples into the existing buffer. The parsed format is not applied, so the source
// must still hold the wave the buffer was created for.
bool CSoundItem::refillWave(CMemFile& file) {
    WAVEFORMATEX format{};
    SampleCopy samples;
    DWORD size = 0;
    return parseWave(file, format, samples.data, size) && fill(samples.data, size);
}

bool CSoundItem::createBuffer(const WAVEFORMATEX& format, DWORD dataSize) {
    if (!m_pManager || !m_pManager->m_pDirectSound) {
        return false;
    }
    WAVEFORMATEX stored = format;
    DSBUFFERDESC desc{};
    desc.dwSize = 36;
    // DSBCAPS_LOCDEFER puts off the choice between hardware and software mixing until Play; the
    // terminate-by-distance flag of the 3D plays requires it.
    desc.dwFlags = m_dwCreationFlags | DSBCAPS_LOCDEFER;
    if ((m_dwCreationFlags & DSBCAPS_CTRL3D) && g_b3DSound) {
        // A 3D buffer falls silent beyond its maximum distance instead of staying at its faintest
        // level, and accepts SetVolume. The choice depends on g_b3DSound at creation, so a later
        // change of that switch shows only in a new buffer.
        desc.dwFlags |= DSBCAPS_MUTE3DATMAXDISTANCE | DSBCAPS_CTRLVOLUME;
    }
    desc.dwBufferBytes = dataSize;
    desc.lpwfxFormat = &stored;
    desc.guid3DAlgorithm = m_guid3DAlgorithm;
    // A reload drops the old buffer and the records borrowing it before m_pSound is overwritten.
    release();
    if (FAILED(m_pManager->m_pDirectSound->CreateSoundBuffer(&desc, &m_pSound, nullptr))) {
        m_pSound = nullptr;
        return false;
    }
    if (m_dwCreationFlags & DSBCAPS_CTRL3D) {
        if (FAILED(
                m_pSound->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&m_p3DSound)))) {
            m_p3DSound = nullptr;
            // Each failure from here on gives back what was already obtained, so the item is left
            // either with all the interfaces its flags ask for or with none.
            releaseInterface(m_pSound);
            return false;
        }
        m_3DParams = DS3DBUFFER{};
        // DirectSound checks the size field, so it has to be set before the query.
        m_3DParams.dwSize = 64;
        m_p3DSound->GetAllParameters(&m_3DParams);
    }
    if (m_dwCreationFlags & DSBCAPS_CTRLPOSITIONNOTIFY) {
        if (FAILED(m_pSound->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&m_pNotify)))) {
            m_pNotify = nullptr;
            releaseInterface(m_p3DSound);
            releaseInterface(m_pSound);
            return false;
        }
    }
    // Categories 0 and 1 only: the volume table has a level and a multiplier for each of them.
    if (m_iVolumeCategory == SOUND_CATEGORY_SOUNDS || m_iVolumeCategory == SOUND_CATEGORY_EFFECTS) {
        int c = m_iVolumeCategory;
        // The result is in hundredths of a decibel: level 80 with multiplier 100 gives (80 - 100)
        // * 100 = -2000, or -20 dB, and level 100 gives 0, full volume.
        m_pSound->SetVolume(saturatedAttenuation((static_cast<double>(g_aSoundVolumes[c]) - 100.0) *
                                                 static_cast<double>(g_aSoundVolumes[c + 2])));
    }
    m_pSound->SetCurrentPosition(0);
    return true;
}

bool CSoundItem::fill(const uint8_t* data, DWORD size) {
    if (!m_pSound) {
        return false;
    }
    DWORD status = 0;
    m_pSound->GetStatus(&status);
    // For a lost buffer, restore comes back into fill through refillWave. That inner call finds
    // the buffer no longer lost, so the recursion ends there, and the lock below then works on
    // restored memory.
    if ((status & DSBSTATUS_BUFFERLOST) && !restore()) {
        return false;
    }
    void* region1 = nullptr;
    void* region2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    if (FAILED(m_pSound->Lock(0, size, &region1, &bytes1, &region2, &bytes2, 0))) {
        return false;
    }
    // A lock from offset 0 does not wrap round the end of the buffer, so the first region holds
    // everything and the second stays empty.
    std::memcpy(region1, data, bytes1 < size ? bytes1 : size);
    m_pSound->Unlock(region1, bytes1, region2, bytes2);
    return true;
}

bool CSoundItem::restore() {
    // Restore brings back the buffer's memory but not its contents, so the samples have to be read
    // and written again.
    if (!m_pSound || FAILED(m_pSound->Restore())) {
        return false;
    }
    if (m_iSourceKind == SOUND_SOURCE_MEMORY) {
        return callback(SOUND_EVENT_RESTORE);
    }
    CMemFile file;
    return readSource(file) && refillWave(file);
}

bool CSoundItem::ensureLoaded() {
    return m_pSound || load();
}

bool CSoundItem::loadForPlay() {
    if (m_pSound || load()) {
        return true;
    }
    // Items loaded by archive index or through the callback have no name to print, so a fixed text
    // stands in.
    bool named = m_iSourceKind == SOUND_SOURCE_FILE || m_iSourceKind == SOUND_SOURCE_ARCHIVE_NAME;
    logDebug("Cannot create sound: %s !\n", named ? m_sSource.c_str() : "Archive ID number !");
    return false;
}

// The result tells whether the sound could be loaded; a refusal by Play goes to the log only.
bool CSoundItem::playFlat(DWORD flags) {
    if (!loadForPlay()) {
        return false;
    }
    // A plain play signals no instance: the stop event an ended 3D instance left on the buffer goes.
    if (!bufferPlaying(m_pSound)) {
        clearNotification();
    }
    if (FAILED(m_pSound->Play(0, 0, flags))) {
        logDebug("CSoundItem::play() FAILED !\n");
    }
    ++m_iPlayCount;
    return true;
}

bool CSoundItem::play() {
    return playFlat(0);
}

bool CSoundItem::playLooped() {
    return playFlat(DSBPLAY_LOOPING);
}

bool CSoundItem::play3D(const D3DVECTOR& position, int32_t level, CSoundItemOwner* owner) {
    return play3DWith(position, level, owner, g_b3DSound ? DSBPLAY_TERMINATEBY_DISTANCE : 0);
}

bool CSoundItem::play3DLooped(const D3DVECTOR& position, int32_t level, CSoundItemOwner* owner) {
    // With 3D sound on, a play that finds no free hardware voice may take one from a buffer beyond
    // its maximum distance.
    DWORD flags = g_b3DSound ? DSBPLAY_TERMINATEBY_DISTANCE : 0;
    return play3DWith(position, level, owner, flags | DSBPLAY_LOOPING);
}

// Records a started instance with its owner, then with the manager; false (record freed) when the
// manager cannot hold it.
static bool registerInstance(CDirectSound3DManager* manager, EVENT_BUFFER* record, CSoundItemOwner* owner) {
    // When the owner cannot take the record, the instance still plays and is tracked by the
    // manager alone.
    if (owner && !owner->addSound(record)) {
        record->owner = nullptr;
    }
    if (!manager->addPendingEvent(record)) {
        // The record is closed before it is deleted, since closing releases a duplicate's
        // interfaces and takes the record off its owner's list.
        closeEventBuffer(record);
        delete record;
        return false;
    }
    return true;
}

bool CSoundItem::play3DWith(const D3DVECTOR& position, int32_t level, CSoundItemOwner* owner, DWORD flags) {
    // With 3D sound off the listener never moves, so the distance gate would silence everything away
    // from the origin: it applies only with 3D sound on.
    if (g_b3DSound && squaredDistanceToListener(position) > kAudibleSquared) {
        return true;
    }
    if (!loadForPlay()) {
        return false;
    }
    ++m_iPlayCount;
    // Starts at 0, so a failed query is treated as a buffer that is not playing.
    DWORD status = 0;
    if (FAILED(m_pSound->GetStatus(&status))) {
        logDebug("CSoundItem::play FAILED !\n");
    }
    // One buffer can sound at only one place at a time, so a second instance needs a copy with its
    // own position.
    if (status & DSBSTATUS_PLAYING) {
        return playDuplicate(position, owner, flags);
    }
    setupSound(position, level);
    // The record borrows the item's interfaces (duplicate is false) but takes over the new event.
    // It is registered before Play, so an instance that cannot be tracked never starts.
    auto* record = new EVENT_BUFFER{m_pSound, m_p3DSound, m_pNotify, setupNotification(), false, owner, this};
    if (!registerInstance(m_pManager, record, owner)) {
        return false;
    }
    if (FAILED(m_pSound->Play(0, 0, flags))) {
        logDebug("CSoundItem::play FAILED !\n");
    }
    logDebug("SOUNDITEM: playing original sound %p,%p,%p !\n", static_cast<void*>(m_pSound),
             static_cast<void*>(m_p3DSound), static_cast<void*>(m_pNotify));
    logDebug("    sound value: %s\n", sourceText());
    return true;
}

bool CSoundItem::playDuplicate(const D3DVECTOR& position, CSoundItemOwner* owner, DWORD flags) {
    // An owner has at most one instance of an item in this path: a repeated request while it holds
    // one succeeds without a new sound.
    if (owner && owner->holdsItem(this)) {
        return true;
    }
    IDirectSoundBuffer* copy = nullptr;
    // The duplicate shares the original's sample memory, so no wave is read or copied.
    if (!m_pSound || FAILED(m_pManager->m_pDirectSound->DuplicateSoundBuffer(m_pSound, &copy)) || !copy) {
        return false;
    }
    IDirectSound3DBuffer* copy3D = nullptr;
    if (g_b3DSound &&
        FAILED(copy->QueryInterface(IID_IDirectSound3DBuffer, reinterpret_cast<void**>(&copy3D)))) {
        copy->Release();
        return false;
    }
    IDirectSoundNotify* notify = nullptr;
    // DirectSound offers this interface only on buffers created with DSBCAPS_CTRLPOSITIONNOTIFY,
    // so an item without that flag cannot play a second instance.
    if (FAILED(copy->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<void**>(&notify)))) {
        releaseInterface(copy3D);
        copy->Release();
        return false;
    }
    // An auto-reset event, not signalled at first. No record owns the copy yet, so each failure up
    // to here releases by hand what the earlier steps obtained.
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    if (!event) {
        notify->Release();
        releaseInterface(copy3D);
        copy->Release();
        return false;
    }
    DSBPOSITIONNOTIFY stop{DSBPN_OFFSETSTOP, event};
    // Set before Play because DirectSound refuses to change notifications on a playing buffer. The
    // event is signalled when the copy stops, at its end or earlier.
    if (FAILED(notify->SetNotificationPositions(1, &stop))) {
        logDebug("CSoundItem::play SetNotificationPosition FAILED !\n");
    }
    if (g_b3DSound && copy3D) {
        if (FAILED(copy3D->SetPosition(position.x, position.y, position.z, DS3D_DEFERRED))) {
            logDebug("CSoundItem::play SetPosition FAILED !\n");
        }
        if (FAILED(copy3D->SetMinDistance(kMinDistance, DS3D_DEFERRED))) {
            logDebug("CSoundItem::play SetMinDistance FAILED !\n");
        }
        if (FAILED(copy3D->SetMaxDistance(kMaxDistance, DS3D_DEFERRED))) {
            logDebug("CSoundItem::play SetMaxDistance FAILED !\n");
        }
        if (FAILED(copy3D->SetMode(DS3DMODE_NORMAL, DS3D_DEFERRED))) {
            logDebug("CSoundItem::play SetMode FAILED !\n");
        }
    }
    if (FAILED(copy->Play(0, 0, flags))) {
        logDebug("CSoundItem::play Play FAILED !\n");
    }
    // Here duplicate is true: the record owns the three interfaces as well as the event, and
    // closing it releases them.
    auto* record = new EVENT_BUFFER{copy, copy3D, notify, event, true, owner, this};
    if (!registerInstance(m_pManager, record, owner)) {
        return false;
    }
    logDebug("SOUNDITEM: playing duplicate %p,%p,%p !\n", static_cast<void*>(copy),
             static_cast<void*>(copy3D), static_cast<void*>(notify));
    return true;
}

void CSoundItem::setupSound(const D3DVECTOR& position, int32_t) {
    if (!g_b3DSound || !m_p3DSound) {
        return;
    }
    // Deferred settings wait until they are committed with the listener's, so DirectSound
    // recalculates once for all of them. A failed setting is logged and the others are still
    // tried.
    if (FAILED(m_p3DSound->SetPosition(position.x, position.y, position.z, DS3D_DEFERRED))) {
        logDebug("setupSound::SetPosition FAILED !\n");
    }
    if (FAILED(m_p3DSound->SetMinDistance(kMinDistance, DS3D_DEFERRED))) {
        logDebug("setupSound::SetPosition FAILED !\n");
    }
    if (FAILED(m_p3DSound->SetMaxDistance(kMaxDistance, DS3D_DEFERRED))) {
        logDebug("setupSound::SetPosition FAILED !\n");
    }
    if (FAILED(m_p3DSound->SetMode(DS3DMODE_NORMAL, DS3D_DEFERRED))) {
        logDebug("setupSound::SetPosition FAILED !\n");
    }
}

HANDLE CSoundItem::setupNotification() {
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    if (!event) {
        return nullptr;
    }
    DSBPOSITIONNOTIFY stop{DSBPN_OFFSETSTOP, event};
    if (!m_pNotify || FAILED(m_pNotify->SetNotificationPositions(1, &stop))) {
        logDebug("CSoundItem::setupNotification() FAILED !\n");
    } else {
        // Kept only when the buffer really took the event. The caller gets the event in either
        // case and has to see that it is closed.
        m_hNotifyEvent = event;
    }
    return event;
}

void CSoundItem::dropNotification(HANDLE event) {
    // The comparison protects a newer instance: if the buffer has since been given another event,
    // dropping the old one changes nothing.
    if (event && event == m_hNotifyEvent) {
        clearNotification();
    }
}

// A playing buffer keeps its notification (the buffer refuses the change); its instance's record is
// still open then, so the event is alive until the stop signals it.
void CSoundItem::clearNotification() {
    if (!m_hNotifyEvent) {
        return;
    }
    // After a refusal the handle is kept, so that a later call can try again.
    if (!m_pNotify || SUCCEEDED(m_pNotify->SetNotificationPositions(0, nullptr))) {
        m_hNotifyEvent = nullptr;
    }
}

void CSoundItem::setVolume(int32_t level) {
    if (m_iVolumeCategory == SOUND_CATEGORY_SOUNDS) {
        g_aSoundVolumes[0] = level;
        // The factor shrinks to 40 - 0.4 * level: with multiplier 100, level 50 gives 20 and an
        // attenuation of -2000, level 100 gives 0 and level 0 gives -4000.
        float x = 100.0f - (0.4f * static_cast<float>(level) + 60.0f);
        float attenuation = -static_cast<float>(g_aSoundVolumes[2]) * x;
        if (m_pSound) {
            m_pSound->SetVolume(saturatedAttenuation(attenuation));
        }
        logDebug("Volume %.2f\n", static_cast<double>(attenuation));
    } else if (m_iVolumeCategory == SOUND_CATEGORY_EFFECTS) {
        // Stored even without a buffer, because getVolume answers from this field for effects.
        m_iLevel = level;
        if (m_pSound) {
            double attenuation = (0.25 * level + 75.0) * (g_aSoundVolumes[3] - 100.0) * 0.7;
            m_pSound->SetVolume(saturatedAttenuation(attenuation));
        }
    }
}

int32_t CSoundItem::getVolume() const {
    if (m_iVolumeCategory == SOUND_CATEGORY_EFFECTS) {
        return m_iLevel;
    }
    if (m_iVolumeCategory != SOUND_CATEGORY_SOUNDS) {
        return 0;
    }
    // Without a buffer the answer is the shared level; with one it is the buffer's attenuation in
    // hundredths of a decibel, 0 or below.
    if (!m_pSound) {
        return g_aSoundVolumes[0];
    }
    LONG volume = 0;
    m_pSound->GetVolume(&volume);
    return volume;
}

const char* CSoundItem::sourceText() const {
    // Shared by all items and overwritten by the next call that formats a number, so the returned
    // text has to be used at once.
    static char decimal[16];
    switch (m_iSourceKind) {
    case SOUND_SOURCE_FILE:
    case SOUND_SOURCE_ARCHIVE_NAME:
        return m_sSource.c_str();
    case SOUND_SOURCE_ARCHIVE_INDEX:
        std::snprintf(decimal, sizeof decimal, "%d", m_iSourceIndex);
        return decimal;
    default:
        std::snprintf(decimal, sizeof decimal, "%d", m_iId);
        return decimal;
    }
}
