/*
 * Builds PCM WAV images in memory and gives the sound tests objects that set up an environment in
 * their constructor and undo it in their destructor. A wave is assembled bottom up: makeSamples
 * feeds dataChunk, and makeRiff joins the chunks into one image that SoundScratchDir can write to
 * disk. LoopbackSound and CapturedLog work on process-wide state (g_SoundManager, the listener
 * globals, the debug log path), so two of the same kind must not be alive at once.
 */
#include "tests/sound/SoundTestSupport.h"

#include "engine/ArchiveFile.h"
#include "engine/Log.h"
#include "platform/dsound/DSoundOptions.h"
#include "sound/DirectSound3DManager.h"
#include "tests/sound/FakeAudioLibrary.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Low byte first, as RIFF needs, whatever the host's byte order; bits above the 16th are dropped.
// 22050 (0x5622) goes out as 22 56.
void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The tag must have at least four characters, which is why "fmt " carries its trailing space.
void putTag(std::vector<uint8_t>& out, const std::string& tag) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(tag[i]));
    }
}

} // namespace

// Each channel of a frame gets the same value, so the result holds frames * channels * bits / 8
// bytes: 4410 for the default parameters.
std::vector<uint8_t> makeSamples(const WaveParams& params) {
    std::vector<uint8_t> out;
    for (uint32_t f = 0; f < params.frames; ++f) {
        double v = params.amplitude * std::sin(2.0 * 3.14159265358979 * 440.0 * f / params.rate);
        for (int c = 0; c < params.channels; ++c) {
            if (params.bits == 8) {
                // 8-bit PCM is unsigned with silence at 128; amplitude 0.5 stays within 64 to 192.
                out.push_back(static_cast<uint8_t>(128 + std::lround(v * 127)));
            } else {
                put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))));
            }
        }
    }
    return out;
}

WaveChunk formatChunk(const WaveParams& params) {
    std::vector<uint8_t> b;
    // Bytes per frame: 2 channels of 16 bits give 4. The byte rate below is derived from it.
    uint16_t align = static_cast<uint16_t>(params.channels * params.bits / 8);
    put16(b, params.formatTag);
    put16(b, params.channels);
    put32(b, params.rate);
    put32(b, params.rate * align);
    put16(b, align);
    put16(b, params.bits);
    return WaveChunk{"fmt ", b, static_cast<uint32_t>(b.size())};
}

WaveChunk dataChunk(const WaveParams& params) {
    std::vector<uint8_t> samples = makeSamples(params);
    return WaveChunk{"data", samples, static_cast<uint32_t>(samples.size())};
}

std::vector<uint8_t> makeRiff(const std::vector<WaveChunk>& chunks) {
    std::vector<uint8_t> body;
    putTag(body, "WAVE");
    for (const WaveChunk& c : chunks) {
        putTag(body, c.tag);
        // The size goes out as the chunk states it, not as counted, so a test can make a chunk
        // that lies about its length.
        put32(body, c.sizeField);
        body.insert(body.end(), c.bytes.begin(), c.bytes.end());
    }
    std::vector<uint8_t> out;
    putTag(out, "RIFF");
    // This size is counted from the real bytes and includes the "WAVE" tag: 4 + (8 + 16) + (8 +
    // 4410) = 4446 for the default wave.
    put32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> makeWave(const WaveParams& params) {
    return makeRiff({formatChunk(params), dataChunk(params)});
}

SoundScratchDir::SoundScratchDir(const char* name) {
    std::filesystem::path p = std::filesystem::current_path() / name;
    // Clears what an aborted earlier run may have left under the same name.
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    m_path = p.string() + "/";
}

SoundScratchDir::~SoundScratchDir() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void SoundScratchDir::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::filesystem::path p = file(name);
    // The name may contain subdirectories; they are made here.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

FakeAudioInstall::FakeAudioInstall(const SoundScratchDir& dir, const char* libraryPath) {
    const std::filesystem::path target = dir.file("profiles/ext/libbass.so");
    std::error_code failed;
    std::filesystem::create_directories(target.parent_path(), failed);
    if (failed || !std::filesystem::copy_file(libraryPath, target, failed)) {
        return;
    }
    m_pModule = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
    auto stateOf =
        m_pModule ? reinterpret_cast<FakeAudioState* (*)()>(dlsym(m_pModule, "fakeAudioState")) : nullptr;
    // A module without the fakeAudioState symbol leaves the state null, yet stays loaded until the
    // destructor closes it.
    m_pState = stateOf ? stateOf() : nullptr;
}

FakeAudioInstall::~FakeAudioInstall() {
    if (m_pModule) {
        dlclose(m_pModule);
    }
}

const char* const kFakeBattleTracks[3] = {"Velkari_battle_1.mp3", "Velkari_battle_2.mp3",
                                          "Velkari_battle_3.mp3"};
const char* const kFakeAmbientTracks[3] = {"Velkari_music_1.mp3", "Velkari_music_2.mp3",
                                           "Velkari_music_3.mp3"};

bool writeFakeMusicArchive(const SoundScratchDir& dir) {
    CArchiveFile writer;
    if (!writer.Create(dir.file("music.dat").c_str(), 0)) {
        return false;
    }
    for (const char* const* list : {kFakeBattleTracks, kFakeAmbientTracks}) {
        for (int i = 0; i < 3; ++i) {
            writer.Append(list[i], list[i], static_cast<uint32_t>(std::strlen(list[i])));
        }
    }
    return writer.Finish();
}

CapturedLog::CapturedLog() : m_path((std::filesystem::current_path() / "captured_sound.log").string()) {
    // Removes an older log first, so that text() holds only lines written during this object's
    // life.
    std::filesystem::remove(m_path);
    setDebugLogPath(m_path.c_str());
}

CapturedLog::~CapturedLog() {
    setDebugLogPath("");
    std::error_code ignored;
    std::filesystem::remove(m_path, ignored);
}

std::string CapturedLog::text() const {
    std::ifstream in(m_path, std::ios::binary);
    std::stringstream s;
    // A log file that does not exist yet gives an empty string, so contains() is then false for a
    // real line.
    s << in.rdbuf();
    return s.str();
}

LoopbackSound::LoopbackSound(bool sound3D) {
    // Set before the manager starts, so values left by an earlier test do not reach this one.
    g_b3DSound = sound3D;
    g_vListenerPosition = D3DVECTOR{0.0f, 0.0f, 0.0f};
    g_iSoundTimerTicks = 0;
    DSoundDeviceOptions options;
    options.loopback = true;
    options.loopbackRate = 22050;
    if (FAILED(DirectSoundCreateWithOptions(options, &m_device))) {
        return;
    }
    // This reference belongs to m_device and pairs with the Release in the destructor; render()
    // relies on it.
    m_device->AddRef();
    m_ok = g_SoundManager.initWithDevice(m_device, nullptr, DSSCL_PRIORITY, 2, 22050, 16);
}

LoopbackSound::~LoopbackSound() {
    // The manager goes before the device reference is given up, since it works on that device.
    g_SoundManager.destroy();
    if (m_device) {
        m_device->Release();
    }
    g_b3DSound = true;
}

float LoopbackSound::render(uint32_t frames) {
    // Two floats per frame for the stereo output, zeroed at first: 4410 frames (0.2 s) take 8820
    // floats.
    std::vector<float> out(frames * 2);
    DirectSoundRenderLoopback(m_device, out.data(), frames);
    float peak = 0.0f;
    for (float v : out) {
        peak = std::fmax(peak, std::fabs(v));
    }
    return peak;
}
