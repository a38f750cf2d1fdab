/*
 * Owns the DirectSound device, the primary buffer, the 3D listener and the list of sound items,
 * and cleans up after plays that have ended. Each play to be watched is an EVENT_BUFFER handed to
 * addPendingEvent; onTimer polls these records, closes and deletes the ended ones, and every 16th
 * tick releases the buffers of items left unused. The add functions register items, the find
 * functions look them up, and updateSoundListener moves the listener once its position is known.
 * init must come before sounds are played, and destroy takes everything down in the reverse order
 * of dependence.
 */
#include "sound/DirectSound3DManager.h"
#include "engine/ReleaseInterface.h"

#include "engine/Log.h"
#include "engine/MemFile.h"
#include "platform/sys/SysEvent.h"
#include "platform/sys/SysPath.h"
#include "sound/AmbientEmitter.h"
#include "sound/SoundItem.h"
#include "sound/SoundItemOwner.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

CDirectSound3DManager g_SoundManager;
// When false, no listener is created, items lose their 3D flag and the listener updates do
// nothing. It is read at init and again for each item added, so it should be settled before init.
bool g_b3DSound = true;
D3DVECTOR g_vListenerPosition = {0.0f, 0.0f, 0.0f};
int32_t g_iSoundTimerTicks = 0;

namespace {

// Either function may be null; the timer is then not set or not killed by the manager.
SoundTimerFunctions g_TimerFunctions;

constexpr int kTicksPerSweep = 16;

// The manager's traces go to the debugger output only, formatted into 1024 bytes.
void trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void trace(const char* format, ...) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    OutputDebugString(text);
}

} // namespace

// A null buffer or a failed GetStatus counts as not playing, so a record whose buffer can't be
// asked is treated as ended and doesn't stay pending.
bool bufferPlaying(IDirectSoundBuffer* buffer) {
    DWORD status = 0;
    return buffer && SUCCEEDED(buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING) != 0;
}

void setSoundTimerFunctions(const SoundTimerFunctions& functions) {
    g_TimerFunctions = functions;
}

// A duplicate record owns its three interfaces and releases them; any other record borrows the
// item's and only has the item drop its notification. That happens before CloseHandle, while the
// event is still valid. The record itself isn't freed: the caller deletes it, after taking it out
// of the pending list.
void closeEventBuffer(EVENT_BUFFER* record) {
    if (record->duplicate) {
        releaseInterface(record->pNotify);
        releaseInterface(record->p3DSound);
        releaseInterface(record->pSound);
    } else if (record->item) {
        record->item->dropNotification(record->event);
    }
    if (record->event) {
        if (!CloseHandle(record->event)) {
            logDebug("EVENT_BUFFER: FAILED to close event handle %x\n",
                     static_cast<unsigned>(reinterpret_cast<uintptr_t>(record->event)));
        }
        record->event = nullptr;
    }
    // The owner has to forget the record here, or it would keep a pointer to memory the caller is
    // about to delete.
    if (record->owner) {
        record->owner->removeSound(record);
        record->owner = nullptr;
    }
}

bool CDirectSound3DManager::init(HWND window, DWORD cooperativeLevel, WORD channels, DWORD samplesPerSecond,
                                 WORD bitsPerSample) {
    IDirectSound* directSound = nullptr;
    if (FAILED(DirectSoundCreate(nullptr, &directSound, nullptr)) || !directSound) {
        trace("\n\nFAILED TO CREATE DIRECTSOUND8 INTERFACE\n\n");
        return false;
    }
    return initWithDevice(directSound, window, cooperativeLevel, channels, samplesPerSecond, bitsPerSample);
}

