#pragma once
// Ways to open the DirectSound stand-in that the game never asks for: a loopback device that renders
// only when told (deterministic, for tests that check what came out) and a voice limit.

#include "platform/dsound/DSound.h"

struct DSoundDeviceOptions {
    // Render on demand through DirectSoundRenderLoopback instead of a real output.
    bool loopback = false;
    DWORD loopbackRate = 44100;
    // Buffers that can play at once; a further Play needs a free voice or steals one (DSBPLAY_TERMINATEBY_*).
    DWORD maxVoices = 128;
};

HRESULT DirectSoundCreateWithOptions(const DSoundDeviceOptions& options, IDirectSound8** directSound);

// Starts opening the sound output for a later DirectSoundCreateWithOptions with the same options (or
// DirectSoundCreate with the default ones) on a thread of its own, so that the opening overlaps the
// caller's other work. A device that is never created closes at exit.
void DirectSoundPrepare(const DSoundDeviceOptions& options);

// Renders frames of interleaved stereo floats from a loopback device, advancing every playing buffer and
// signalling its notifications on the way. False for a device that is not a loopback device.
bool DirectSoundRenderLoopback(IDirectSound8* directSound, float* stereoOut, DWORD frames);
