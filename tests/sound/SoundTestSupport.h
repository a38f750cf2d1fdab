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

struct FakeAudioState;

// The test stand-in of the run-time audio library (the module at libraryPath) copied into the
// directory's "profiles/ext" and loaded first, so that its state can be read and set before the client
// binds the same module; it stays loaded while the object lives.
class FakeAudioInstall {
public:
    FakeAudioInstall(const SoundScratchDir& dir, const char* libraryPath);
    ~FakeAudioInstall();
    FakeAudioInstall(const FakeAudioInstall&) = delete;
    FakeAudioInstall& operator=(const FakeAudioInstall&) = delete;
    // Null when the copy or the load failed.
    FakeAudioState* state() const { return m_pState; }

private:
    void* m_pModule = nullptr;
    FakeAudioState* m_pState = nullptr;
};

// The client's music tracks in the order they are registered, battle first: the stand-in's stream
// handles 1 to 6 when all of them open.
extern const char* const kFakeBattleTracks[3];
extern const char* const kFakeAmbientTracks[3];
// "music.dat" in the directory with those six tracks, each entry holding its own name.
bool writeFakeMusicArchive(const SoundScratchDir& dir);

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
