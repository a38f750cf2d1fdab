// A test stand-in for the run-time audio library: records the client's calls, plays nothing.

#include "tests/sound/FakeAudioLibrary.h"

#include "platform/music/Bass.h"

#include <cstdio>
#include <cstring>

namespace {

// Shared by all the functions below and never reset by them, not even by BASS_Free. Tests can
// therefore still read the counters after a shutdown, and counts add up over several
// initialisations.
FakeAudioState g_state;

// A handle is the slot index plus one, which keeps 0 free for "failed": slot 0 has handle 1, slot
// 31 has handle 32. Zero, larger values and closed slots set the error code and give null.
FakeAudioStream* stream(uint32_t handle) {
    if (handle == 0 || handle > 32 || !g_state.streams[handle - 1].open) {
        g_state.lastError = 5;
        return nullptr;
    }
    return &g_state.streams[handle - 1];
}

} // namespace

extern "C" {

FakeAudioState* fakeAudioState() {
    return &g_state;
}

uint32_t BASS_GetVersion() {
    return g_state.version;
}

int BASS_ErrorGetCode() {
    return g_state.lastError;
}

BOOL BASS_PrepareInit(int device, DWORD frequency) {
    ++g_state.prepares;
    g_state.preparedDevice = device;
    g_state.preparedFrequency = frequency;
    return 1;
}

BOOL BASS_Init(int device, DWORD frequency, DWORD, HWND) {
    // Worked out afresh at each call. The preparation count is never cleared, so one matching
    // preparation also counts for later calls.
    g_state.initTookPrepared =
        g_state.prepares > 0 && device == g_state.preparedDevice && frequency == g_state.preparedFrequency;
    g_state.initialised = g_state.initResult;
    return g_state.initResult ? 1 : 0;
}

BOOL BASS_Free() {
    g_state.initialised = false;
    return 1;
}

int BASS_Start() {
    return g_state.startResult ? 1 : 0;
}

uint32_t BASS_StreamCreateFile(int memory, const void* file, uint32_t, uint32_t length, uint32_t) {
    if (!memory) {
        // Opened only to find out whether the file is there; its contents are not looked at.
        FILE* f = std::fopen(static_cast<const char*>(file), "rb");
        if (!f) {
            g_state.lastError = 2;
            return 0;
        }
        std::fclose(f);
    }
    for (uint32_t i = 0; i < 32; ++i) {
        FakeAudioStream& s = g_state.streams[i];
        if (!s.open) {
            // Clears what the previous user of the slot left. Freeing only drops the open flag, so
            // a closed stream's counters stay readable until the slot is taken again.
            s = FakeAudioStream{};
            s.open = true;
            s.memory = memory != 0;
            if (!memory) {
                std::snprintf(s.path, sizeof s.path, "%s", static_cast<const char*>(file));
            }
            s.bytes = memory ? length : g_state.streamBytes;
            return i + 1;
        }
    }
    g_state.lastError = 1;
    return 0;
}

BOOL BASS_StreamFree(uint32_t handle) {
    FakeAudioStream* s = stream(handle);
    if (!s) {
        return 0;
    }
    s->open = false;
    return 1;
}

uint32_t BASS_StreamGetLength(uint32_t handle) {
    // The same for each open stream, whatever its data size, so even a few bytes from an archive
    // make a one minute track.
    return stream(handle) ? g_state.streamBytes : 0;
}

int BASS_StreamPlay(uint32_t handle, int flush, uint32_t) {
    FakeAudioStream* s = stream(handle);
    if (!s) {
        return 0;
    }
    s->playing = true;
    (flush ? s->starts : s->resumes)++;
    return 1;
}

float BASS_ChannelBytes2Seconds(uint32_t, uint32_t bytes) {
    // 44100 frames of two 16-bit channels make 44100 * 4 = 176400 bytes a second.
    return static_cast<float>(bytes) / 176400.0f;
}

int BASS_ChannelSetAttributes(uint32_t handle, int, int volume, int) {
    FakeAudioStream* s = stream(handle);
    if (!s) {
        return 0;
    }
    s->volume = volume;
    return 1;
}

int BASS_SetVolume(uint32_t volume) {
    g_state.outputVolume = static_cast<int>(volume);
    ++g_state.volumeSteps;
    return 1;
}

int BASS_GetVolume() {
    return g_state.outputVolume;
}

int BASS_ChannelPause(uint32_t handle) {
    FakeAudioStream* s = stream(handle);
    if (!s) {
        return 0;
    }
    s->playing = false;
    return 1;
}
}
