// DXT1, DXT3 and DXT5 blocks: 4 x 4 pixels with two 5-6-5 end colours and 2-bit indices, DXT3 with
// 4-bit explicit alpha, DXT5 with two end alphas and 3-bit indices. The encoder takes the two most
// distant colours of the block as end points and picks the nearest palette entry per pixel: quick and
// good enough for levels made at load time.

#include "platform/d3dx/D3DXPixels.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

struct Rgb {
    int r, g, b;
};

Rgb from565(uint32_t c) {
    const int r = static_cast<int>((c >> 11) & 0x1F), g = static_cast<int>((c >> 5) & 0x3F),
              b = static_cast<int>(c & 0x1F);
    // Copying the top bits into the freed low bits stretches the range to the full 0 to 255: 31
    // gives 248 | 7 = 255 and 16 gives 128 | 4 = 132, where a plain shift would stop at 248.
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

uint32_t to565(const Rgb& c) {
    // Adding 127 before dividing by 255 rounds to the nearest step: 128 becomes (3968 + 127) / 255
    // = 16 of 31.
    return static_cast<uint32_t>(((c.r * 31 + 127) / 255) << 11 | ((c.g * 63 + 127) / 255) << 5 |
                                 ((c.b * 31 + 127) / 255));
}

uint32_t argb(int a, const Rgb& c) {
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(c.r) << 16 |
           static_cast<uint32_t>(c.g) << 8 | static_cast<uint32_t>(c.b);
}

Rgb rgbOf(uint32_t p) {
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
            static_cast<int>(p & 0xFF)};
}

Rgb mix(const Rgb& a, const Rgb& b, int wa, int wb) {
    const int sum = wa + wb;
    return {(a.r * wa + b.r * wb) / sum, (a.g * wa + b.g * wb) / sum, (a.b * wa + b.b * wb) / sum};
}

uint32_t readColour16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0] | (p[1] << 8));
}

void write16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// The four colours of a colour block; the three-colour mode (with transparent black) only for DXT1.
void colourPalette(uint32_t c0, uint32_t c1, bool allowThreeColour, Rgb palette[4], bool& threeColour) {
    palette[0] = from565(c0);
    palette[1] = from565(c1);
    // The order of the two stored end colours is the mode switch: in a DXT1 block c0 <= c1 selects
    // three colours, so the encoder has to order them before writing. For DXT3 and DXT5 the order
    // does not change the mode.
    threeColour = allowThreeColour && c0 <= c1;
    if (threeColour) {
        palette[2] = mix(palette[0], palette[1], 1, 1);
        palette[3] = {0, 0, 0};
    } else {
        palette[2] = mix(palette[0], palette[1], 2, 1);
        palette[3] = mix(palette[0], palette[1], 1, 2);
    }
}

void decodeColours(const uint8_t* block, bool dxt1, uint32_t pixels[16]) {
    Rgb palette[4];
    bool threeColour = false;
    colourPalette(readColour16(block), readColour16(block + 2), dxt1, palette, threeColour);
    for (int i = 0; i < 16; ++i) {
        // One byte per row of four pixels, leftmost pixel in the lowest two bits: pixel 6 is in
        // block[5], shifted right by 4.
        const int index = (block[4 + i / 4] >> (2 * (i % 4))) & 3;
        const int alpha = threeColour && index == 3 ? 0 : 0xFF;
        pixels[i] = argb(alpha, palette[index]);
    }
}

void alphaPalette(int a0, int a1, int palette[8]) {
    palette[0] = a0;
    palette[1] = a1;
    // A larger first alpha gives six blends between the ends; for 255 and 0 the first is 1530 / 7
    // = 218. Otherwise, equal ends included, there are four blends and the last two entries are
    // fixed at 0 and 255.
    if (a0 > a1) {
        for (int i = 1; i < 7; ++i) {
            palette[i + 1] = ((7 - i) * a0 + i * a1) / 7;
        }
    } else {
        for (int i = 1; i < 5; ++i) {
            palette[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        }
        palette[6] = 0;
        palette[7] = 255;
    }
}

// Gathers all sixteen 3-bit indices into one integer, lowest byte first, because some of them
// straddle a byte boundary: pixel 2 uses bits 6 to 8.
uint64_t read48(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 6; ++i) {
        v |= static_cast<uint64_t>(p[i]) << (8 * i);
    }
    return v;
}

int distance(const Rgb& a, const Rgb& b) {
    return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b);
}

