#include "tools/demogen/DemoSounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

namespace {

void putU16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void putU32(std::vector<uint8_t>& out, uint32_t value) {
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

void putTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + std::strlen(tag));
}

// A RIFF/WAVE file of 16-bit mono PCM from the samples.
std::vector<uint8_t> encodeWave(const std::vector<int16_t>& samples, int sampleRate) {
    constexpr uint32_t kBytesPerSample = 2;
    constexpr uint32_t kPcm = 1;
    const auto dataSize = static_cast<uint32_t>(samples.size()) * kBytesPerSample;
    std::vector<uint8_t> out;
    out.reserve(44 + dataSize);
    putTag(out, "RIFF");
    putU32(out, 36 + dataSize);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putU32(out, 16);
    putU16(out, kPcm);
    putU16(out, 1); // mono
    putU32(out, static_cast<uint32_t>(sampleRate));
    putU32(out, static_cast<uint32_t>(sampleRate) * kBytesPerSample);
    putU16(out, kBytesPerSample);
    putU16(out, 16);
    putTag(out, "data");
    putU32(out, dataSize);
    for (int16_t sample : samples) {
        putU16(out, static_cast<uint16_t>(sample));
    }
    return out;
}

} // namespace

std::vector<uint8_t> makeToneWave(double frequency, int milliseconds, int sampleRate) {
    const auto count = static_cast<uint32_t>(static_cast<int64_t>(sampleRate) * milliseconds / 1000);
    std::vector<int16_t> samples(count);
    const double fadeSamples = sampleRate / 100.0;
    for (uint32_t i = 0; i < count; ++i) {
        const double fade = std::min({1.0, i / fadeSamples, (count - 1 - i) / fadeSamples});
        const double value = 12000.0 * fade * std::sin(2.0 * std::numbers::pi * frequency * i / sampleRate);
        samples[i] = static_cast<int16_t>(std::lround(value));
    }
    return encodeWave(samples, sampleRate);
}

std::vector<uint8_t> makeCrackleWave(int milliseconds, int sampleRate) {
    const auto count = static_cast<uint32_t>(static_cast<int64_t>(sampleRate) * milliseconds / 1000);
    std::vector<int16_t> samples(count);
    std::minstd_rand noise(1234);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    double pop = 0.0;
    for (uint32_t i = 0; i < count; ++i) {
        // About thirty pops a second, each dying away within a few milliseconds.
        if (noise() % static_cast<uint32_t>(sampleRate / 30) == 0) {
            pop = 1.0;
        }
        pop *= 0.995;
        samples[i] = static_cast<int16_t>(std::lround((1500.0 + 14000.0 * pop) * unit(noise)));
    }
    return encodeWave(samples, sampleRate);
}
