/*
 * Declares the constants, structures, result codes and COM-style interfaces through which a
 * program drives sound; apart from comparing identifiers it holds no behaviour. A caller gets the
 * device from DirectSoundCreate or DirectSoundCreate8, sets a cooperative level, because Play on a
 * secondary buffer fails without one, and then creates buffers from a DSBUFFERDESC. The 3D and
 * notification interfaces of a secondary buffer come from QueryInterface and exist just for
 * buffers created with the matching DSBCAPS flags. Ownership goes by reference count, so Release
 * ends it and delete is not accessible.
 */
#pragma once
// DirectSound 8 as the sound code uses it: the device object, secondary buffers with volume, pan,
// frequency, position notification and 3D control, the primary buffer and its 3D listener.
// Built on OpenAL Soft; the numeric values of flags and result codes are this layer's own.

#include "platform/d3d8/D3D8Types.h"
#include "platform/sys/WinTypes.h"

// Interface identifiers and the reference-counted base of the COM-style interfaces below.
using IID = GUID;
using REFGUID = const GUID&;
using REFIID = const GUID&;

// Compares field by field instead of using memcmp, which could not run in a constant expression.
// The identifiers defined below already differ in Data1, so an unequal pair of them leaves at the
// first test.
constexpr bool IsEqualGUID(REFGUID a, REFGUID b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) {
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i]) {
            return false;
        }
    }
    return true;
}

// The destructor is protected and not virtual, so nobody can delete through an interface pointer;
// the implementing class has to destroy itself from Release.
class IUnknown {
public:
    // Success adds a reference that the caller has to Release. The device and the secondary buffer
    // set *object to null before they test iid, so a refused query leaves null behind.
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    // Returns the count after the decrement. For the device and the secondary buffer 0 means that
    // the object has just been deleted.
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

// Stored in WAVE files: the format tag of plain PCM.
constexpr WORD WAVE_FORMAT_PCM = 1;

// The derived fields must agree with the others or buffer creation fails: 16-bit stereo at 44100
// Hz needs nBlockAlign 2 * 16 / 8 = 4 and nAvgBytesPerSec 44100 * 4 = 176400.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    // Bytes in one frame, that is one sample for each channel. SetCurrentPosition rounds down to a
    // multiple of it.
    WORD nBlockAlign;
    WORD wBitsPerSample;
    // Not looked at by dsValidPcmFormat; a secondary buffer stores 0 here whatever the caller
    // passed.
    WORD cbSize;
};

// Cooperative levels.
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSSCL_EXCLUSIVE = 3;
// SetCooperativeLevel accepts the closed range from DSSCL_NORMAL to this value. No level may be 0,
// since Play takes 0 to mean that no level was set.
constexpr DWORD DSSCL_WRITEPRIMARY = 4;

// Buffer capabilities (DSBUFFERDESC::dwFlags, DSBCAPS::dwFlags).
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x1;
constexpr DWORD DSBCAPS_STATIC = 0x2;
// dsGetCaps reports this bit whether or not the creator asked for it.
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x8;
// Needs a mono format and excludes DSBCAPS_CTRLPAN; without it the buffer refuses the query for
// IDirectSound3DBuffer.
constexpr DWORD DSBCAPS_CTRL3D = 0x10;
// This flag and the next two each unlock the getter and the setter of one property, which
// otherwise return DSERR_CONTROLUNAVAIL.
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr DWORD DSBCAPS_CTRLPAN = 0x40;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x80;
constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x100;
// Lets Play take a priority and the DSBPLAY_TERMINATEBY flags; without it either of them makes
// Play fail.
constexpr DWORD DSBCAPS_LOCDEFER = 0x400;
// Silences a 3D buffer beyond its maximum distance, where it would otherwise keep the gain it had
// at that distance.
constexpr DWORD DSBCAPS_MUTE3DATMAXDISTANCE = 0x800;
constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x1000;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x2000;
constexpr DWORD DSBCAPS_STICKYFOCUS = 0x4000;

// Play flags.
constexpr DWORD DSBPLAY_LOOPING = 0x1;
constexpr DWORD DSBPLAY_TERMINATEBY_TIME = 0x2;
// Play refuses this together with DSBPLAY_TERMINATEBY_TIME; either may be combined with
// DSBPLAY_TERMINATEBY_PRIORITY.
constexpr DWORD DSBPLAY_TERMINATEBY_DISTANCE = 0x4;
constexpr DWORD DSBPLAY_TERMINATEBY_PRIORITY = 0x8;

