/*
 * Answers calls on the output as a whole: format, volume and play state come from the object's own
 * fields, while the listener lives in the shared engine. Calls that would reach sample data, such
 * as Lock, are refused. The listener setters all go through changeListener, which checks the new
 * values and stores them under the engine lock; the getters go through readListener and see only
 * applied values. Changes made with DS3D_DEFERRED wait in the engine until CommitDeferredSettings.
 */
#include "platform/dsound/PrimarySoundBuffer.h"

#include "platform/dsound/DSoundBufferInfo.h"
#include "platform/dsound/DSoundMath.h"
#include "platform/dsound/SoundEngine.h"

#include <cmath>

namespace {

bool finiteVector(const D3DVECTOR& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Front and top must be usable as an orientation: neither zero nor parallel.
bool validOrientation(const D3DVECTOR& front, const D3DVECTOR& top) {
    // The cross product is zero when either vector is zero or both are parallel. Front (0,0,1)
    // with top (0,1,0) gives (-1,0,0), squared length 1, and passes; top (0,0,2) gives 0 and
    // fails. The vectors are not normalised first, so very short ones fail too: two perpendicular
    // vectors of length 1e-4 give 1e-16.
    float cx = front.y * top.z - front.z * top.y;
    float cy = front.z * top.x - front.x * top.z;
    float cz = front.x * top.y - front.y * top.x;
    return cx * cx + cy * cy + cz * cz > 1e-12f;
}

// The distance factor has no upper limit here, so infinity needs its own test. Rolloff and Doppler
// factors are bounded on both sides, and those comparisons already reject infinity and NaN.
bool validListener(const DS3DLISTENER& l) {
    return l.dwSize == sizeof(DS3DLISTENER) && finiteVector(l.vPosition) && finiteVector(l.vVelocity) &&
           finiteVector(l.vOrientFront) && finiteVector(l.vOrientTop) &&
           validOrientation(l.vOrientFront, l.vOrientTop) && std::isfinite(l.flDistanceFactor) &&
           l.flDistanceFactor >= DS3D_MINDISTANCEFACTOR && l.flRolloffFactor >= DS3D_MINROLLOFFFACTOR &&
           l.flRolloffFactor <= DS3D_MAXROLLOFFFACTOR && l.flDopplerFactor >= DS3D_MINDOPPLERFACTOR &&
           l.flDopplerFactor <= DS3D_MAXDOPPLERFACTOR;
}

// Stereo, 22050 Hz, 8 bits: 2 bytes per frame, hence 22050 * 2 = 44100 bytes per second.
constexpr WAVEFORMATEX kDefaultPrimaryFormat = {WAVE_FORMAT_PCM, 2, 22050, 44100, 2, 8, 0};

} // namespace

CPrimarySoundBuffer::CPrimarySoundBuffer(const std::shared_ptr<CSoundEngine>& engine, DWORD flags)
    : m_engine(engine), m_flags(flags), m_format(kDefaultPrimaryFormat) {}

HRESULT CPrimarySoundBuffer::QueryInterface(REFIID iid, void** object) {
    if (!object) {
        return DSERR_INVALIDPARAM;
    }
    *object = nullptr;
    // IUnknown gets the same pointer as IDirectSoundBuffer, whichever interface is asked, as COM
    // identity requires. The casts matter because the two bases sit at different addresses in the
    // object.
    if (IsEqualGUID(iid, IID_IDirectSoundBuffer) || IsEqualGUID(iid, IID_IUnknown)) {
        *object = static_cast<IDirectSoundBuffer*>(this);
    } else if (IsEqualGUID(iid, IID_IDirectSound3DListener) && (m_flags & DSBCAPS_CTRL3D)) {
        *object = static_cast<IDirectSound3DListener*>(this);
    } else {
        return DSERR_NOINTERFACE;
    }
    AddRef();
    return DS_OK;
}

ULONG CPrimarySoundBuffer::AddRef() {
    return ++m_refs;
}

ULONG CPrimarySoundBuffer::Release() {
    // The count is kept in a local because the members are gone after the delete.
    ULONG left = --m_refs;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT CPrimarySoundBuffer::GetCaps(DSBCAPS* caps) {
    // The byte count follows the recorded format, a tenth of a second of it: 44100 / 10 = 4410
    // until SetFormat changes it.
    return dsGetCaps(m_flags, m_format.nAvgBytesPerSec / 10, caps);
}

HRESULT CPrimarySoundBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) {
    if (playCursor) {
        *playCursor = 0;
    }
    if (writeCursor) {
        *writeCursor = 0;
    }
    return DS_OK;
}

HRESULT CPrimarySoundBuffer::GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) {
    return dsGetFormat(m_format, format, sizeAllocated, sizeWritten);
}