// Takes over the caller's reference to directSound: it is released on every failure here and
// otherwise by destroy. Each failing step undoes the ones before it, so a false return leaves no
// interface behind.
bool CDirectSound3DManager::initWithDevice(IDirectSound* directSound, HWND window, DWORD cooperativeLevel,
                                           WORD channels, DWORD samplesPerSecond, WORD bitsPerSample) {
    m_pDirectSound = directSound;
    if (FAILED(m_pDirectSound->SetCooperativeLevel(window, cooperativeLevel))) {
        releaseInterface(m_pDirectSound);
        trace("\n\nFAILED TO SET COOPERATIVE LEVEL\n\n");
        return false;
    }
    if (!setPrimaryFormat(channels, samplesPerSecond, bitsPerSample)) {
        releaseInterface(m_pDirectSound);
        trace("\n\nFAILED TO SET PRIMARY BUFFER FORMAT\n\n");
        return false;
    }
    if (g_b3DSound && !createListener()) {
        releaseInterface(m_pPrimaryBuffer);
        releaseInterface(m_pDirectSound);
        trace("\n\nFAILED TO CREATE 3D LISTENER INTERFACE\n\n");
        return false;
    }
    m_hWnd = window;
    if (g_TimerFunctions.setTimer) {
        g_TimerFunctions.setTimer(window, SOUND_TIMER_ID, SOUND_TIMER_MILLISECONDS);
    }
    // Kept so that destroy can put back the volume found at start.
    m_iSavedPrimaryVolume = getPrimaryVolume();
    trace("\n\nSUCCESFULLY INITIALIZED 3D SOUNDS LIBRARY CLASS\n\n\n");
    return true;
}

bool CDirectSound3DManager::setPrimaryFormat(WORD channels, DWORD samplesPerSecond, WORD bitsPerSample) {
    DSBUFFERDESC desc{};
    desc.dwSize = 36;
    // DirectSound gives out the listener interface only from a primary buffer made with
    // DSBCAPS_CTRL3D, and SetVolume needs DSBCAPS_CTRLVOLUME.
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME;
    if (FAILED(m_pDirectSound->CreateSoundBuffer(&desc, &m_pPrimaryBuffer, nullptr))) {
        m_pPrimaryBuffer = nullptr;
        return false;
    }
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = samplesPerSecond;
    format.wBitsPerSample = bitsPerSample;
    // Bytes per sample frame: 2 channels of 16 bits give 4, and at 44100 samples per second the
    // next line gives 176400 bytes. DirectSound expects both fields to agree with the others.
    format.nBlockAlign = static_cast<WORD>(channels * bitsPerSample / 8);
    format.nAvgBytesPerSec = samplesPerSecond * format.nBlockAlign;
    if (FAILED(m_pPrimaryBuffer->SetFormat(&format))) {
        releaseInterface(m_pPrimaryBuffer);
        return false;
    }
    return true;
}

bool CDirectSound3DManager::createListener() {
    if (FAILED(m_pPrimaryBuffer->QueryInterface(IID_IDirectSound3DListener,
                                                reinterpret_cast<void**>(&m_pListener)))) {
        m_pListener = nullptr;
        return false;
    }
    return true;
}

// The records go first, since closing one may call into its item and its owner, which must both
// still exist. The timer is killed before the items are deleted, so that no tick is left to walk
// them. The volume is restored while the primary buffer is alive, and the device is released last.
void CDirectSound3DManager::destroy() {
    closeAllEvents();
    // The owners' records go with the sounds below; the owners stay listed, empty, so that the
    // creatures holding them still free them (forgetting them here would leak every live owner).
    for (uint32_t o = 0; o < g_SoundOwners.Count(); ++o) {
        g_SoundOwners[o]->detachAll();
    }
    if (g_TimerFunctions.killTimer && m_hWnd) {
        g_TimerFunctions.killTimer(m_hWnd, SOUND_TIMER_ID);
    }
    removeAll();
    if (m_pPrimaryBuffer) {
        setPrimaryVolume(m_iSavedPrimaryVolume);
    }
    releaseInterface(m_pPrimaryBuffer);
    releaseInterface(m_pListener);
    releaseInterface(m_pDirectSound);
    trace("\n\nSUCCESFULLY DESTROYED 3D SOUNDS LIBRARY CLASS\n\n\n");
}

// Turns hundredths of a decibel into a level where 100 is full and 0 is silence: 0 gives 100,
// -10000 gives 0, and -2550 gives 75 because the division drops the fraction. Without a primary
// buffer the result is 100.
int CDirectSound3DManager::getPrimaryVolume() {
    LONG volume = 0;
    if (m_pPrimaryBuffer) {
        m_pPrimaryBuffer->GetVolume(&volume);
    }
    return volume / 100 + 100;
}

// The reverse mapping: level 75 sets -2500. The level isn't clamped, so callers must keep it
// within 0 to 100.
void CDirectSound3DManager::setPrimaryVolume(int level) {
    if (m_pPrimaryBuffer) {
        m_pPrimaryBuffer->SetVolume(level * 100 - 10000);
    }
}

