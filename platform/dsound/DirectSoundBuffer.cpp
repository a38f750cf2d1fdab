/*
 * Implements the secondary buffer: sample memory that callers write to directly, with its volume,
 * pan, rate, 3D settings, cursors and notification list. A buffer sounds only while it holds a
 * CSoundVoice, which Play gets from the engine and onVoiceStopped lets go. Playback state is
 * guarded by the engine's lock, and methods that need it up to date poll the voice first, after
 * which m_voice may be null. The 3D settings exist twice, active and pending, and their setters go
 * through change3D. The gain, pitch and distance functions near the end compute from the stored
 * values without locking, so their callers must hold the lock.
 */
#include "platform/dsound/DirectSoundBuffer.h"

#include "platform/dsound/DSoundBufferInfo.h"
#include "platform/dsound/DSoundMath.h"
#include "platform/dsound/SoundEngine.h"
#include "platform/dsound/SoundVoice.h"
#include "platform/sys/SysEvent.h"
#include "platform/sys/SysPath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

namespace {

// The flags that allow Play to take the voice of another buffer.
constexpr DWORD kTerminateBy =
    DSBPLAY_TERMINATEBY_TIME | DSBPLAY_TERMINATEBY_DISTANCE | DSBPLAY_TERMINATEBY_PRIORITY;

// The format must hold a single conversion that suits a DWORD. Text beyond 159 characters is cut
// off.
void trace(const char* format, DWORD value) {
    char line[160];
    std::snprintf(line, sizeof(line), format, value);
    OutputDebugString(line);
}

// NaN and infinity are kept out, since they would spread into distances and gains.
bool allFinite(float x, float y, float z) {
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

bool validApply(DWORD apply) {
    return apply == DS3D_IMMEDIATE || apply == DS3D_DEFERRED;
}

// The empty braces zero the position and the velocity. The result has to pass valid3D, because
// later changes are checked together with these values.
DS3DBUFFER default3D() {
    DS3DBUFFER p{};
    p.dwSize = sizeof(DS3DBUFFER);
    p.dwInsideConeAngle = DS3D_DEFAULTCONEANGLE;
    p.dwOutsideConeAngle = DS3D_DEFAULTCONEANGLE;
    p.vConeOrientation = {0.0f, 0.0f, 1.0f};
    p.lConeOutsideVolume = DS3D_DEFAULTCONEOUTSIDEVOLUME;
    p.flMinDistance = DS3D_DEFAULTMINDISTANCE;
    p.flMaxDistance = DS3D_DEFAULTMAXDISTANCE;
    p.dwMode = DS3DMODE_NORMAL;
    return p;
}

// Judges a complete set, so one changed field is tested against the others: an inside angle of 90
// with an outside angle of 180 passes, the reverse fails. A minimum distance above the maximum is
// allowed, and ds3dDistanceGain copes with it.
bool valid3D(const DS3DBUFFER& p) {
    return p.dwSize == sizeof(DS3DBUFFER) && allFinite(p.vPosition.x, p.vPosition.y, p.vPosition.z) &&
           allFinite(p.vVelocity.x, p.vVelocity.y, p.vVelocity.z) &&
           allFinite(p.vConeOrientation.x, p.vConeOrientation.y, p.vConeOrientation.z) &&
           p.dwInsideConeAngle <= 360 && p.dwOutsideConeAngle <= 360 &&
           p.dwInsideConeAngle <= p.dwOutsideConeAngle && p.lConeOutsideVolume >= DSBVOLUME_MIN &&
           p.lConeOutsideVolume <= DSBVOLUME_MAX && std::isfinite(p.flMinDistance) &&
           std::isfinite(p.flMaxDistance) && p.flMinDistance > 0.0f && p.flMaxDistance > 0.0f &&
           p.dwMode <= DS3DMODE_DISABLE;
}

} // namespace

// Checks the whole description before it allocates, and writes *buffer only on success. The caller
// receives the new object and has to Release it.
HRESULT CDirectSoundBuffer::create(const std::shared_ptr<CSoundEngine>& engine, const DSBUFFERDESC& desc,
                                   CDirectSoundBuffer** buffer) {
    if (!desc.lpwfxFormat || !dsValidPcmFormat(*desc.lpwfxFormat)) {
        OutputDebugString("DirectSound: CreateSoundBuffer refused an unsupported or inconsistent format\n");
        return DSERR_BADFORMAT;
    }
    const WAVEFORMATEX& format = *desc.lpwfxFormat;
    // The size must cover at least one whole frame, or there would be nothing to play.
    if (desc.dwBufferBytes < DSBSIZE_MIN || desc.dwBufferBytes > DSBSIZE_MAX ||
        desc.dwBufferBytes < format.nBlockAlign) {
        trace("DirectSound: CreateSoundBuffer refused a size of %u bytes\n", desc.dwBufferBytes);
        return DSERR_INVALIDPARAM;
    }
    bool control3D = (desc.dwFlags & DSBCAPS_CTRL3D) != 0;
    // Placement in space decides the left and right levels of a 3D buffer, which is why it takes
    // one channel and no pan.
    if (control3D && (format.nChannels != 1 || (desc.dwFlags & DSBCAPS_CTRLPAN) != 0)) {
        OutputDebugString("DirectSound: a 3D buffer must be mono and cannot have pan control\n");
        return DSERR_INVALIDPARAM;
    }
    std::shared_ptr<std::vector<BYTE>> data;
    try {
        // Silence is 0x80 in 8-bit PCM, whose samples are unsigned, and 0 in signed 16-bit PCM, so
        // a buffer that was never written plays silence.
        data = std::make_shared<std::vector<BYTE>>(desc.dwBufferBytes, format.wBitsPerSample == 8 ? 0x80 : 0);
    } catch (const std::bad_alloc&) {
        trace("DirectSound: out of memory for a buffer of %u bytes\n", desc.dwBufferBytes);
        return DSERR_OUTOFMEMORY;
    }
    auto* created = new CDirectSoundBuffer(engine, std::move(data), desc.dwFlags, format);
    {
        // The buffer joins the engine's list only when fully constructed, and under the lock that
        // guards the list.
        auto lock = engine->lock();
        engine->addBuffer(created);
    }
    *buffer = created;
    return DS_OK;
}

// The format must already be validated, since its block size is a divisor here. m_playableBytes
// drops an incomplete last frame: 1003 bytes in 4-byte frames leave 1000. It reads m_data, as the
// data parameter has been moved from, so m_data must be declared before it.
CDirectSoundBuffer::CDirectSoundBuffer(const std::shared_ptr<CSoundEngine>& engine,
                                       std::shared_ptr<std::vector<BYTE>> data, DWORD flags,
                                       const WAVEFORMATEX& format)
    : m_engine(engine), m_data(std::move(data)), m_flags(flags), m_format(format),
      m_playableBytes(static_cast<DWORD>(m_data->size()) / format.nBlockAlign * format.nBlockAlign),
      m_frequency(format.nSamplesPerSec), m_3d(default3D()), m_deferred3d(default3D()) {
    // Plain PCM has no extra bytes after the structure, so GetFormat must not announce a caller's
    // leftover count.
    m_format.cbSize = 0;
}

CDirectSoundBuffer::~CDirectSoundBuffer() {
    auto lock = m_engine->lock();
    // The voice is stopped before the buffer leaves the engine, so that it does not go on using a
    // buffer that is being destroyed.
    if (m_voice) {
        m_voice->stop();
        m_voice = nullptr;
    }
    m_engine->removeBuffer(this);
}

// The copy holds the same sample vector, which lives until the last buffer using it is gone.
// Volume, pan, rate and both 3D sets are taken over; cursors, the notification list and the voice
// are not.
HRESULT CDirectSoundBuffer::duplicate(CDirectSoundBuffer** copy) {
    auto lock = m_engine->lock();
    auto* created = new CDirectSoundBuffer(m_engine, m_data, m_flags, m_format);
    created->m_volume = m_volume;
    created->m_pan = m_pan;
    created->m_frequency = m_frequency;
    created->m_3d = m_3d;
    created->m_deferred3d = m_deferred3d;
    m_engine->addBuffer(created);
    *copy = created;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::QueryInterface(REFIID iid, void** object) {
    if (!object) {
        return DSERR_INVALIDPARAM;
    }
    *object = nullptr;
    // Interfaces beyond the basic one are given out only if the creation flags asked for them. The
    // explicit casts matter, because the interfaces are separate bases and each needs its own
    // pointer.
    if (IsEqualGUID(iid, IID_IDirectSoundBuffer) || IsEqualGUID(iid, IID_IDirectSoundBuffer8) ||
        IsEqualGUID(iid, IID_IUnknown)) {
        *object = static_cast<IDirectSoundBuffer*>(this);
    } else if (IsEqualGUID(iid, IID_IDirectSound3DBuffer) && has(DSBCAPS_CTRL3D)) {
        *object = static_cast<IDirectSound3DBuffer*>(this);
    } else if (IsEqualGUID(iid, IID_IDirectSoundNotify) && has(DSBCAPS_CTRLPOSITIONNOTIFY)) {
        *object = static_cast<IDirectSoundNotify*>(this);
    } else {
        return DSERR_NOINTERFACE;
    }
    AddRef();
    return DS_OK;
}

ULONG CDirectSoundBuffer::AddRef() {
    return ++m_refs;
}

ULONG CDirectSoundBuffer::Release() {
    ULONG left = --m_refs;
    if (left == 0) {
        delete this;
    }
    return left;
}

// Reports the full allocated size, including an incomplete last frame that is never played.
HRESULT CDirectSoundBuffer::GetCaps(DSBCAPS* caps) {
    return dsGetCaps(m_flags, static_cast<DWORD>(m_data->size()), caps);
}

HRESULT CDirectSoundBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) {
    auto lock = m_engine->lock();
    // Polling refreshes the cursors and may also end playback, which is why m_voice is tested
    // again below.
    if (m_voice) {
        m_voice->poll();
    }
    if (playCursor) {
        *playCursor = m_playCursor;
    }
    // Without a voice nothing is queued ahead of the play cursor, so the two positions coincide.
    if (writeCursor) {
        *writeCursor = m_voice ? m_writeCursor : m_playCursor;
    }
    return DS_OK;
}

HRESULT CDirectSoundBuffer::GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) {
    return dsGetFormat(m_format, format, sizeAllocated, sizeWritten);
}

