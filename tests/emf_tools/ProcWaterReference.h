#pragma once
// A plain reference of the procedural water for the tests: the wave tables and one update written
// straight from their definitions, over a background and plasma image of the tests' own.

#include <cmath>
#include <cstdint>
#include <vector>

constexpr int kWaterSide = 128;

struct ReferenceTables {
    int32_t displacement[256];
    uint8_t alpha[256];
    uint8_t brightness[256];
};

// (c, s) turn by -0.02454609375 per entry in double precision; each entry is computed in single
// precision, the displacement before the turn, alpha and brightness after it.
inline ReferenceTables referenceTables(float amplitude, float alphaDepth, float brightnessDepth, int size) {
    ReferenceTables tables{};
    double c = 1.0;
    double s = 0.0;
    const double d = 0.02454609375;
    for (int i = 0; i < 256; ++i) {
        tables.displacement[i] =
            static_cast<int32_t>(std::trunc((static_cast<float>(s) + 1.0f) * amplitude)) * size +
            static_cast<int32_t>(std::trunc((static_cast<float>(c) + 1.0f) * amplitude));
        double nextC = c * std::cos(d) + s * std::sin(d);
        s = s * std::cos(d) - c * std::sin(d);
        c = nextC;
        const float turned = static_cast<float>(c);
        tables.alpha[i] = static_cast<uint8_t>(std::trunc(alphaDepth * turned + 255.0f - alphaDepth));
        tables.brightness[i] = static_cast<uint8_t>(
            std::trunc(std::cos(turned) * (brightnessDepth + 50.0f) + 200.0f - brightnessDepth));
    }
    return tables;
}

inline std::vector<uint32_t> referenceBackground() {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < kWaterSide; ++y) {
        for (int x = 0; x < kWaterSide; ++x) {
            pixels.push_back(0xFF000000u | static_cast<uint32_t>((x * 2) << 16) |
                             static_cast<uint32_t>((y * 2) << 8) | static_cast<uint32_t>((x + y) & 0xFF));
        }
    }
    return pixels;
}

inline std::vector<uint8_t> referencePlasma() {
    std::vector<uint8_t> phases;
    for (int i = 0; i < kWaterSide * kWaterSide; ++i) {
        phases.push_back(static_cast<uint8_t>((i * 37 + (i >> 7) * 11) & 0xFF));
    }
    return phases;
}

// One update: every phase advances by the step, then each pixel takes the background at its
// displacement (wrapping through the mask), scaled by the brightness, with the alpha of its phase.
inline std::vector<uint32_t> referenceUpdate(const ReferenceTables& tables,
                                             const std::vector<uint32_t>& background,
                                             std::vector<uint8_t>& plasma, int phaseStep, int frequency,
                                             int size) {
    const uint32_t mask = static_cast<uint32_t>(size * size - 1);
    std::vector<uint32_t> out(size * size);
    for (int i = size * size - 1; i >= 0; --i) {
        plasma[i] = static_cast<uint8_t>((plasma[i] + phaseStep) % 256);
        const int p = ((plasma[i] * frequency) >> 8) % 256;
        const uint32_t b =
            background[(static_cast<uint32_t>(i) + static_cast<uint32_t>(tables.displacement[p])) & mask];
        const uint32_t m = tables.brightness[p];
        const uint32_t r = ((b >> 16) & 0xFF) * m / 256;
        const uint32_t g = ((b >> 8) & 0xFF) * m / 256;
        const uint32_t bl = (b & 0xFF) * m / 256;
        out[i] = (static_cast<uint32_t>(tables.alpha[p]) << 24) | (r << 16) | (g << 8) | bl;
    }
    return out;
}

// How many pixels of an update read past the last pixel and wrap to the start.
inline int referenceWrappedReads(const ReferenceTables& tables, const std::vector<uint8_t>& plasma,
                                 int frequency, int size) {
    int wrapped = 0;
    for (int i = 0; i < size * size; ++i) {
        const int p = ((plasma[i] * frequency) >> 8) % 256;
        wrapped += i + tables.displacement[p] >= size * size;
    }
    return wrapped;
}