// A record ends when its stop event is signalled. A record that can never be signalled (no event, no
// notification interface, or an item's own buffer whose notification a later play took off) ends when
// its buffer no longer plays.
bool CDirectSound3DManager::recordEnded(EVENT_BUFFER* record) const {
    if (!record->event || !record->pNotify) {
        return !bufferPlaying(record->pSound);
    }
    // A zero timeout only polls the event, so the timer handler never blocks.
    if (WaitForSingleObject(record->event, 0) == WAIT_OBJECT_0) {
        return true;
    }
    // An item's own buffer can be played again with a new event. The item then holds the newer
    // handle, the older record's event no longer matches, and that record has to be judged by
    // whether the buffer still plays. Duplicates and records without an item are trusted to be
    // signalled.
    const bool notified = record->duplicate || !record->item || record->item->m_hNotifyEvent == record->event;
    return !notified && !bufferPlaying(record->pSound);
}

// The walk goes on past records without an event, so that one such record never keeps the records
// after it (and their duplicate buffers) alive.
void CDirectSound3DManager::onTimer(uintptr_t timerId) {
    if (timerId != SOUND_TIMER_ID) {
        return;
    }
    // The index is the array's own cursor, taken by reference and not copied, so the array sees
    // every step of this walk.
    uint32_t& i = m_PendingEvents.Cursor();
    for (i = 0; i < m_PendingEvents.Count();) {
        EVENT_BUFFER* record = m_PendingEvents[i];
        if (!record || !recordEnded(record)) {
            ++i;
            continue;
        }
        // The record leaves the list before it is closed and deleted, so the list never holds a
        // dead pointer. The index isn't advanced, because the next record now stands at this
        // place.
        m_PendingEvents.RemoveAt(i);
        closeEventBuffer(record);
        delete record;
    }
    // The counter goes back to 0 after each sweep, so it stays between 0 and 15 from one tick to
    // the next.
    if (++g_iSoundTimerTicks % kTicksPerSweep == 0) {
        releaseIdle(0);
        g_iSoundTimerTicks = 0;
    }
}

// Works as a second chance: with threshold 0, an item played 3 times since the last sweep has its
// count set to 0 and is kept, and is released by the next sweep if nobody played it in between.
// Items still playing are passed over with their count untouched. Released items stay in the list
// and can be loaded again. Returns how many were released.
int CDirectSound3DManager::releaseIdle(int threshold) {
    int released = 0;
    for (uint32_t i = 0; i < m_Sounds.Count(); ++i) {
        CSoundItem* item = m_Sounds[i];
        if (!item->m_pSound || bufferPlaying(item->m_pSound)) {
            continue;
        }
        int plays = item->m_iPlayCount;
        item->m_iPlayCount = 0;
        if (plays <= threshold) {
            item->release();
            ++released;
        }
    }
    return released;
}

void CDirectSound3DManager::orient(const D3DVECTOR& position, const D3DVECTOR& lookAt, const D3DVECTOR& up,
                                   DWORD apply) {
    if (!g_b3DSound || !m_pListener) {
        return;
    }
    D3DVECTOR f{lookAt.x - position.x, lookAt.y - position.y, lookAt.z - position.z};
    float length = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
    // When the viewer stands exactly on the target the direction stays zero, which avoids a
    // division by zero.
    if (length != 0.0f) {
        f = D3DVECTOR{f.x / length, f.y / length, f.z / length};
    }
    // The two cross products turn the rough up vector into one at right angles to the view. With f
    // = (0, 0.6, 0.8) and up = (0, 1, 0), r is (-0.8, 0, 0) and t is (0, 0.64, -0.48), whose dot
    // product with f is 0. t isn't scaled to length 1. An up vector parallel to f makes both zero.
    D3DVECTOR r{f.y * up.z - f.z * up.y, f.z * up.x - f.x * up.z, f.x * up.y - f.y * up.x};
    D3DVECTOR t{r.y * f.z - r.z * f.y, r.z * f.x - r.x * f.z, r.x * f.y - r.y * f.x};
    m_pListener->SetOrientation(f.x, f.y, f.z, t.x, t.y, t.z, apply);
    // Only the orientation has gone to DirectSound here; the position is just remembered, and the
    // caller sets it on the listener itself.
    g_vListenerPosition = position;
}

