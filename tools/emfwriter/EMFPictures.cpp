/*
 * Paints the ground, water, board, fence and glass pictures by formula and encodes pictures as TGA
 * or DDS. Each painter gives paint a function that computes one texel from its position, most of
 * them from fractalNoise, which sums octaves of valueNoise over hashed lattice points. Nothing
 * depends on a random source or on stored state, so the same call gives the same picture. The
 * noise wraps at the picture's edges when u and v are passed unscaled, which lets such pictures
 * repeat without a seam.
 */
#include "tools/emfwriter/EMFPictures.h"

#include "tools/images/DdsWriter.h"

#include <algorithm>
#include <cmath>

namespace {

// A value in [0, 1) for a lattice point, the same for every run.
float latticeValue(uint32_t x, uint32_t y, uint32_t seed) {
    // Unsigned arithmetic wraps on overflow, and the hash relies on that.
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // 24 bits fit a float exactly, so the largest result is 16777215 / 16777216 and stays below 1.
    return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

// Maps 0 to 0 and 1 to 1 with no slope at either end, so the noise shows no creases along the
// lattice lines; 0.25 becomes 0.15625.
float smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}

// Value noise of one octave with a lattice of `cells` cells across the picture, wrapping at its edges.
float valueNoise(float u, float v, uint32_t cells, uint32_t seed) {
    // u and v must not be negative, as the cell number is converted to unsigned. With 4 cells, u =
    // 0.9375 gives x = 3.75: column 3 is blended with column 0, the wrapped neighbour, at a weight
    // of smooth(0.75) = 0.84375.
    float x = u * static_cast<float>(cells);
    float y = v * static_cast<float>(cells);
    uint32_t x0 = static_cast<uint32_t>(x) % cells;
    uint32_t y0 = static_cast<uint32_t>(y) % cells;
    uint32_t x1 = (x0 + 1) % cells;
    uint32_t y1 = (y0 + 1) % cells;
    float fx = smooth(x - std::floor(x));
    float fy = smooth(y - std::floor(y));
    float top = latticeValue(x0, y0, seed) * (1 - fx) + latticeValue(x1, y0, seed) * fx;
    float bottom = latticeValue(x0, y1, seed) * (1 - fx) + latticeValue(x1, y1, seed) * fx;
    return top * (1 - fy) + bottom * fy;
}

// Octaves from `cells` upwards, each twice as fine and half as strong; the result lies in [0, 1).
float fractalNoise(float u, float v, uint32_t cells, int octaves, uint32_t seed) {
    float sum = 0.0f;
    float weight = 0.5f;
    float total = 0.0f;
    for (int octave = 0; octave < octaves; ++octave) {
        // Each octave has its own seed, so the finer lattice does not repeat the values of the
        // coarser one.
        sum += weight * valueNoise(u, v, cells << octave, seed + static_cast<uint32_t>(octave));
        total += weight;
        weight *= 0.5f;
    }
    // Dividing by the weights used keeps the range for any number of octaves: three add up to
    // 0.875. At least one octave is needed, or this would be 0 / 0.
    return sum / total;
}

// Clamps before the conversion, because converting a float outside the byte's range is undefined.
// Fractions are cut off.
uint8_t channel(float value) {
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

uint32_t rgb(float r, float g, float b) {
    return 0xFF000000u | (static_cast<uint32_t>(channel(r)) << 16) |
           (static_cast<uint32_t>(channel(g)) << 8) | channel(b);
}

// Calls texel row by row from the top with the pixel position and with u and v from 0 to just
// below 1. As 1 is not reached, the last column is followed by the first when the picture repeats.
template <typename Texel> EMFPicture paint(uint32_t width, uint32_t height, Texel texel) {
    EMFPicture picture{width, height, {}};
    picture.argb.reserve(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            picture.argb.push_back(texel(x, y, static_cast<float>(x) / static_cast<float>(width),
                                         static_cast<float>(y) / height));
        }
    }
    return picture;
}

uint32_t grassTexel(float u, float v) {
    float patches = fractalNoise(u, v, 4, 3, 11);
    float blades = fractalNoise(u, v, 32, 2, 12);
    // Lies between 0.425 and 1.025; the broad patches carry more weight than the fine blades.
    float shade = 0.55f + 0.35f * patches + 0.25f * (blades - 0.5f);
    return rgb(70 * shade + 20 * blades, 140 * shade, 45 * shade);
}

// A light grey-brown stone (about 0.75 of full brightness) with darker cracks: the terrain modulates it
// by its detail picture and the vertex colours, so it is drawn well below its own brightness.
uint32_t rockTexel(float u, float v) {
    float body = fractalNoise(u, v, 8, 4, 21);
    // The noise passes through 0.5 along winding lines, so the small distances from it form the
    // thin cracks.
    float cracks = std::abs(fractalNoise(u, v, 6, 2, 22) - 0.5f);
    float shade = 0.9f + 0.4f * (body - 0.5f) - (cracks < 0.03f ? 0.25f : 0.0f);
    return rgb(214 * shade, 203 * shade, 182 * shade);
}

uint32_t sandTexel(float u, float v) {
    // Four whole waves across the picture, so the dunes meet at the edges; the noise shifts their
    // phase and bends them.
    float dunes = 0.5f + 0.5f * std::sin((u * 4.0f + fractalNoise(u, v, 4, 2, 31) * 0.6f) * 6.2831853f);
    float grain = fractalNoise(u, v, 64, 1, 32);
    float shade = 0.82f + 0.1f * dunes + 0.12f * (grain - 0.5f);
    return rgb(218 * shade, 190 * shade, 130 * shade);
}

uint32_t lavaTexel(float u, float v) {
    float flow = fractalNoise(u, v, 4, 3, 33);
    float crust = fractalNoise(u, v, 16, 2, 34);
    float glow = crust > 0.55f ? 0.35f : 1.0f;
    // Red hardly depends on the flow while green and blue follow it fully, so the colour moves
    // from red towards orange. Crust dims all three to 0.35.
    return rgb(255 * glow * (0.8f + 0.2f * flow), 140 * glow * flow, 30 * glow * flow);
}

uint32_t mossTexel(float u, float v) {
    float patches = fractalNoise(u, v, 8, 3, 35);
    float shade = 0.6f + 0.4f * patches;
    return rgb(150 * shade, 170 * shade, 60 * shade);
}

} // namespace