HRESULT CPrimarySoundBuffer::GetVolume(LONG* volume) {
    if (!(m_flags & DSBCAPS_CTRLVOLUME)) {
        return DSERR_CONTROLUNAVAIL;
    }
    if (!volume) {
        return DSERR_INVALIDPARAM;
    }
    *volume = m_volume;
    return DS_OK;
}

HRESULT CPrimarySoundBuffer::GetPan(LONG*) {
    return DSERR_CONTROLUNAVAIL;
}

HRESULT CPrimarySoundBuffer::GetFrequency(DWORD*) {
    return DSERR_CONTROLUNAVAIL;
}

HRESULT CPrimarySoundBuffer::GetStatus(DWORD* status) {
    if (!status) {
        return DSERR_INVALIDPARAM;
    }
    *status = m_playing ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
    return DS_OK;
}

HRESULT CPrimarySoundBuffer::Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD) {
    return DSERR_INVALIDCALL;
}

HRESULT CPrimarySoundBuffer::Play(DWORD reserved, DWORD priority, DWORD flags) {
    // Looping is the one accepted mode, which is why GetStatus reports playing and looping
    // together.
    if (reserved != 0 || priority != 0 || flags != DSBPLAY_LOOPING) {
        return DSERR_INVALIDPARAM;
    }
    m_playing = true;
    return DS_OK;
}

HRESULT CPrimarySoundBuffer::SetCurrentPosition(DWORD) {
    return DSERR_INVALIDCALL;
}

// The mixer keeps its own output rate; the format is recorded for GetFormat.
HRESULT CPrimarySoundBuffer::SetFormat(const WAVEFORMATEX* format) {
    if (!format) {
        return DSERR_INVALIDPARAM;
    }
    auto lock = m_engine->lock();
    // The cooperative levels are ordered numbers, so higher levels pass as well. This test comes
    // before the format check: a bad format at too low a level yields DSERR_PRIOLEVELNEEDED.
    if (m_engine->cooperativeLevel() < DSSCL_PRIORITY) {
        return DSERR_PRIOLEVELNEEDED;
    }
    if (!dsValidPcmFormat(*format)) {
        return DSERR_BADFORMAT;
    }
    m_format = *format;
    // Only the fixed structure is stored, so it must not announce extra bytes behind it.
    m_format.cbSize = 0;
    return DS_OK;
}

HRESULT CPrimarySoundBuffer::SetVolume(LONG volume) {
    if (!(m_flags & DSBCAPS_CTRLVOLUME)) {
        return DSERR_CONTROLUNAVAIL;
    }
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) {
        return DSERR_INVALIDPARAM;
    }
    auto lock = m_engine->lock();
    // The value is kept as given for GetVolume, while the engine receives it converted to a linear
    // gain.
    m_volume = volume;
    m_engine->setListenerGain(dsVolumeToGain(volume));
    return DS_OK;
}

HRESULT CPrimarySoundBuffer::SetPan(LONG) {
    return DSERR_CONTROLUNAVAIL;
}

HRESULT CPrimarySoundBuffer::SetFrequency(DWORD) {
    return DSERR_CONTROLUNAVAIL;
}

HRESULT CPrimarySoundBuffer::Stop() {
    m_playing = false;
    return DS_OK;
}

HRESULT CPrimarySoundBuffer::Unlock(void*, DWORD, void*, DWORD) {
    return DSERR_INVALIDCALL;
}

HRESULT CPrimarySoundBuffer::Restore() {
    return DS_OK;
}

// Runs the change on copies, so a rejected value leaves the engine untouched. An immediate change
// goes into both sets: into the applied one alone, the next commit would undo it. Other pending
// changes stay pending: after a deferred move to (5,0,0), an immediate Doppler factor of 2 acts at
// the old position, and the commit then brings the move. Checking just the deferred copy suffices
// because fields are judged singly, except front and top, which are always set together; a setter
// for one of them would break this.
template <typename Change> HRESULT CPrimarySoundBuffer::changeListener(DWORD apply, Change change) {
    if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED) {
        return DSERR_INVALIDPARAM;
    }
    auto lock = m_engine->lock();
    DS3DLISTENER deferred = m_engine->deferredListener();
    change(deferred);
    if (!validListener(deferred)) {
        return DSERR_INVALIDPARAM;
    }
    if (apply == DS3D_IMMEDIATE) {
        DS3DLISTENER applied = m_engine->listener();
        change(applied);
        m_engine->setListener(applied, DS3D_IMMEDIATE);
    }
    m_engine->setListener(deferred, DS3D_DEFERRED);
    return DS_OK;
}