// Buffer status.
constexpr DWORD DSBSTATUS_PLAYING = 0x1;
// GetStatus of a secondary buffer does not set this bit: the samples live in ordinary memory and
// are not lost.
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x2;
constexpr DWORD DSBSTATUS_LOOPING = 0x4;
constexpr DWORD DSBSTATUS_LOCSOFTWARE = 0x8;
// Stays set after a voice was stopped with StopReason::Terminated, until a later Play obtains a
// voice.
constexpr DWORD DSBSTATUS_TERMINATED = 0x10;

// Lock flags.
constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x1;
// Lock then ignores the caller's offset and size, and this flag wins if DSBLOCK_FROMWRITECURSOR is
// set too.
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x2;

// Notification offset that fires when the buffer stops.
constexpr DWORD DSBPN_OFFSETSTOP = 0xFFFFFFFF;

// Ranges: volume and pan in hundredths of a decibel, frequency in samples per second.
constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_CENTER = 0;
constexpr LONG DSBPAN_RIGHT = 10000;
// Makes SetFrequency go back to the rate of the buffer's own format. It lies below
// DSBFREQUENCY_MIN, so it cannot collide with a real rate.
constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 200000;
// The smallest buffer equals one 16-bit stereo frame, the largest frame that dsValidPcmFormat lets
// through.
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

// When a 3D setting takes effect.
constexpr DWORD DS3D_IMMEDIATE = 0;
// Deferred values of a 3D buffer are kept apart from the active ones until they are committed; its
// getters go on returning the active ones.
constexpr DWORD DS3D_DEFERRED = 1;

// 3D processing modes.
constexpr DWORD DS3DMODE_NORMAL = 0;
constexpr DWORD DS3DMODE_HEADRELATIVE = 1;
// Takes distance out of a buffer's gain, leaving its volume alone. It is also the largest mode
// that validation accepts.
constexpr DWORD DS3DMODE_DISABLE = 2;

constexpr float DS3D_DEFAULTMINDISTANCE = 1.0f;
constexpr float DS3D_DEFAULTMAXDISTANCE = 1000000000.0f;
constexpr float DS3D_MINDISTANCEFACTOR = 1.0e-20f;
constexpr float DS3D_DEFAULTDISTANCEFACTOR = 1.0f;
constexpr float DS3D_MINROLLOFFFACTOR = 0.0f;
constexpr float DS3D_MAXROLLOFFFACTOR = 10.0f;
constexpr float DS3D_DEFAULTROLLOFFFACTOR = 1.0f;
constexpr float DS3D_MINDOPPLERFACTOR = 0.0f;
constexpr float DS3D_MAXDOPPLERFACTOR = 10.0f;
constexpr float DS3D_DEFAULTDOPPLERFACTOR = 1.0f;
// Both cone angles start as a full circle, so direction makes no difference until they are
// narrowed.
constexpr DWORD DS3D_DEFAULTCONEANGLE = 360;
constexpr LONG DS3D_DEFAULTCONEOUTSIDEVOLUME = 0;

// Speaker configurations.
constexpr DWORD DSSPEAKER_HEADPHONE = 1;
constexpr DWORD DSSPEAKER_MONO = 2;
constexpr DWORD DSSPEAKER_QUAD = 3;
constexpr DWORD DSSPEAKER_STEREO = 4;
constexpr DWORD DSSPEAKER_SURROUND = 5;
// Upper end of the range that SetSpeakerConfig allows for the low byte of a configuration.
constexpr DWORD DSSPEAKER_5POINT1 = 6;

// Result codes.
constexpr HRESULT DS_OK = S_OK;
constexpr HRESULT DSERR_GENERIC = E_FAIL;
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DSERR_NOINTERFACE = E_NOINTERFACE;
constexpr HRESULT DSERR_UNSUPPORTED = E_NOTIMPL;
// From here on the codes have the top bit set, the failure mark of an HRESULT, so FAILED
// recognises them. Play returns this one when no voice is free and none could be taken.
constexpr HRESULT DSERR_ALLOCATED = static_cast<HRESULT>(0x88780001);
constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x88780002);
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780003);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = static_cast<HRESULT>(0x88780004);
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780005);
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780006);
constexpr HRESULT DSERR_NOAGGREGATION = static_cast<HRESULT>(0x88780007);
constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780008);

// The symbolic name of a DirectSound result code, "Unknown" for others.
const char* dsoundErrorName(HRESULT result);

// A primary buffer needs dwBufferBytes 0 and a null lpwfxFormat, while a secondary buffer needs
// both filled in.
struct DSBUFFERDESC {
    // The caller must set this before CreateSoundBuffer, which refuses a size it does not know.
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    // Copied when a secondary buffer is created, so it need not outlive the call.
    WAVEFORMATEX* lpwfxFormat;
    GUID guid3DAlgorithm;
};