HRESULT CDirectSoundBuffer::GetVolume(LONG* volume) {
    if (!has(DSBCAPS_CTRLVOLUME)) {
        return DSERR_CONTROLUNAVAIL;
    }
    if (!volume) {
        return DSERR_INVALIDPARAM;
    }
    auto lock = m_engine->lock();
    *volume = m_volume;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::GetPan(LONG* pan) {
    if (!has(DSBCAPS_CTRLPAN)) {
        return DSERR_CONTROLUNAVAIL;
    }
    if (!pan) {
        return DSERR_INVALIDPARAM;
    }
    auto lock = m_engine->lock();
    *pan = m_pan;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::GetFrequency(DWORD* frequency) {
    if (!has(DSBCAPS_CTRLFREQUENCY)) {
        return DSERR_CONTROLUNAVAIL;
    }
    if (!frequency) {
        return DSERR_INVALIDPARAM;
    }
    auto lock = m_engine->lock();
    *frequency = m_frequency;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::GetStatus(DWORD* status) {
    if (!status) {
        return DSERR_INVALIDPARAM;
    }
    auto lock = m_engine->lock();
    // Without the poll, a buffer that has just run out could still be reported as playing.
    if (m_voice) {
        m_voice->poll();
    }
    DWORD result = 0;
    if (m_voice) {
        result |= DSBSTATUS_PLAYING | DSBSTATUS_LOCSOFTWARE;
        if (m_looping) {
            result |= DSBSTATUS_LOOPING;
        }
    }
    // Independent of the voice: a terminated buffer reports this bit while it is not playing.
    if (m_terminated) {
        result |= DSBSTATUS_TERMINATED;
    }
    *status = result;
    return DS_OK;
}

// Returns pointers straight into the sample memory without copying, and does not keep the engine
// locked afterwards. A range past the end is split: size 1000, offset 900 and 300 bytes give 100
// bytes at 900 and 200 bytes at 0.
HRESULT CDirectSoundBuffer::Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2,
                                 DWORD* bytes2, DWORD flags) {
    if (!audio1 || !bytes1 || (audio2 && !bytes2)) {
        return DSERR_INVALIDPARAM;
    }
    auto size = static_cast<DWORD>(m_data->size());
    if (flags & DSBLOCK_ENTIREBUFFER) {
        offset = 0;
        bytes = size;
    } else if (flags & DSBLOCK_FROMWRITECURSOR) {
        // Only the write cursor is wanted, so the play cursor is passed as null. The engine lock
        // is taken inside that call.
        GetCurrentPosition(nullptr, &offset);
    }
    // Also tests an offset taken from the write cursor, and it keeps the subtraction below from
    // wrapping.
    if (offset >= size || bytes == 0 || bytes > size) {
        return DSERR_INVALIDPARAM;
    }
    DWORD first = std::min(bytes, size - offset);
    *audio1 = m_data->data() + offset;
    *bytes1 = first;
    // A caller that passes no second pointer gets just the part up to the end, and *bytes1 tells
    // how much that is.
    if (audio2) {
        *audio2 = bytes > first ? m_data->data() : nullptr;
        *bytes2 = bytes - first;
    }
    return DS_OK;
}

// The samples were written in place, so nothing has to be copied back; the call only checks that
// the pointers fit this buffer.
HRESULT CDirectSoundBuffer::Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) {
    const BYTE* begin = m_data->data();
    const BYTE* end = begin + m_data->size();
    auto* first = static_cast<const BYTE*>(audio1);
    // The bounds come first, so that end - first is positive when the size is compared with it.
    if (!first || first < begin || first >= end || bytes1 > static_cast<size_t>(end - first)) {
        return DSERR_INVALIDPARAM;
    }
    // A wrapped second part can start nowhere but at the beginning of the buffer.
    if (audio2 && (audio2 != begin || bytes2 > m_data->size())) {
        return DSERR_INVALIDPARAM;
    }
    return DS_OK;
}

// Starts the buffer, or changes loop mode and priority if it is already playing. With no free
// voice, the TERMINATEBY flags allow another buffer to be stopped for it.
HRESULT CDirectSoundBuffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
    bool deferred = has(DSBCAPS_LOCDEFER);
    // Priority and termination flags are valid only with DSBCAPS_LOCDEFER, and time and distance
    // cannot both be the criterion.
    if (reserved != 0 || (!deferred && (priority != 0 || (flags & kTerminateBy) != 0)) ||
        ((flags & DSBPLAY_TERMINATEBY_TIME) && (flags & DSBPLAY_TERMINATEBY_DISTANCE))) {
        return DSERR_INVALIDPARAM;
    }
    auto lock = m_engine->lock();
    if (m_engine->cooperativeLevel() == 0) {
        OutputDebugString("DirectSound: Play before SetCooperativeLevel\n");
        return DSERR_PRIOLEVELNEEDED;
    }
    m_engine->service();
    m_looping = (flags & DSBPLAY_LOOPING) != 0;
    m_priority = priority;
    // A buffer that already plays keeps its voice and its position. When it is now to loop, the
    // voice is told to feed again, as it may have stopped at the end of the data.
    if (m_voice) {
        if (m_looping) {
            m_voice->resumeFeeding();
        }
        return DS_OK;
    }
    CSoundVoice* voice = m_engine->freeVoice();
    if (!voice && (flags & kTerminateBy)) {
        // The engine may find no buffer to stop, for which it returns null; Play then fails below.
        if (CDirectSoundBuffer* victim = m_engine->bufferToTerminate(flags, priority)) {
            victim->terminate();
            // Asks again instead of taking the victim's voice directly, so the engine remains the
            // one that hands out voices.
            voice = m_engine->freeVoice();
        }
    }
    if (!voice) {
        OutputDebugString("DirectSound: no voice free to play a buffer\n");
        return DSERR_ALLOCATED;
    }
    // Cleared only now that a voice is certain; a Play that fails leaves the terminated status
    // visible.
    m_terminated = false;
    m_voice = voice;
    voice->start(this);
    return DS_OK;
}