// Encodes the colours of 16 pixels into an 8-byte colour block; with transparency (DXT1 only) pixels
// of alpha below 128 take the transparent index.
void encodeColours(const uint32_t pixels[16], bool dxt1, uint8_t* block) {
    bool transparent[16] = {};
    bool anyTransparent = false;
    for (int i = 0; i < 16; ++i) {
        transparent[i] = dxt1 && (pixels[i] >> 24) < 128;
        anyTransparent |= transparent[i];
    }
    // The two pixels farthest apart are the end points.
    Rgb hi{0, 0, 0}, lo{0, 0, 0};
    // Starting below zero, with j starting at i, lets a lone opaque pixel pair with itself at
    // distance 0 and become both end points. If all pixels are transparent, both ends stay black.
    int widest = -1;
    for (int i = 0; i < 16; ++i) {
        for (int j = i; j < 16; ++j) {
            if (transparent[i] || transparent[j]) {
                continue;
            }
            const int d = distance(rgbOf(pixels[i]), rgbOf(pixels[j]));
            if (d > widest) {
                widest = d;
                hi = rgbOf(pixels[i]);
                lo = rgbOf(pixels[j]);
            }
        }
    }
    uint32_t c0 = to565(hi), c1 = to565(lo);
    if (anyTransparent) {
        // Three-colour mode needs c0 <= c1.
        if (c0 > c1) {
            std::swap(c0, c1);
        }
    } else if (c0 < c1) {
        std::swap(c0, c1);
    }
    Rgb palette[4];
    bool threeColour = false;
    colourPalette(c0, c1, dxt1, palette, threeColour);
    write16(block, c0);
    write16(block + 2, c1);
    // A block of one colour has c0 == c1, which DXT1 reads as three-colour mode even without
    // transparent pixels. Leaving entry 3 out keeps opaque pixels, black ones too, from getting
    // the index that decodes as transparent.
    const int choices = threeColour ? 3 : 4;
    // Indices are ORed in below, so old contents must be cleared first.
    std::fill(block + 4, block + 8, 0);
    for (int i = 0; i < 16; ++i) {
        int best = 3;
        if (!transparent[i]) {
            int bestDistance = INT_MAX;
            for (int k = 0; k < choices; ++k) {
                const int d = distance(rgbOf(pixels[i]), palette[k]);
                if (d < bestDistance) {
                    bestDistance = d;
                    best = k;
                }
            }
        }
        block[4 + i / 4] = static_cast<uint8_t>(block[4 + i / 4] | (best << (2 * (i % 4))));
    }
}

void encodeAlpha5(const uint32_t pixels[16], uint8_t* block) {
    int lo = 255, hi = 0;
    for (int i = 0; i < 16; ++i) {
        const int a = static_cast<int>(pixels[i] >> 24);
        lo = std::min(lo, a);
        hi = std::max(hi, a);
    }
    // The larger alpha goes first to select the ramp with six blends. If the block has a single
    // alpha, both ends are equal and entry 0 matches exactly, so every index is 0.
    block[0] = static_cast<uint8_t>(hi);
    block[1] = static_cast<uint8_t>(lo);
    int palette[8];
    alphaPalette(hi, lo, palette);
    uint64_t indices = 0;
    for (int i = 0; i < 16; ++i) {
        const int a = static_cast<int>(pixels[i] >> 24);
        int best = 0;
        for (int k = 1; k < 8; ++k) {
            if (std::abs(palette[k] - a) < std::abs(palette[best] - a)) {
                best = k;
            }
        }
        indices |= static_cast<uint64_t>(best) << (3 * i);
    }
    for (int i = 0; i < 6; ++i) {
        block[2 + i] = static_cast<uint8_t>(indices >> (8 * i));
    }
}

} // namespace

void d3dxDecodeDxtBlock(D3DFORMAT format, const uint8_t* block, uint32_t pixels[16]) {
    if (format == D3DFMT_DXT1) {
        decodeColours(block, true, pixels);
        return;
    }
    // DXT3 and DXT5 blocks are 16 bytes, alpha in the first 8 and colours in the last 8. The
    // colours are decoded as opaque, then their top byte is replaced below.
    decodeColours(block + 8, false, pixels);
    if (format == D3DFMT_DXT3) {
        for (int i = 0; i < 16; ++i) {
            const uint32_t a4 = (block[i / 2] >> (4 * (i % 2))) & 0xF;
            // Multiplying by 17 repeats the 4 bits in both halves of the byte, so 15 becomes 255
            // and 8 becomes 136.
            pixels[i] = (pixels[i] & 0x00FFFFFFu) | ((a4 * 17) << 24);
        }
        return;
    }
    int palette[8];
    alphaPalette(block[0], block[1], palette);
    const uint64_t indices = read48(block + 2);
    for (int i = 0; i < 16; ++i) {
        const auto a = static_cast<uint32_t>(palette[(indices >> (3 * i)) & 7]);
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | (a << 24);
    }
}

void d3dxEncodeDxtBlock(D3DFORMAT format, const uint32_t pixels[16], uint8_t* block) {
    if (format == D3DFMT_DXT1) {
        encodeColours(pixels, true, block);
        return;
    }
    if (format == D3DFMT_DXT3) {
        for (int i = 0; i < 8; ++i) {
            // Two pixels share a byte, the even one in the low half, matching the decoder.
            // Rounding to 15 steps turns alpha 128 into 2047 / 255 = 8.
            const uint32_t a0 = ((pixels[2 * i] >> 24) * 15 + 127) / 255;
            const uint32_t a1 = ((pixels[2 * i + 1] >> 24) * 15 + 127) / 255;
            block[i] = static_cast<uint8_t>(a0 | (a1 << 4));
        }
    } else {
        encodeAlpha5(pixels, block);
    }
    encodeColours(pixels, false, block + 8);
}
