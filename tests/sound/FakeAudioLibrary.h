#pragma once
// The state of the test stand-in for the run-time audio library: what the client asked of it.

#include <cstdint>

struct FakeAudioStream {
    bool open = false;
    bool memory = false;
    char path[512] = {};
    uint32_t bytes = 0;
    int volume = -1;
    bool playing = false;
    int starts = 0;  // plays with flush set (from the beginning)
    int resumes = 0; // plays without flush
};

struct FakeAudioState {
    uint32_t version = 0x00030001;
    bool initResult = true;
    bool startResult = true;
    bool initialised = false;
    // BASS_PrepareInit calls with their output, and whether BASS_Init came after one with its output.
    int prepares = 0;
    int preparedDevice = 0;
    uint32_t preparedFrequency = 0;
    bool initTookPrepared = false;
    int outputVolume = 100;
    int volumeSteps = 0;
    int lastError = 0;
    uint32_t streamBytes = 176400u * 60u; // one minute at 44,100 Hz, 16-bit stereo
    FakeAudioStream streams[32];
};

extern "C" FakeAudioState* fakeAudioState();