HRESULT CDirectSoundBuffer::SetCurrentPosition(DWORD position) {
    if (position >= m_data->size()) {
        return DSERR_INVALIDPARAM;
    }
    auto lock = m_engine->lock();
    // Rounds down to a frame boundary, so that playback cannot start in the middle of a sample:
    // 1002 becomes 1000 with 4-byte frames.
    position -= position % m_format.nBlockAlign;
    // A position in the incomplete last frame has nothing to play and goes to the start: in a
    // buffer of 1003 bytes, 1001 is rounded to 1000, which equals m_playableBytes, and becomes 0.
    if (position >= m_playableBytes) {
        position = 0;
    }
    m_playCursor = position;
    m_writeCursor = position;
    if (m_voice) {
        // The voice has to start over from the new cursors, or it would go on with the old
        // position.
        m_voice->restart();
    }
    return DS_OK;
}

// The format is fixed at creation, because size, frame length and pitch depend on it.
HRESULT CDirectSoundBuffer::SetFormat(const WAVEFORMATEX*) {
    return DSERR_INVALIDCALL;
}

HRESULT CDirectSoundBuffer::SetVolume(LONG volume) {
    if (!has(DSBCAPS_CTRLVOLUME)) {
        return DSERR_CONTROLUNAVAIL;
    }
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) {
        return DSERR_INVALIDPARAM;
    }
    auto lock = m_engine->lock();
    m_volume = volume;
    // The stored value has to be passed on for a buffer that is already sounding.
    applyToVoice();
    return DS_OK;
}