// Takes effect only at the next CommitDeferredSettings, which lets updateSoundListener apply
// position and orientation together.
void CDirectSound3DManager::setListener(const D3DVECTOR& position, const D3DVECTOR& lookAt,
                                        const D3DVECTOR& up) {
    orient(position, lookAt, up, DS3D_DEFERRED);
}

void CDirectSound3DManager::setListenerNow(const D3DVECTOR& position, const D3DVECTOR& lookAt,
                                           const D3DVECTOR& up) {
    orient(position, lookAt, up, DS3D_IMMEDIATE);
}

// Without 3D sound there is no listener, so the 3D capability is taken off each new item's buffer
// flags and the rest are kept.
DWORD CDirectSound3DManager::itemFlags(DWORD flags) const {
    return g_b3DSound ? flags : (flags & ~DSBCAPS_CTRL3D);
}

// Takes ownership in both cases: the list holds the item, or it is deleted and null comes back.
// Callers must go on with the returned pointer and not the one they passed.
CSoundItem* CDirectSound3DManager::appendItem(CSoundItem* item) {
    if (!m_Sounds.Append(item)) {
        delete item;
        return nullptr;
    }
    return item;
}

// Only registers the source; no load is asked for here, and precacheSound can do it ahead of the
// first play. Ids aren't checked for duplicates, and findSound returns the first match.
CSoundItem* CDirectSound3DManager::addSoundFile(const char* path, int32_t id, DWORD flags,
                                                const GUID& algorithm3D) {
    auto* item = new CSoundItem(this, SOUND_SOURCE_FILE, id, itemFlags(flags), algorithm3D);
    item->setSourceFile(path);
    return appendItem(item);
}

CSoundItem* CDirectSound3DManager::addSoundArchive(CArchiveFile* archive, const char* name, int32_t id,
                                                   DWORD flags, const GUID& algorithm3D) {
    auto* item = new CSoundItem(this, SOUND_SOURCE_ARCHIVE_NAME, id, itemFlags(flags), algorithm3D);
    item->setSourceArchive(archive, name);
    return appendItem(item);
}

CSoundItem* CDirectSound3DManager::addSoundArchiveIndex(CArchiveFile* archive, int32_t index, int32_t id,
                                                        DWORD flags, const GUID& algorithm3D) {
    auto* item = new CSoundItem(this, SOUND_SOURCE_ARCHIVE_INDEX, id, itemFlags(flags), algorithm3D);
    item->setSourceArchiveIndex(archive, index);
    return appendItem(item);
}

// Unlike the other add functions this loads at once from the caller's wave. If loading fails the
// item is taken off the list before it is deleted, and both kinds of failure end in the same log
// line.
CSoundItem* CDirectSound3DManager::addSound(CMemFile& wave, int32_t id, DWORD flags,
                                            const GUID& algorithm3D) {
    CSoundItem* item =
        appendItem(new CSoundItem(this, SOUND_SOURCE_MEMORY, id, itemFlags(flags), algorithm3D));
    if (item && !item->loadFromMemory(wave)) {
        m_Sounds.Remove(item);
        delete item;
        item = nullptr;
    }
    if (!item) {
        logDebug("CDirectSound3DManager::addSound FAILED !\n");
    }
    return item;
}

// The item is registered with the memory kind but nothing is loaded into it here; supplying the
// data is left to the caller.
CSoundItem* CDirectSound3DManager::addSoundCallback(int32_t id, DWORD flags, const GUID& algorithm3D) {
    return appendItem(new CSoundItem(this, SOUND_SOURCE_MEMORY, id, itemFlags(flags), algorithm3D));
}

// With deleteItem false the caller becomes the owner of the item. An item that isn't in the list
// is left alone, even when deleteItem is true.
bool CDirectSound3DManager::removeSound(CSoundItem* item, bool deleteItem) {
    if (!m_Sounds.Remove(item)) {
        return false;
    }
    if (deleteItem) {
        delete item;
    }
    return true;
}

// All items are released in a first pass, while every one of them still exists, and deleted in a
// second. The list is emptied last, so no pointer to a deleted item remains.
void CDirectSound3DManager::removeAll() {
    for (uint32_t i = 0; i < m_Sounds.Count(); ++i) {
        m_Sounds[i]->release();
    }
    for (uint32_t i = 0; i < m_Sounds.Count(); ++i) {
        delete m_Sounds[i];
    }
    m_Sounds.Reset();
}