EMFPicture emfGroundPicture(EMFGround ground, uint32_t size) {
    return paint(size, size, [ground](uint32_t, uint32_t, float u, float v) {
        switch (ground) {
        case EMFGround::Grass:
            return grassTexel(u, v);
        case EMFGround::Rock:
            return rockTexel(u, v);
        case EMFGround::Lava:
            return lavaTexel(u, v);
        case EMFGround::Moss:
            return mossTexel(u, v);
        // Sand has no case of its own and also serves any value not listed above.
        default:
            return sandTexel(u, v);
        }
    });
}

EMFPicture emfDetailPicture(uint32_t size) {
    return paint(size, size, [](uint32_t, uint32_t, float u, float v) {
        float grain = fractalNoise(u, v, 32, 2, 61);
        // Stays between 0.86 and 1 of full brightness, so multiplying another picture by it
        // darkens that only a little.
        float grey = 255.0f * (0.93f + 0.14f * (grain - 0.5f));
        return rgb(grey, grey, grey);
    });
}

EMFPicture emfWaterPicture(uint32_t size) {
    return paint(size, size, [](uint32_t, uint32_t, float u, float v) {
        float bands = fractalNoise(u, v, 4, 3, 41);
        // The sine's size peaks six times over the noise range, drawing bright lines along its
        // contours.
        float caustic = std::abs(std::sin((bands * 3.0f) * 6.2831853f));
        return rgb(30 + 40 * caustic, 90 + 50 * caustic, 140 + 60 * bands);
    });
}