// The caller sets dwSize before GetCaps; the last two fields come back as 0.
struct DSBCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwUnlockTransferRate;
    DWORD dwPlayCpuOverhead;
};

struct DSBPOSITIONNOTIFY {
    // A byte offset below the buffer size, or DSBPN_OFFSETSTOP.
    DWORD dwOffset;
    // Must not be null, and the event must stay open for as long as it is registered.
    HANDLE hEventNotify;
};

// Checked as a whole whenever a part changes: coordinates must be finite, angles at most 360 and
// both distances above 0.
struct DS3DBUFFER {
    DWORD dwSize;
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
    // In degrees, and never larger than dwOutsideConeAngle in a valid set.
    DWORD dwInsideConeAngle;
    DWORD dwOutsideConeAngle;
    D3DVECTOR vConeOrientation;
    LONG lConeOutsideVolume;
    float flMinDistance;
    float flMaxDistance;
    DWORD dwMode;
};

struct DS3DLISTENER {
    DWORD dwSize;
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
    D3DVECTOR vOrientFront;
    D3DVECTOR vOrientTop;
    float flDistanceFactor;
    // The exponent of the distance law: past the minimum distance, doubling the distance halves
    // the gain with 1, quarters it with 2 and leaves it unchanged with 0.
    float flRolloffFactor;
    float flDopplerFactor;
};

// Interface identifiers, and the one 3D algorithm (all zero: the default).
constexpr GUID IID_IDirectSound = {
    0x7f1e0001, 0x5d1a, 0x4c2b, {0x9a, 0x10, 0x44, 0x53, 0x4e, 0x44, 0x00, 0x01}};
constexpr GUID IID_IDirectSound8 = {
    0x7f1e0002, 0x5d1a, 0x4c2b, {0x9a, 0x10, 0x44, 0x53, 0x4e, 0x44, 0x00, 0x02}};
constexpr GUID IID_IDirectSoundBuffer = {
    0x7f1e0003, 0x5d1a, 0x4c2b, {0x9a, 0x10, 0x44, 0x53, 0x4e, 0x44, 0x00, 0x03}};
// A value of its own although IDirectSoundBuffer8 is an alias; the secondary buffer answers both
// identifiers with the same pointer.
constexpr GUID IID_IDirectSoundBuffer8 = {
    0x7f1e0004, 0x5d1a, 0x4c2b, {0x9a, 0x10, 0x44, 0x53, 0x4e, 0x44, 0x00, 0x04}};
constexpr GUID IID_IDirectSound3DBuffer = {
    0x7f1e0005, 0x5d1a, 0x4c2b, {0x9a, 0x10, 0x44, 0x53, 0x4e, 0x44, 0x00, 0x05}};
constexpr GUID IID_IDirectSound3DListener = {
    0x7f1e0006, 0x5d1a, 0x4c2b, {0x9a, 0x10, 0x44, 0x53, 0x4e, 0x44, 0x00, 0x06}};
constexpr GUID IID_IDirectSoundNotify = {
    0x7f1e0007, 0x5d1a, 0x4c2b, {0x9a, 0x10, 0x44, 0x53, 0x4e, 0x44, 0x00, 0x07}};
constexpr GUID IID_IUnknown = {0x7f1e0008, 0x5d1a, 0x4c2b, {0x9a, 0x10, 0x44, 0x53, 0x4e, 0x44, 0x00, 0x08}};
constexpr GUID DS3DALG_DEFAULT = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

class IDirectSoundBuffer : public IUnknown {
public:
    virtual HRESULT GetCaps(DSBCAPS* caps) = 0;
    virtual HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) = 0;
    virtual HRESULT GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) = 0;
    virtual HRESULT GetVolume(LONG* volume) = 0;
    virtual HRESULT GetPan(LONG* pan) = 0;
    virtual HRESULT GetFrequency(DWORD* frequency) = 0;
    virtual HRESULT GetStatus(DWORD* status) = 0;
    // A range that runs past the end wraps and comes back in two parts: in a 1000-byte buffer,
    // offset 900 with 300 bytes gives 100 bytes at 900 and 200 at the start.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2,
                         DWORD* bytes2, DWORD flags) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT SetCurrentPosition(DWORD position) = 0;
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT SetPan(LONG pan) = 0;
    virtual HRESULT SetFrequency(DWORD frequency) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) = 0;
    virtual HRESULT Restore() = 0;

protected:
    ~IDirectSoundBuffer() = default;
};

