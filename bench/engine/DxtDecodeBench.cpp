// DXT1 and DXT5 decoding of a 1024 x 1024 image: the engine's block decoders against a plain
// pixel-by-pixel reference decoder written here, on the same random blocks. Ratio = reference time /
// engine time (above 1 is faster).

#include "engine/DdsImage.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace {

// For each format, fills a block buffer with random bytes, times both decoders on it and then
// compares their whole outputs. The reference finds the block of every pixel anew and derives its
// colour, and for DXT5 its alpha, without keeping anything between pixels. The side must stay a
// multiple of 4, since the block counts come from kSide / 4.
constexpr uint32_t kSide = 1024;
constexpr int kRounds = 15;

// Bits are numbered from the lowest bit of the first byte, and a field may cross into the next
// byte: first 6, count 3 takes bits 6 and 7 of byte 0, then bit 0 of byte 1.
uint32_t readBits(const uint8_t* bytes, int first, int count) {
    uint32_t value = 0;
    for (int b = 0; b < count; ++b) {
        const int bit = first + b;
        value |= ((bytes[bit / 8] >> (bit % 8)) & 1u) << b;
    }
    return value;
}

// Splits 5-6-5 colour by plain scaling, without copying high bits into the low ones, so 0xFFFF
// becomes 248, 252, 248 and not 255 throughout.
void expand(uint32_t c, int rgb[3]) {
    rgb[0] = static_cast<int>((c >> 11) * 8);
    rgb[1] = static_cast<int>(((c >> 5) & 63) * 4);
    rgb[2] = static_cast<int>((c & 31) * 8);
}

// One pixel of a colour block, computed from scratch, as bytes red, green, blue, alpha.
void referenceColour(const uint8_t* block, int x, int y, uint8_t out[4]) {
    const uint32_t c0 = block[0] | (block[1] << 8);
    const uint32_t c1 = block[2] | (block[3] << 8);
    int a[3], b[3];
    expand(c0, a);
    expand(c1, b);
    // The indices follow the two colours, two bits a pixel, row by row: x = 1, y = 2 starts at bit
    // 18.
    const uint32_t index = readBits(block + 4, (y * 4 + x) * 2, 2);
    out[3] = 255;
    for (int ch = 0; ch < 3; ++ch) {
        int value = 0;
        if (index == 0) {
            value = a[ch];
        } else if (index == 1) {
            value = b[ch];
        } else if (c0 > c1) {
            // The order of the packed 16-bit colours selects four-colour mode. Division truncates:
            // ends 248 and 0 give 165 for index 2 and 82 for index 3.
            value = index == 2 ? (2 * a[ch] + b[ch]) / 3 : (a[ch] + 2 * b[ch]) / 3;
        } else if (index == 2) {
            value = (a[ch] + b[ch]) / 2;
        } else {
            // Index 3 in three-colour mode is transparent, yet its colour still matters: red 0,
            // green and blue 255 must match the engine's output byte for byte.
            value = ch == 0 ? 0 : 255;
            out[3] = 0;
        }
        out[ch] = static_cast<uint8_t>(value);
    }
}

int referenceAlpha(const uint8_t* block, int x, int y) {
    const int a0 = block[0], a1 = block[1];
    // Sixteen 3-bit indices fill the six bytes after the two end values.
    const uint32_t index = readBits(block + 2, (y * 4 + x) * 3, 3);
    if (index == 0) {
        return a0;
    }
    if (index == 1) {
        return a1;
    }
    if (a0 > a1) {
        // Six steps between the ends: a0 = 70, a1 = 0 and index 3 give (5 * 70 + 2 * 0) / 7 = 50.
        return ((8 - static_cast<int>(index)) * a0 + (static_cast<int>(index) - 1) * a1) / 7;
    }
    if (index == 6) {
        return 0;
    }
    if (index == 7) {
        return 255;
    }
    // Only indices 2 to 5 arrive here, giving four steps: a0 = 0, a1 = 50 and index 3 give (3 * 0
    // + 2 * 50) / 5 = 20.
    return ((6 - static_cast<int>(index)) * a0 + (static_cast<int>(index) - 1) * a1) / 5;
}

void referenceDecode(const uint8_t* data, bool dxt5, uint8_t* out) {
    const uint32_t blockBytes = dxt5 ? 16 : 8;
    for (uint32_t py = 0; py < kSide; ++py) {
        for (uint32_t px = 0; px < kSide; ++px) {
            // Blocks are stored row by row, 256 to a row: px = 9, py = 5 lies in block 1 * 256 + 2
            // = 258.
            const uint8_t* block = data + ((py / 4) * (kSide / 4) + px / 4) * blockBytes;
            uint8_t* pixel = out + (static_cast<size_t>(py) * kSide + px) * 4;
            referenceColour(dxt5 ? block + 8 : block, static_cast<int>(px % 4), static_cast<int>(py % 4),
                            pixel);
            if (dxt5) {
                // Replaces the alpha that referenceColour wrote, so in DXT5 the three-colour mode
                // affects only the colour bytes.
                pixel[3] = static_cast<uint8_t>(
                    referenceAlpha(block, static_cast<int>(px % 4), static_cast<int>(py % 4)));
            }
        }
    }
}

// Runs the work kRounds times and returns the shortest time; the output of the last run stays in
// the caller's buffer for the comparison.
template <class F> double bestSeconds(F&& run) {
    double best = 1e9;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

} // namespace

int main() {
    // The fixed seed gives the same blocks on every run, so a mismatch can be reproduced.
    std::mt19937 random(1234);
    int failures = 0;
    for (bool dxt5 : {false, true}) {
        std::vector<uint8_t> blocks(static_cast<size_t>(kSide / 4) * (kSide / 4) * (dxt5 ? 16 : 8));
        for (uint8_t& b : blocks) {
            b = static_cast<uint8_t>(random());
        }
        std::vector<uint32_t> ours(static_cast<size_t>(kSide) * kSide);
        std::vector<uint8_t> reference(ours.size() * 4);
        const double oursTime = bestSeconds([&] {
            if (dxt5) {
                decodeDxt5(blocks.data(), kSide / 4, kSide / 4, ours.data(), kSide);
            } else {
                decodeDxt1(blocks.data(), kSide / 4, kSide / 4, ours.data(), kSide);
            }
        });
        const double referenceTime =
            bestSeconds([&] { referenceDecode(blocks.data(), dxt5, reference.data()); });
        // The comparison is exact, so a rounding difference of one in any channel counts as a
        // mismatch.
        if (std::memcmp(ours.data(), reference.data(), reference.size()) != 0) {
            std::printf("MISMATCH between the decoders (%s)\n", dxt5 ? "DXT5" : "DXT1");
            ++failures;
        }
        const char* name = dxt5 ? "dxt5_decode_vs_reference" : "dxt1_decode_vs_reference";
        std::printf("%s: engine %.3f ms, reference %.3f ms\n", dxt5 ? "DXT5" : "DXT1", oursTime * 1e3,
                    referenceTime * 1e3);
        std::printf("RATIO %s %.2f target >= 1.0\n", name, referenceTime / oursTime);
    }
    // The exit status is the number of formats that differed, from 0 to 2; a ratio below its
    // target does not change it.
    return failures;
}