EMFPicture emfPlasmaPicture(uint32_t size) {
    return paint(size, size, [](uint32_t, uint32_t, float u, float v) {
        float grey = 255.0f * fractalNoise(u, v, 4, 4, 51);
        return rgb(grey, grey, grey);
    });
}

EMFPicture emfBoardPicture() {
    constexpr uint32_t kSide = 128;
    constexpr uint32_t kPanel = 32;
    return paint(kSide, kSide, [](uint32_t x, uint32_t y, float u, float v) {
        // Four panels of 32 fit the side exactly, so the seams continue across repeats.
        uint32_t px = x % kPanel;
        uint32_t py = y % kPanel;
        float stain = fractalNoise(u, v, 8, 3, 61);
        float shade = 0.75f + 0.2f * stain;
        bool seam = px < 2 || py < 2;
        bool rivet = (px == 5 || px == kPanel - 5) && (py == 5 || py == kPanel - 5);
        // The order matters: the bevel test also covers the seam's pixels, and coming last it
        // takes only pixels 2 and 3.
        if (seam) {
            shade *= 0.45f;
        } else if (rivet) {
            shade *= 1.3f;
        } else if (px < 4 || py < 4) {
            shade *= 1.12f; // the lit upper-left bevel of each panel
        }
        return rgb(150 * shade, 156 * shade, 165 * shade);
    });
}

EMFPicture emfFencePicture() {
    return paint(64, 64, [](uint32_t x, uint32_t y, float u, float v) {
        const bool slat = x % 16 >= 3 && x % 16 < 12;
        const bool rail = (y >= 10 && y < 16) || (y >= 46 && y < 52);
        if (!slat && !rail) {
            // The suffix makes this the same type as rgb's result; a lambda with deduced return
            // type allows no mixture.
            return 0x00000000u;
        }
        // A quarter of u spans 4 of the first octave's 16 cells while v spans them all, which
        // stretches the grain sideways.
        const float grain = 0.75f + 0.25f * fractalNoise(u * 0.25f, v, 16, 2, 71);
        return rgb(140 * grain, 96 * grain, 58 * grain);
    });
}

EMFPicture emfGlassPicture() {
    return paint(64, 64, [](uint32_t x, uint32_t y, float, float) {
        const bool frame = x < 4 || y < 4 || x >= 60 || y >= 60;
        if (frame) {
            return rgb(70, 70, 78);
        }
        // Alpha 0x70 is 112 of 255, so the pane lets more than half of the background through,
        // while the frame is opaque.
        return 0x70A8D0F0u;
    });
}

// Expects 24 or 32 bits. The texels go out in their stored order, top row first, as the origin
// flag declares, and low byte first, which gives B, G, R and, with 32 bits, A.
std::vector<uint8_t> emfEncodeTgaPicture(const EMFPicture& picture, int bits) {
    std::vector<uint8_t> out(18, 0);
    out[2] = 2; // uncompressed true colour
    out[12] = static_cast<uint8_t>(picture.width);
    out[13] = static_cast<uint8_t>(picture.width >> 8);
    out[14] = static_cast<uint8_t>(picture.height);
    out[15] = static_cast<uint8_t>(picture.height >> 8);
    out[16] = static_cast<uint8_t>(bits);
    out[17] = static_cast<uint8_t>((bits == 32 ? 8 : 0) | 0x20); // alpha bits, top-left origin
    for (uint32_t texel : picture.argb) {
        out.push_back(static_cast<uint8_t>(texel));
        out.push_back(static_cast<uint8_t>(texel >> 8));
        out.push_back(static_cast<uint8_t>(texel >> 16));
        if (bits == 32) {
            out.push_back(static_cast<uint8_t>(texel >> 24));
        }
    }
    return out;
}

// The format tag and the size in the header have to agree with the block data, so both calls take
// them from the same picture.
std::vector<uint8_t> emfEncodeDxt1Dds(const EMFPicture& picture) {
    return makeDds(picture.width, picture.height, "DXT1",
                   encodeDxt1(picture.argb, picture.width, picture.height));
}