class IDirectSound3DBuffer : public IUnknown {
public:
    virtual HRESULT GetAllParameters(DS3DBUFFER* parameters) = 0;
    virtual HRESULT GetConeAngles(DWORD* inside, DWORD* outside) = 0;
    virtual HRESULT GetConeOrientation(D3DVECTOR* orientation) = 0;
    virtual HRESULT GetConeOutsideVolume(LONG* volume) = 0;
    virtual HRESULT GetMaxDistance(float* distance) = 0;
    virtual HRESULT GetMinDistance(float* distance) = 0;
    virtual HRESULT GetMode(DWORD* mode) = 0;
    virtual HRESULT GetPosition(D3DVECTOR* position) = 0;
    virtual HRESULT GetVelocity(D3DVECTOR* velocity) = 0;
    virtual HRESULT SetAllParameters(const DS3DBUFFER* parameters, DWORD apply) = 0;
    virtual HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply) = 0;
    virtual HRESULT SetConeOrientation(float x, float y, float z, DWORD apply) = 0;
    virtual HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) = 0;
    virtual HRESULT SetMaxDistance(float distance, DWORD apply) = 0;
    virtual HRESULT SetMinDistance(float distance, DWORD apply) = 0;
    virtual HRESULT SetMode(DWORD mode, DWORD apply) = 0;
    virtual HRESULT SetPosition(float x, float y, float z, DWORD apply) = 0;
    virtual HRESULT SetVelocity(float x, float y, float z, DWORD apply) = 0;

protected:
    ~IDirectSound3DBuffer() = default;
};

class IDirectSound3DListener : public IUnknown {
public:
    virtual HRESULT GetAllParameters(DS3DLISTENER* parameters) = 0;
    virtual HRESULT GetDistanceFactor(float* factor) = 0;
    virtual HRESULT GetDopplerFactor(float* factor) = 0;
    virtual HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top) = 0;
    virtual HRESULT GetPosition(D3DVECTOR* position) = 0;
    virtual HRESULT GetRolloffFactor(float* factor) = 0;
    virtual HRESULT GetVelocity(D3DVECTOR* velocity) = 0;
    virtual HRESULT SetAllParameters(const DS3DLISTENER* parameters, DWORD apply) = 0;
    virtual HRESULT SetDistanceFactor(float factor, DWORD apply) = 0;
    virtual HRESULT SetDopplerFactor(float factor, DWORD apply) = 0;
    virtual HRESULT SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY,
                                   float topZ, DWORD apply) = 0;
    virtual HRESULT SetPosition(float x, float y, float z, DWORD apply) = 0;
    virtual HRESULT SetRolloffFactor(float factor, DWORD apply) = 0;
    virtual HRESULT SetVelocity(float x, float y, float z, DWORD apply) = 0;
    virtual HRESULT CommitDeferredSettings() = 0;

protected:
    ~IDirectSound3DListener() = default;
};

class IDirectSoundNotify : public IUnknown {
public:
    // Replaces the whole earlier list, so a count of 0 clears it. A buffer that is playing refuses
    // the call.
    virtual HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) = 0;

protected:
    ~IDirectSoundNotify() = default;
};

class IDirectSound : public IUnknown {
public:
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                      IUnknown* outer) = 0;
    // The duplicate shares the sample memory of the original, so data written through one is there
    // for both.
    virtual HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
    virtual HRESULT Compact() = 0;
    virtual HRESULT GetSpeakerConfig(DWORD* config) = 0;
    virtual HRESULT SetSpeakerConfig(DWORD config) = 0;

protected:
    ~IDirectSound() = default;
};

using IDirectSound8 = IDirectSound;
using IDirectSoundBuffer8 = IDirectSoundBuffer;
using IDirectSound3DBuffer8 = IDirectSound3DBuffer;
using IDirectSound3DListener8 = IDirectSound3DListener;
using IDirectSoundNotify8 = IDirectSoundNotify;
using LPDIRECTSOUND = IDirectSound*;
using LPDIRECTSOUND8 = IDirectSound*;
using LPDIRECTSOUNDBUFFER = IDirectSoundBuffer*;
using LPDIRECTSOUND3DBUFFER = IDirectSound3DBuffer*;
using LPDIRECTSOUND3DLISTENER = IDirectSound3DListener*;
using LPDIRECTSOUNDNOTIFY = IDirectSoundNotify*;

// Creates the device object on the default output (device must be null: only the default exists).
HRESULT DirectSoundCreate(const GUID* device, IDirectSound** directSound, IUnknown* outer);
HRESULT DirectSoundCreate8(const GUID* device, IDirectSound8** directSound, IUnknown* outer);
