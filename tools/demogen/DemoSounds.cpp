/*
 * Synthesises the demo's sounds as complete WAVE files in memory. Each public maker turns a length
 * and sample rate into a sample count, fills 16-bit samples from sines, noise and decaying
 * envelopes, and ends in encodeWave, directly or through shapedWave or makeToneWave. The noise
 * generators are local and start from seeds that do not depend on time, so repeated calls with the
 * same arguments give the same bytes. Peak levels stay well below the 16-bit limit, which the
 * conversions to int16_t rely on.
 */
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

// Writes the text without its terminating zero. Chunk names must be four characters, hence the
// trailing space in "fmt ".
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
    // Counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk and 8 for the
    // data chunk's header, plus the samples.
    putU32(out, 36 + dataSize);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putU32(out, 16);
    putU16(out, kPcm);
    putU16(out, 1); // mono
    putU32(out, static_cast<uint32_t>(sampleRate));
    // Bytes a second, then below it the bytes of one sample frame; both must change if the sound
    // is no longer 16-bit mono.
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
    // Multiplied in 64 bits so that a long sound does not overflow: 44100 x 200 / 1000 gives 8820
    // samples.
    const auto count = static_cast<uint32_t>(static_cast<int64_t>(sampleRate) * milliseconds / 1000);
    std::vector<int16_t> samples(count);
    const double fadeSamples = sampleRate / 100.0;
    for (uint32_t i = 0; i < count; ++i) {
        // Rises over the first 10 ms and falls over the last 10, with both end samples at zero, so
        // the tone starts and stops without a click.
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
        // Applied per sample: the pop halves in about 138 samples, some 3 ms at 44100, so a lower
        // rate stretches it.
        pop *= 0.995;
        samples[i] = static_cast<int16_t>(std::lround((1500.0 + 14000.0 * pop) * unit(noise)));
    }
    return encodeWave(samples, sampleRate);
}

std::vector<uint8_t> makeRainWave(int heaviness, int milliseconds, int sampleRate) {
    const auto count = static_cast<uint32_t>(static_cast<int64_t>(sampleRate) * milliseconds / 1000);
    std::vector<int16_t> samples(count);
    std::minstd_rand noise(static_cast<unsigned>(777 + heaviness));
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    // Light rain: a thin high hiss with drips; heavy rain: a loud, darker roar.
    const double smoothing[3] = {0.15, 0.35, 0.6};
    const double level[3] = {2500.0, 6000.0, 11000.0};
    // Keeps the table index valid for any heaviness; the seed above uses the value as given.
    const int step = std::clamp(heaviness, 0, 2);
    double low = 0.0;
    double drip = 0.0;
    for (uint32_t i = 0; i < count; ++i) {
        // A simple low-pass filter: low moves towards each new noise value by 0.85, 0.65 or 0.4 of
        // the gap. The smaller the share, the darker the sound.
        low += (unit(noise) - low) * (1.0 - smoothing[step]);
        if (noise() % static_cast<uint32_t>(sampleRate / 12) == 0) {
            drip = 1.0;
        }
        drip *= 0.99;
        const double value = level[step] * low + 4000.0 * drip * unit(noise);
        samples[i] = static_cast<int16_t>(std::lround(std::clamp(value, -32000.0, 32000.0)));
    }
    return encodeWave(samples, sampleRate);
}

namespace {

// Samples of a sound: amplitude envelope x (tone at a falling frequency mixed with noise).
struct SoundShape {
    // makeCreatureSoundWave fills these fields by position, so a new order here would need the
    // same order there.
    int milliseconds;
    double startFrequency;
    double endFrequency;
    double noise;     // 0 pure tone, 1 pure noise
    double attack;    // share of the length spent rising
    double roughness; // amplitude wobble at 30 Hz
};

std::vector<uint8_t> shapedWave(const SoundShape& shape, int sampleRate) {
    const auto count = static_cast<uint32_t>(static_cast<int64_t>(sampleRate) * shape.milliseconds / 1000);
    std::vector<int16_t> samples(count);
    std::minstd_rand random(4321);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    double phase = 0.0;
    for (uint32_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / count;
        // Climbs to 1 at the attack point, then falls towards 0. With 260 ms and an attack of 0.6
        // the peak comes at 156 ms.
        const double envelope = t < shape.attack ? t / shape.attack : (1.0 - t) / (1.0 - shape.attack);
        const double frequency = shape.startFrequency + (shape.endFrequency - shape.startFrequency) * t;
        // Adding up the phase keeps the wave continuous while the frequency slides; multiplying
        // the current frequency by the time would bend the pitch further than intended.
        phase += 2.0 * std::numbers::pi * frequency / sampleRate;
        // Moves between 1 and 1 - roughness: a roughness of 0.8 dips to 0.2 of the full level.
        const double wobble =
            1.0 - shape.roughness * (0.5 + 0.5 * std::sin(2.0 * std::numbers::pi * 30.0 * i / sampleRate));
        const double value = (1.0 - shape.noise) * std::sin(phase) + shape.noise * unit(random);
        samples[i] = static_cast<int16_t>(std::lround(14000.0 * envelope * wobble * value));
    }
    return encodeWave(samples, sampleRate);
}

} // namespace

// Names are compared exactly, including case and extension; a name not listed gets a short plain
// tone instead of an error.
std::vector<uint8_t> makeCreatureSoundWave(const std::string& file, int sampleRate) {
    if (file == "step.wav") {
        return shapedWave({120, 110.0, 60.0, 0.5, 0.05, 0.0}, sampleRate);
    }
    if (file == "paw.wav") {
        return shapedWave({80, 160.0, 90.0, 0.6, 0.05, 0.0}, sampleRate);
    }
    if (file == "swing.wav") {
        return shapedWave({260, 900.0, 400.0, 0.9, 0.6, 0.0}, sampleRate);
    }
    if (file == "cry.wav") {
        return shapedWave({600, 700.0, 300.0, 0.1, 0.1, 0.2}, sampleRate);
    }
    if (file == "growl.wav") {
        return shapedWave({800, 95.0, 80.0, 0.35, 0.2, 0.8}, sampleRate);
    }
    if (file == "bite.wav") {
        return shapedWave({150, 1200.0, 500.0, 0.7, 0.02, 0.0}, sampleRate);
    }
    return makeToneWave(440.0, 200, sampleRate);
}