// A linear search that logs each miss, so it isn't meant for quietly testing whether an id exists.
CSoundItem* CDirectSound3DManager::findSound(int32_t id) {
    for (uint32_t i = 0; i < m_Sounds.Count(); ++i) {
        if (m_Sounds[i]->m_iId == id) {
            return m_Sounds[i];
        }
    }
    logDebug("CDirectSound3DManager::findSound FAILED !\n");
    return nullptr;
}

CSoundItem* CDirectSound3DManager::findByName(const char* path) {
    for (uint32_t i = 0; i < m_Sounds.Count(); ++i) {
        CSoundItem* item = m_Sounds[i];
        // The kind is tested first because m_sSource is also used for archive entry names, and the
        // same text may appear under both kinds. Case is ignored, as in Windows paths.
        if (item->m_iSourceKind == SOUND_SOURCE_FILE &&
            sysCompareNoCase(item->m_sSource.c_str(), path) == 0) {
            return item;
        }
    }
    logDebug("CDirectSound3DManager::findByName FAILED !\n");
    return nullptr;
}

CSoundItem* CDirectSound3DManager::findInArchive(int32_t index) {
    for (uint32_t i = 0; i < m_Sounds.Count(); ++i) {
        CSoundItem* item = m_Sounds[i];
        if (item->m_iSourceKind == SOUND_SOURCE_ARCHIVE_INDEX && item->m_iSourceIndex == index) {
            return item;
        }
    }
    logDebug("CDirectSound3DManager::findInArchive FAILED !\n");
    return nullptr;
}

CSoundItem* CDirectSound3DManager::findInArchiveByName(const char* name) {
    for (uint32_t i = 0; i < m_Sounds.Count(); ++i) {
        CSoundItem* item = m_Sounds[i];
        if (item->m_iSourceKind == SOUND_SOURCE_ARCHIVE_NAME &&
            sysCompareNoCase(item->m_sSource.c_str(), name) == 0) {
            return item;
        }
    }
    logDebug("CDirectSound3DManager::findInArchive FAILED !\n");
    return nullptr;
}

// An item that already has a buffer is returned without loading again. Null means either an
// unknown id or a failed load; in the second case the item stays registered, so a later call can
// retry.
CSoundItem* CDirectSound3DManager::precacheSound(int32_t id) {
    CSoundItem* item = findSound(id);
    if (item && !item->m_pSound && !item->load()) {
        logDebug("CDirectSound3DManager::precacheSound FAILED !\n");
        return nullptr;
    }
    return item;
}

// Gives up the item's buffer but keeps its registration. False means the id is unknown.
bool CDirectSound3DManager::releaseSound(int32_t id) {
    CSoundItem* item = findSound(id);
    if (!item) {
        return false;
    }
    item->release();
    return true;
}

// Items without a buffer have nothing to restore and are skipped. A failure is logged and the walk
// goes on to the remaining items.
bool CDirectSound3DManager::restoreSounds() {
    for (uint32_t i = 0; i < m_Sounds.Count(); ++i) {
        CSoundItem* item = m_Sounds[i];
        if (item->m_pSound && !item->restore()) {
            logDebug("CDirectSound3DManager::restoreSounds FAILED !\n");
        }
    }
    return true;
}

// On true the manager owns the record and will close and delete it; on false it still belongs to
// the caller.
bool CDirectSound3DManager::addPendingEvent(EVENT_BUFFER* record) {
    return m_PendingEvents.Append(record);
}

// Closes every record whether or not its sound has ended, so duplicate buffers still playing are
// released too.
void CDirectSound3DManager::closeAllEvents() {
    for (uint32_t i = 0; i < m_PendingEvents.Count(); ++i) {
        closeEventBuffer(m_PendingEvents[i]);
        delete m_PendingEvents[i];
    }
    m_PendingEvents.Reset();
}

// Cuts the ties between pending records and an item about to go. A duplicate has its own buffer,
// so it only loses the item pointer and can play to its end; a record on the item's own buffer is
// closed now. The item must still be alive during this call, since closeEventBuffer calls its
// dropNotification.
void CDirectSound3DManager::forgetItem(CSoundItem* item) {
    for (uint32_t i = 0; i < m_PendingEvents.Count();) {
        EVENT_BUFFER* record = m_PendingEvents[i];
        if (record->item != item) {
            ++i;
        } else if (record->duplicate) {
            record->item = nullptr;
            ++i;
        } else {
            m_PendingEvents.RemoveAt(i);
            closeEventBuffer(record);
            delete record;
        }
    }
}

