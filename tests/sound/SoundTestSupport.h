#pragma once
// Shared by the sound tests: WAV files made by our own writer, a scratch directory, the sound manager
// on a loopback device, and the debug log captured into a file.

#include "platform/dsound/DSound.h"

#include <cstdint>
#include <string>
#include <vector>

struct WaveChunk {
    std::string tag;
    std::vector<uint8_t> bytes;
    uint32_t sizeField; // as written; normally bytes.size()
};

struct WaveParams {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    uint32_t frames = 2205;
    double amplitude = 0.5; // of a 440 Hz sine
};

std::vector<uint8_t> makeSamples(const WaveParams& params);
WaveChunk formatChunk(const WaveParams& params);
WaveChunk dataChunk(const WaveParams& params);
// "RIFF" size "WAVE" and the chunks in the given order.
std::vector<uint8_t> makeRiff(const std::vector<WaveChunk>& chunks);
std::vector<uint8_t> makeWave(const WaveParams& params);

// A fresh directory under the test's working directory, removed with the object.
class SoundScratchDir {
public:
    explicit SoundScratchDir(const char* name);
    ~SoundScratchDir();
    const std::string& path() const { return m_path; } // ends with '/'
    std::string file(const std::string& name) const { return m_path + name; }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const;

private:
    std::string m_path;
};

// The debug log goes to a file while the object lives; text() reads what was written so far.
class CapturedLog {
public:
    CapturedLog();
    ~CapturedLog();
    std::string text() const;
    bool contains(const std::string& line) const { return text().find(line) != std::string::npos; }

private:
    std::string m_path;
};

// g_SoundManager on a loopback device (3D sound as given); destroys it at the end.
class LoopbackSound {
public:
    explicit LoopbackSound(bool sound3D = true);
    ~LoopbackSound();
    bool ok() const { return m_ok; }
    // Renders frames through the device (advancing playback, signalling notifications); the peak.
    float render(uint32_t frames);
    IDirectSound* device() const { return m_device; }

private:
    IDirectSound* m_device = nullptr;
    bool m_ok = false;
};
