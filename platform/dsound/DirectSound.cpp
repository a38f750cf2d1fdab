/*
 * Implements the device object and the free functions that create it. Opening yields a shared
 * CSoundEngine, which the device keeps and passes on to the buffers it creates; the buffers then
 * do their work on that engine directly. The device adds argument checks, the choice between
 * primary and secondary buffer, and the speaker setting. Engine state is touched under the
 * engine's lock, as in SetCooperativeLevel and the loopback rendering.
 */
#include "platform/dsound/DirectSound.h"

#include "platform/dsound/DirectSoundBuffer.h"
#include "platform/dsound/PrimarySoundBuffer.h"
#include "platform/dsound/SoundEngine.h"
#include "platform/sys/SysPath.h"

CDirectSound::CDirectSound(std::shared_ptr<CSoundEngine> engine) : m_engine(std::move(engine)) {}

// Gives up the device's own reference to the primary buffer. A caller that still holds a reference
// keeps that buffer alive.
CDirectSound::~CDirectSound() {
    if (m_primary) {
        m_primary->Release();
    }
}

HRESULT CDirectSound::QueryInterface(REFIID iid, void** object) {
    if (!object) {
        return DSERR_INVALIDPARAM;
    }
    *object = nullptr;
    // IUnknown and both versions of the device interface lead to the same object.
    if (!IsEqualGUID(iid, IID_IDirectSound) && !IsEqualGUID(iid, IID_IDirectSound8) &&
        !IsEqualGUID(iid, IID_IUnknown)) {
        return DSERR_NOINTERFACE;
    }
    *object = static_cast<IDirectSound*>(this);
    AddRef();
    return DS_OK;
}

ULONG CDirectSound::AddRef() {
    return ++m_refs;
}

ULONG CDirectSound::Release() {
    // The count is kept in a local, because m_refs no longer exists once the object has deleted
    // itself.
    ULONG left = --m_refs;
    if (left == 0) {
        delete this;
    }
    return left;
}

// Clears *buffer before the further checks, so a failed call leaves null. A request for the
// primary buffer returns the device's single one; others go to CDirectSoundBuffer::create.
HRESULT CDirectSound::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                        IUnknown* outer) {
    if (!buffer) {
        return DSERR_INVALIDPARAM;
    }
    *buffer = nullptr;
    if (outer) {
        return DSERR_NOAGGREGATION;
    }
    // 36 is the structure's size in the 32-bit layout the game was written for; its fields are the same.
    constexpr DWORD kOriginalDescSize = 36;
    // Accepting both sizes lets callers pass either the native size, with its wider pointer on
    // 64-bit, or the fixed 32-bit one.
    if (!desc || (desc->dwSize != sizeof(DSBUFFERDESC) && desc->dwSize != kOriginalDescSize)) {
        OutputDebugString("DirectSound: CreateSoundBuffer needs a DSBUFFERDESC with dwSize set\n");
        return DSERR_INVALIDPARAM;
    }
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        // The primary buffer takes neither a size nor a format from its description.
        if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) {
            return DSERR_INVALIDPARAM;
        }
        if (m_primary) {
            // A repeated request creates no second object but hands its flags to the existing one.
            m_primary->addFlags(desc->dwFlags);
        } else {
            m_primary = new CPrimarySoundBuffer(m_engine, desc->dwFlags);
        }
        // m_primary keeps its own reference until the destructor runs, so the caller's pointer
        // needs one more.
        m_primary->AddRef();
        *buffer = m_primary;
        return DS_OK;
    }
    // Stays null if create fails, and so does *buffer.
    CDirectSoundBuffer* created = nullptr;
    HRESULT result = CDirectSoundBuffer::create(m_engine, *desc, &created);
    *buffer = created;
    return result;
}

HRESULT CDirectSound::DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) {
    if (!original || !duplicate) {
        return DSERR_INVALIDPARAM;
    }
    *duplicate = nullptr;
    // The cast gives null for a primary buffer, which therefore cannot be duplicated.
    auto* source = dynamic_cast<CDirectSoundBuffer*>(original);
    // The copy is registered with the source's engine, so a buffer that belongs to another
    // device's engine is refused.
    if (!source || source->engine() != m_engine.get()) {
        return DSERR_INVALIDCALL;
    }
    CDirectSoundBuffer* copy = nullptr;
    HRESULT result = source->duplicate(&copy);
    *duplicate = copy;
    return result;
}

