/*
 * Lets a test pull the mixed output as interleaved stereo floats and judge it by numbers. The
 * usual path is to create a LoopbackDevice, play a buffer from toneBuffer, call render and pass
 * the result to levels. The helpers report failures with EXPECT, which lets the test run on, so
 * callers check returned pointers themselves. Returned buffers and interfaces belong to the
 * caller, who releases them, while the device releases its own interface when destroyed.
 */
#pragma once
// A loopback DirectSound device for tests, buffers filled with generated tones, and level meters.

#include "platform/dsound/DSound.h"
#include "platform/dsound/DSoundOptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace dstest {

// Rate of both the device output and the tones, so a tone played at its own rate needs no
// resampling.
constexpr DWORD kRate = 22050;

inline WAVEFORMATEX pcmFormat(WORD channels, DWORD rate, WORD bits) {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    // Must be set before the byte rate, which is derived from it: 16-bit mono gives 2 bytes per
    // frame and 44100 bytes per second.
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

struct Levels {
    double left = 0.0;
    double right = 0.0;
};

// Root mean square of each channel of interleaved stereo floats.
inline Levels levels(const std::vector<float>& stereo) {
    Levels l;
    size_t frames = stereo.size() / 2;
    for (size_t i = 0; i < frames; ++i) {
        l.left += double(stereo[2 * i]) * stereo[2 * i];
        l.right += double(stereo[2 * i + 1]) * stereo[2 * i + 1];
    }
    // The fields hold sums of squares until here. Empty input skips the division and reports 0.
    if (frames > 0) {
        l.left = std::sqrt(l.left / frames);
        l.right = std::sqrt(l.right / frames);
    }
    return l;
}

class LoopbackDevice {
public:
    explicit LoopbackDevice(DWORD maxVoices = 32) {
        DSoundDeviceOptions options;
        options.loopback = true;
        options.loopbackRate = kRate;
        options.maxVoices = maxVoices;
        // Fatal gtest assertions cannot be used in a constructor, hence EXPECT and the null check.
        EXPECT_EQ(DirectSoundCreateWithOptions(options, &m_ds), DS_OK);
        if (m_ds) {
            EXPECT_EQ(m_ds->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
        }
    }
    ~LoopbackDevice() {
        if (m_ds) {
            m_ds->Release();
        }
    }
    // A copy would release the same interface a second time.
    LoopbackDevice(const LoopbackDevice&) = delete;
    LoopbackDevice& operator=(const LoopbackDevice&) = delete;

    IDirectSound8* ds() const { return m_ds; }

    std::vector<float> render(DWORD frames) {
        std::vector<float> out(size_t(frames) * 2, 0.0f);
        EXPECT_TRUE(DirectSoundRenderLoopback(m_ds, out.data(), frames));
        return out;
    }

    // A 16-bit buffer of `frames` frames holding a 441 Hz tone at half scale.
    IDirectSoundBuffer* toneBuffer(DWORD flags, DWORD frames, WORD channels = 1) {
        WAVEFORMATEX format = pcmFormat(channels, kRate, 16);
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = flags;
        desc.dwBufferBytes = frames * format.nBlockAlign;
        desc.lpwfxFormat = &format;
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(m_ds->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        if (!buffer) {
            return nullptr;
        }
        void* p1 = nullptr;
        DWORD n1 = 0;
        // The lock starts at 0 and spans the whole buffer, so it cannot wrap and no second region
        // is requested.
        EXPECT_EQ(buffer->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        auto* bytes = static_cast<BYTE*>(p1);
        for (DWORD i = 0; i < frames; ++i) {
            // One period is 22050 / 441 = 50 frames, so a buffer whose length is a multiple of 50
            // loops without a click.
            auto sample = static_cast<int16_t>(16000.0 * std::sin(2.0 * M_PI * 441.0 * i / kRate));
            for (WORD c = 0; c < channels; ++c) {
                // Samples are interleaved by frame, low byte first, with the same tone in each
                // channel.
                BYTE* at = bytes + (size_t(i) * channels + c) * 2;
                at[0] = static_cast<BYTE>(sample & 0xFF);
                at[1] = static_cast<BYTE>((sample >> 8) & 0xFF);
            }
        }
        EXPECT_EQ(buffer->Unlock(p1, n1, nullptr, 0), DS_OK);
        return buffer;
    }

private:
    IDirectSound8* m_ds = nullptr;
};

// The result carries its own reference, to be released apart from the object's.
template <typename Interface> Interface* query(IUnknown* object, REFIID iid) {
    void* result = nullptr;
    EXPECT_EQ(object->QueryInterface(iid, &result), DS_OK);
    return static_cast<Interface*>(result);
}

inline DWORD status(IDirectSoundBuffer* buffer) {
    DWORD s = 0;
    EXPECT_EQ(buffer->GetStatus(&s), DS_OK);
    return s;
}

inline DWORD playCursor(IDirectSoundBuffer* buffer) {
    DWORD play = 0;
    DWORD write = 0;
    EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    return play;
}

} // namespace dstest