HRESULT CDirectSoundBuffer::SetPan(LONG pan) {
    if (!has(DSBCAPS_CTRLPAN)) {
        return DSERR_CONTROLUNAVAIL;
    }
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) {
        return DSERR_INVALIDPARAM;
    }
    auto lock = m_engine->lock();
    m_pan = pan;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::SetFrequency(DWORD frequency) {
    if (!has(DSBCAPS_CTRLFREQUENCY)) {
        return DSERR_CONTROLUNAVAIL;
    }
    // Resolved before the range check, which would refuse 0.
    if (frequency == DSBFREQUENCY_ORIGINAL) {
        frequency = m_format.nSamplesPerSec;
    }
    if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) {
        return DSERR_INVALIDPARAM;
    }
    auto lock = m_engine->lock();
    m_frequency = frequency;
    applyToVoice();
    return DS_OK;
}

HRESULT CDirectSoundBuffer::Stop() {
    auto lock = m_engine->lock();
    // The cursors stay where they are; only a buffer that ended by itself goes back to the start.
    stopVoice(StopReason::Stopped);
    return DS_OK;
}

// The sample memory cannot be lost, so there is nothing to bring back.
HRESULT CDirectSoundBuffer::Restore() {
    return DS_OK;
}

// Common path of the 3D setters. The change is tried on a copy of the pending set, and if the
// result is invalid neither set is altered. It may run up to three times, so it must give the same
// result each time.
template <typename Change> HRESULT CDirectSoundBuffer::change3D(DWORD apply, Change change) {
    if (!validApply(apply)) {
        return DSERR_INVALIDPARAM;
    }
    auto lock = m_engine->lock();
    DS3DBUFFER next = m_deferred3d;
    change(next);
    if (!valid3D(next)) {
        return DSERR_INVALIDPARAM;
    }
    // The pending set receives immediate changes too; otherwise a later commit would bring back an
    // older value.
    change(m_deferred3d);
    // Only this change reaches the active set, not the whole pending one: a position deferred
    // earlier stays pending while, say, a new cone volume takes effect at once.
    if (apply == DS3D_IMMEDIATE) {
        change(m_3d);
        applyToVoice();
    }
    return DS_OK;
}