void updateSoundListener(const D3DVECTOR& playerPosition, const D3DVECTOR& eye, const D3DVECTOR& lookTarget) {
    IDirectSound3DListener* listener = g_SoundManager.m_pListener;
    if (!g_b3DSound || !listener) {
        return;
    }
    // Ambient emitters are measured from the player's position, while the listener sits at the
    // eye. With 3D sound off, this pass is skipped along with the rest.
    updateAmbientEmitters(playerPosition);
    // Position and orientation are both deferred and committed once, so DirectSound never mixes
    // with the new place and the old direction, and recalculates only once per frame.
    listener->SetPosition(eye.x, eye.y, eye.z, DS3D_DEFERRED);
    g_SoundManager.setListener(eye, lookTarget, D3DVECTOR{0.0f, 1.0f, 0.0f});
    listener->CommitDeferredSettings();
}

// Writes no line end, so that the caller can add to the line, as the owner list does with its
// correct-owner mark.
static void dumpRecord(const EVENT_BUFFER* record) {
    logDebug("\tpSound = %p, p3DSound = %p, pNotify = %p, event = %x, duplicate = %d",
             static_cast<void*>(record->pSound), static_cast<void*>(record->p3DSound),
             static_cast<void*>(record->pNotify),
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(record->event)), record->duplicate ? 1 : 0);
}

// Returns the size of the item's own buffer, or 0 when none is loaded, for the total in
// dumpSoundInfo.
static int dumpItem(const CSoundItem* item) {
    logDebug("\tSound = %p, 3DSound = %p, Notify = %p, ", static_cast<void*>(item->m_pSound),
             static_cast<void*>(item->m_p3DSound), static_cast<void*>(item->m_pNotify));
    int bytes = 0;
    if (item->m_pSound) {
        DWORD status = 0;
        item->m_pSound->GetStatus(&status);
        DSBCAPS caps{};
        // GetCaps requires the size field to be filled in before the call.
        caps.dwSize = sizeof caps;
        item->m_pSound->GetCaps(&caps);
        logDebug(" playing: %s, ", (status & DSBSTATUS_PLAYING) ? "yes" : "no");
        logDebug("size: %d bytes, ", static_cast<int>(caps.dwBufferBytes));
        logDebug("cpu overhead: %d%%", static_cast<int>(caps.dwPlayCpuOverhead));
        bytes = static_cast<int>(caps.dwBufferBytes);
    }
    logDebug("\n");
    return bytes;
}

void dumpSoundInfo() {
    logDebug("=========================================\n");
    logDebug("                SOUND INFO\n");
    logDebug("\n\nnumberOwners = %d\n", static_cast<int>(g_SoundOwners.Count()));
    for (uint32_t o = 0; o < g_SoundOwners.Count(); ++o) {
        CSoundItemOwner* owner = g_SoundOwners[o];
        logDebug("\t%d items ...\n", static_cast<int>(owner->count()));
        for (uint32_t r = 0; r < owner->count(); ++r) {
            dumpRecord(owner->record(r));
            // A 0 here shows a record listed by one owner but pointing at another, or at none.
            logDebug(", correct-owner = %d\n", owner->record(r)->owner == owner ? 1 : 0);
        }
    }
    logDebug("\nnumberPendingEvents = %d\n", static_cast<int>(g_SoundManager.m_PendingEvents.Count()));
    for (uint32_t i = 0; i < g_SoundManager.m_PendingEvents.Count(); ++i) {
        dumpRecord(g_SoundManager.m_PendingEvents[i]);
        logDebug("\n");
    }
    logDebug("\nnumberSounds = %d\n", static_cast<int>(g_SoundManager.m_Sounds.Count()));
    // The total covers the items' own buffers only; duplicates listed among the pending records
    // aren't added.
    int total = 0;
    for (uint32_t i = 0; i < g_SoundManager.m_Sounds.Count(); ++i) {
        total += dumpItem(g_SoundManager.m_Sounds[i]);
    }
    logDebug("%d total bytes used by sound buffers !\n", total);
}