// Reads the applied set, so a deferred value is not visible here before the commit.
template <typename Read> HRESULT CPrimarySoundBuffer::readListener(Read read) {
    auto lock = m_engine->lock();
    read(m_engine->listener());
    return DS_OK;
}

HRESULT CPrimarySoundBuffer::GetAllParameters(DS3DLISTENER* parameters) {
    // The caller must fill in dwSize before the call, although the structure is otherwise output.
    if (!parameters || parameters->dwSize != sizeof(DS3DLISTENER)) {
        return DSERR_INVALIDPARAM;
    }
    return readListener([=](const DS3DLISTENER& l) { *parameters = l; });
}

HRESULT CPrimarySoundBuffer::GetDistanceFactor(float* factor) {
    if (!factor) {
        return DSERR_INVALIDPARAM;
    }
    return readListener([=](const DS3DLISTENER& l) { *factor = l.flDistanceFactor; });
}

HRESULT CPrimarySoundBuffer::GetDopplerFactor(float* factor) {
    if (!factor) {
        return DSERR_INVALIDPARAM;
    }
    return readListener([=](const DS3DLISTENER& l) { *factor = l.flDopplerFactor; });
}

HRESULT CPrimarySoundBuffer::GetOrientation(D3DVECTOR* front, D3DVECTOR* top) {
    if (!front || !top) {
        return DSERR_INVALIDPARAM;
    }
    return readListener([=](const DS3DLISTENER& l) {
        *front = l.vOrientFront;
        *top = l.vOrientTop;
    });
}

HRESULT CPrimarySoundBuffer::GetPosition(D3DVECTOR* position) {
    if (!position) {
        return DSERR_INVALIDPARAM;
    }
    return readListener([=](const DS3DLISTENER& l) { *position = l.vPosition; });
}

HRESULT CPrimarySoundBuffer::GetRolloffFactor(float* factor) {
    if (!factor) {
        return DSERR_INVALIDPARAM;
    }
    return readListener([=](const DS3DLISTENER& l) { *factor = l.flRolloffFactor; });
}

HRESULT CPrimarySoundBuffer::GetVelocity(D3DVECTOR* velocity) {
    if (!velocity) {
        return DSERR_INVALIDPARAM;
    }
    return readListener([=](const DS3DLISTENER& l) { *velocity = l.vVelocity; });
}

HRESULT CPrimarySoundBuffer::SetAllParameters(const DS3DLISTENER* parameters, DWORD apply) {
    if (!parameters) {
        return DSERR_INVALIDPARAM;
    }
    // changeListener may run the change twice, so both runs use this one copy. Its dwSize is
    // copied along and checked by validListener.
    DS3DLISTENER all = *parameters;
    return changeListener(apply, [&all](DS3DLISTENER& l) { l = all; });
}

HRESULT CPrimarySoundBuffer::SetDistanceFactor(float factor, DWORD apply) {
    return changeListener(apply, [=](DS3DLISTENER& l) { l.flDistanceFactor = factor; });
}

HRESULT CPrimarySoundBuffer::SetDopplerFactor(float factor, DWORD apply) {
    return changeListener(apply, [=](DS3DLISTENER& l) { l.flDopplerFactor = factor; });
}

HRESULT CPrimarySoundBuffer::SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY,
                                            float topZ, DWORD apply) {
    // Both vectors change in one step because they are checked as a pair. Tilting front from
    // (0,0,1) to (0,1,0) while top is still (0,1,0) would be refused as parallel.
    return changeListener(apply, [=](DS3DLISTENER& l) {
        l.vOrientFront = {frontX, frontY, frontZ};
        l.vOrientTop = {topX, topY, topZ};
    });
}

HRESULT CPrimarySoundBuffer::SetPosition(float x, float y, float z, DWORD apply) {
    return changeListener(apply, [=](DS3DLISTENER& l) { l.vPosition = {x, y, z}; });
}

HRESULT CPrimarySoundBuffer::SetRolloffFactor(float factor, DWORD apply) {
    return changeListener(apply, [=](DS3DLISTENER& l) { l.flRolloffFactor = factor; });
}

HRESULT CPrimarySoundBuffer::SetVelocity(float x, float y, float z, DWORD apply) {
    return changeListener(apply, [=](DS3DLISTENER& l) { l.vVelocity = {x, y, z}; });
}

HRESULT CPrimarySoundBuffer::CommitDeferredSettings() {
    // The lock covers the whole commit, so no setter here can alter the deferred set halfway
    // through.
    auto lock = m_engine->lock();
    m_engine->commit();
    return DS_OK;
}