// Like the single getters below, it returns the active set, so deferred values do not show until
// committed. The caller must have filled in dwSize.
HRESULT CDirectSoundBuffer::GetAllParameters(DS3DBUFFER* parameters) {
    if (!parameters || parameters->dwSize != sizeof(DS3DBUFFER)) {
        return DSERR_INVALIDPARAM;
    }
    auto lock = m_engine->lock();
    *parameters = m_3d;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::GetConeAngles(DWORD* inside, DWORD* outside) {
    if (!inside || !outside) {
        return DSERR_INVALIDPARAM;
    }
    auto lock = m_engine->lock();
    *inside = m_3d.dwInsideConeAngle;
    *outside = m_3d.dwOutsideConeAngle;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::GetConeOrientation(D3DVECTOR* orientation) {
    if (!orientation) {
        return DSERR_INVALIDPARAM;
    }
    auto lock = m_engine->lock();
    *orientation = m_3d.vConeOrientation;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::GetConeOutsideVolume(LONG* volume) {
    if (!volume) {
        return DSERR_INVALIDPARAM;
    }
    auto lock = m_engine->lock();
    *volume = m_3d.lConeOutsideVolume;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::GetMaxDistance(float* distance) {
    if (!distance) {
        return DSERR_INVALIDPARAM;
    }
    auto lock = m_engine->lock();
    *distance = m_3d.flMaxDistance;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::GetMinDistance(float* distance) {
    if (!distance) {
        return DSERR_INVALIDPARAM;
    }
    auto lock = m_engine->lock();
    *distance = m_3d.flMinDistance;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::GetMode(DWORD* mode) {
    if (!mode) {
        return DSERR_INVALIDPARAM;
    }
    auto lock = m_engine->lock();
    *mode = m_3d.dwMode;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::GetPosition(D3DVECTOR* position) {
    if (!position) {
        return DSERR_INVALIDPARAM;
    }
    auto lock = m_engine->lock();
    *position = m_3d.vPosition;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::GetVelocity(D3DVECTOR* velocity) {
    if (!velocity) {
        return DSERR_INVALIDPARAM;
    }
    auto lock = m_engine->lock();
    *velocity = m_3d.vVelocity;
    return DS_OK;
}

HRESULT CDirectSoundBuffer::SetAllParameters(const DS3DBUFFER* parameters, DWORD apply) {
    if (!parameters) {
        return DSERR_INVALIDPARAM;
    }
    // A private copy, so that the repeated assignments in change3D see the same values even if the
    // caller's structure changes meanwhile. Its dwSize is checked there by valid3D.
    DS3DBUFFER all = *parameters;
    return change3D(apply, [&all](DS3DBUFFER& p) { p = all; });
}

HRESULT CDirectSoundBuffer::SetConeAngles(DWORD inside, DWORD outside, DWORD apply) {
    // Both angles belong to one change because they are validated as a pair. Going from 90 and 120
    // to 150 and 180, setting the inside angle first would break the rule that it does not exceed
    // the outside one.
    return change3D(apply, [=](DS3DBUFFER& p) {
        p.dwInsideConeAngle = inside;
        p.dwOutsideConeAngle = outside;
    });
}

// The vector is stored as given, without being normalised.
HRESULT CDirectSoundBuffer::SetConeOrientation(float x, float y, float z, DWORD apply) {
    return change3D(apply, [=](DS3DBUFFER& p) { p.vConeOrientation = {x, y, z}; });
}

HRESULT CDirectSoundBuffer::SetConeOutsideVolume(LONG volume, DWORD apply) {
    return change3D(apply, [=](DS3DBUFFER& p) { p.lConeOutsideVolume = volume; });
}

HRESULT CDirectSoundBuffer::SetMaxDistance(float distance, DWORD apply) {
    return change3D(apply, [=](DS3DBUFFER& p) { p.flMaxDistance = distance; });
}

HRESULT CDirectSoundBuffer::SetMinDistance(float distance, DWORD apply) {
    return change3D(apply, [=](DS3DBUFFER& p) { p.flMinDistance = distance; });
}

HRESULT CDirectSoundBuffer::SetMode(DWORD mode, DWORD apply) {
    return change3D(apply, [=](DS3DBUFFER& p) { p.dwMode = mode; });
}

HRESULT CDirectSoundBuffer::SetPosition(float x, float y, float z, DWORD apply) {
    return change3D(apply, [=](DS3DBUFFER& p) { p.vPosition = {x, y, z}; });
}

HRESULT CDirectSoundBuffer::SetVelocity(float x, float y, float z, DWORD apply) {
    return change3D(apply, [=](DS3DBUFFER& p) { p.vVelocity = {x, y, z}; });
}

HRESULT CDirectSoundBuffer::SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) {
    if (count > 0 && !positions) {
        return DSERR_INVALIDPARAM;
    }
    // The whole list is checked before any of it is stored, so a bad entry leaves the old
    // notifications in place.
    for (DWORD i = 0; i < count; ++i) {
        if (!positions[i].hEventNotify ||
            (positions[i].dwOffset != DSBPN_OFFSETSTOP && positions[i].dwOffset >= m_data->size())) {
            return DSERR_INVALIDPARAM;
        }
    }
    auto lock = m_engine->lock();
    // Lets a voice that has finished go first, so that a buffer which has played out is not
    // refused as still playing.
    if (m_voice) {
        m_voice->poll();
    }
    if (m_voice) {
        return DSERR_INVALIDCALL;
    }
    m_notifications.assign(positions, positions + count);
    // Events for offsets passed in one step are then signalled in ascending order, with equal
    // offsets in the caller's order. DSBPN_OFFSETSTOP is the largest DWORD, so those entries end
    // up last.
    std::stable_sort(
        m_notifications.begin(), m_notifications.end(),
        [](const DSBPOSITIONNOTIFY& a, const DSBPOSITIONNOTIFY& b) { return a.dwOffset < b.dwOffset; });
    return DS_OK;
}

void CDirectSoundBuffer::panGains(float* left, float* right) const {
    dsPanToGains(m_pan, left, right);
}

// Multiplies the volume by the distance attenuation. Volume -2000 gives 0.1; at distance 4 with
// minimum 1, rolloff 1 and a large maximum the distance gives 0.25, together 0.025.
float CDirectSoundBuffer::mixGain() const {
    float gain = dsVolumeToGain(m_volume);
    if (!spatial() || m_3d.dwMode == DS3DMODE_DISABLE) {
        return gain;
    }
    float distance = m_engine->distanceTo(m_3d.vPosition, m_3d.dwMode);
    return gain * ds3dDistanceGain(distance, m_3d.flMinDistance, m_3d.flMaxDistance,
                                   m_engine->listener().flRolloffFactor, has(DSBCAPS_MUTE3DATMAXDISTANCE));
}

// A rate of 44100 on a 22050 Hz format gives 2.0, twice as fast and an octave higher. Validation
// keeps the divisor at 100 or more.
float CDirectSoundBuffer::pitch() const {
    return static_cast<float>(m_frequency) / static_cast<float>(m_format.nSamplesPerSec);
}

float CDirectSoundBuffer::coneOutsideGain() const {
    return dsVolumeToGain(m_3d.lConeOutsideVolume);
}

// Playing time left at the current rate: 176400 bytes in 4-byte frames at 44100 Hz are 1000 ms. A
// looping buffer has no end and counts as infinite.
double CDirectSoundBuffer::remainingMs() const {
    if (m_looping) {
        return std::numeric_limits<double>::infinity();
    }
    double bytesPerSecond = static_cast<double>(m_frequency) * m_format.nBlockAlign;
    // The min keeps the unsigned subtraction from wrapping if the cursor lies past the playable
    // part.
    return (m_playableBytes - std::min(m_playCursor, m_playableBytes)) * 1000.0 / bytesPerSecond;
}

// False for a buffer whose gain does not depend on distance, so its maximum distance then has no
// say.
bool CDirectSoundBuffer::beyondMaxDistance() const {
    if (!spatial() || m_3d.dwMode == DS3DMODE_DISABLE) {
        return false;
    }
    return m_engine->distanceTo(m_3d.vPosition, m_3d.dwMode) > m_3d.flMaxDistance;
}

// Takes no lock and checks no range; the caller is responsible for both.
void CDirectSoundBuffer::setCursors(DWORD playCursor, DWORD writeCursor) {
    m_playCursor = playCursor;
    m_writeCursor = writeCursor;
}

// Signals the positions passed while bytes were played starting at from, including a wrap past the
// end. With 1000 playable bytes, from 900 and 200 bytes, to is 1100, so offsets 900 to 999 and 0
// to 99 fire.
void CDirectSoundBuffer::signalPlayed(DWORD from, DWORD bytes) {
    if (m_notifications.empty() || bytes == 0) {
        return;
    }
    // 64 bits, so that the sum cannot wrap.
    uint64_t to = uint64_t(from) + bytes;
    for (const DSBPOSITIONNOTIFY& n : m_notifications) {
        // Stop entries are signalled by onVoiceStopped and mark no place in the data.
        if (n.dwOffset == DSBPN_OFFSETSTOP) {
            continue;
        }
        // A step at least as long as the playable part passes each position in it; shorter steps
        // need the two range tests, the second for the part after the wrap.
        bool crossed = bytes >= m_playableBytes || (n.dwOffset >= from && n.dwOffset < to) ||
                       (to > m_playableBytes && n.dwOffset < to - m_playableBytes);
        if (crossed) {
            SetEvent(n.hEventNotify);
        }
    }
}

// Puts the buffer into its stopped state: drops the voice, records whether it was terminated, and
// signals the stop events whatever the reason.
void CDirectSoundBuffer::onVoiceStopped(StopReason reason) {
    m_voice = nullptr;
    m_terminated = reason == StopReason::Terminated;
    // After playing to the end the next Play begins at the start, whereas Stop and termination
    // keep the position.
    if (reason == StopReason::Ended) {
        m_playCursor = 0;
        m_writeCursor = 0;
    }
    for (const DSBPOSITIONNOTIFY& n : m_notifications) {
        if (n.dwOffset == DSBPN_OFFSETSTOP) {
            SetEvent(n.hEventNotify);
        }
    }
}

void CDirectSoundBuffer::stopVoice(StopReason reason) {
    if (!m_voice) {
        return;
    }
    m_voice->stop();
    // Tested again because m_voice is null if stopping has already led to onVoiceStopped; the stop
    // events are then not signalled a second time.
    if (m_voice) {
        onVoiceStopped(reason);
    }
}

// Copies the whole pending set. It already contains the immediate changes, so the copy does not
// undo them.
void CDirectSoundBuffer::commitDeferred() {
    m_3d = m_deferred3d;
}

// Without a voice the stored values simply remain in the members.
void CDirectSoundBuffer::applyToVoice() {
    if (m_voice) {
        m_voice->apply();
    }
}