HRESULT CDirectSound::SetCooperativeLevel(HWND, DWORD level) {
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) {
        return DSERR_INVALIDPARAM;
    }
    // The level is read by Play under the same lock. Until it is set here, Play returns
    // DSERR_PRIOLEVELNEEDED.
    auto lock = m_engine->lock();
    m_engine->setCooperativeLevel(level);
    return DS_OK;
}

// Sample memory comes from the ordinary heap, so there is nothing to compact.
HRESULT CDirectSound::Compact() {
    return DS_OK;
}

HRESULT CDirectSound::GetSpeakerConfig(DWORD* config) {
    if (!config) {
        return DSERR_INVALIDPARAM;
    }
    *config = m_speakerConfig;
    return DS_OK;
}

HRESULT CDirectSound::SetSpeakerConfig(DWORD config) {
    // Only the low byte is checked, but the whole value is stored: 0x00140004 passes as layout 4
    // and GetSpeakerConfig returns it with its upper bits.
    DWORD layout = config & 0xFF;
    if (layout < DSSPEAKER_HEADPHONE || layout > DSSPEAKER_5POINT1) {
        return DSERR_INVALIDPARAM;
    }
    m_speakerConfig = config;
    return DS_OK;
}

HRESULT DirectSoundCreateWithOptions(const DSoundDeviceOptions& options, IDirectSound8** directSound) {
    if (!directSound) {
        return DSERR_INVALIDPARAM;
    }
    *directSound = nullptr;
    // A null engine is the one sign of failure here, and it is reported as a missing driver. On
    // success the new device takes over this reference.
    std::shared_ptr<CSoundEngine> engine = CSoundEngine::open(options);
    if (!engine) {
        return DSERR_NODRIVER;
    }
    *directSound = new CDirectSound(std::move(engine));
    return DS_OK;
}

void DirectSoundPrepare(const DSoundDeviceOptions& options) {
    CSoundEngine::prepare(options);
}

HRESULT DirectSoundCreate(const GUID* device, IDirectSound** directSound, IUnknown* outer) {
    if (outer) {
        return DSERR_NOAGGREGATION;
    }
    // Null and the default identifier both mean the default output; no other device can be named.
    if (device && !IsEqualGUID(*device, DS3DALG_DEFAULT)) {
        return DSERR_NODRIVER;
    }
    return DirectSoundCreateWithOptions(DSoundDeviceOptions{}, directSound);
}

HRESULT DirectSoundCreate8(const GUID* device, IDirectSound8** directSound, IUnknown* outer) {
    return DirectSoundCreate(device, directSound, outer);
}

bool DirectSoundRenderLoopback(IDirectSound8* directSound, float* stereoOut, DWORD frames) {
    // A null pointer also fails the cast, so it gives false instead of a crash.
    auto* object = dynamic_cast<CDirectSound*>(directSound);
    if (!object) {
        return false;
    }
    // Rendering advances the playing buffers, so it must not overlap with calls such as Play or
    // Stop, which take the same lock.
    auto lock = object->engine().lock();
    return object->engine().renderLoopback(stereoOut, frames);
}

// Returns string literals, which the caller must not free. The result codes have to stay distinct,
// or the duplicate case labels will not compile.
const char* dsoundErrorName(HRESULT result) {
    switch (result) {
    case DS_OK:
        return "DS_OK";
    case DSERR_GENERIC:
        return "DSERR_GENERIC";
    case DSERR_INVALIDPARAM:
        return "DSERR_INVALIDPARAM";
    case DSERR_OUTOFMEMORY:
        return "DSERR_OUTOFMEMORY";
    case DSERR_NOINTERFACE:
        return "DSERR_NOINTERFACE";
    case DSERR_UNSUPPORTED:
        return "DSERR_UNSUPPORTED";
    case DSERR_ALLOCATED:
        return "DSERR_ALLOCATED";
    case DSERR_CONTROLUNAVAIL:
        return "DSERR_CONTROLUNAVAIL";
    case DSERR_INVALIDCALL:
        return "DSERR_INVALIDCALL";
    case DSERR_PRIOLEVELNEEDED:
        return "DSERR_PRIOLEVELNEEDED";
    case DSERR_BADFORMAT:
        return "DSERR_BADFORMAT";
    case DSERR_NODRIVER:
        return "DSERR_NODRIVER";
    case DSERR_NOAGGREGATION:
        return "DSERR_NOAGGREGATION";
    case DSERR_BUFFERLOST:
        return "DSERR_BUFFERLOST";
    default:
        return "Unknown";
    }
}
