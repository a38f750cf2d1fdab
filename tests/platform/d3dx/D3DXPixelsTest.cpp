#include "platform/d3dx/D3DXPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

D3DXArgbImage image(UINT w, UINT h, std::initializer_list<uint32_t> pixels) {
    D3DXArgbImage img(w, h);
    img.pixels.assign(pixels);
    return img;
}

int channelDifference(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift : {24, 16, 8, 0}) {
        worst = std::max(
            worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    }
    return worst;
}

int wrapOrMirror(int i, int size, bool mirror) {
    const int period = mirror ? 2 * size : size;
    const int m = ((i % period) + period) % period;
    return m < size ? m : period - 1 - m;
}

// The linear filter's rule written out for one target pixel: the four source pixels around its centre
// ((x + 0.5) x source / target - 0.5), edges wrapped or mirrored, each channel weighted and rounded.
uint32_t linearRule(const D3DXArgbImage& src, UINT width, UINT height, UINT x, UINT y, bool mirrorU,
                    bool mirrorV) {
    const float fx =
        (static_cast<float>(x) + 0.5f) * (static_cast<float>(src.width) / static_cast<float>(width)) - 0.5f;
    const float fy =
        (static_cast<float>(y) + 0.5f) * (static_cast<float>(src.height) / static_cast<float>(height)) - 0.5f;
    const float tx = fx - std::floor(fx);
    const float ty = fy - std::floor(fy);
    const int x0 = static_cast<int>(std::floor(fx));
    const int y0 = static_cast<int>(std::floor(fy));
    float sums[4] = {};
    for (int dy = 0; dy < 2; ++dy) {
        const float wy = dy ? ty : 1 - ty;
        const auto sy = static_cast<UINT>(wrapOrMirror(y0 + dy, static_cast<int>(src.height), mirrorV));
        for (int dx = 0; dx < 2; ++dx) {
            const float wx = dx ? tx : 1 - tx;
            const auto sx = static_cast<UINT>(wrapOrMirror(x0 + dx, static_cast<int>(src.width), mirrorU));
            const uint32_t p = src.at(sx, sy);
            for (int c = 0; c < 4; ++c) {
                sums[c] += wx * wy * static_cast<float>((p >> (24 - 8 * c)) & 0xFF);
            }
        }
    }
    uint32_t pixel = 0;
    for (int c = 0; c < 4; ++c) {
        pixel |= static_cast<uint32_t>(std::clamp(sums[c] + 0.5f, 0.0f, 255.0f)) << (24 - 8 * c);
    }
    return pixel;
}

} // namespace

TEST(D3DXPixels, PackAndUnpackEveryFormat) {
    struct Case {
        D3DFORMAT format;
        uint32_t in;
        std::vector<uint8_t> stored;
        uint32_t out;
    };
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 0x80FF4020u, {0x20, 0x40, 0xFF, 0x80}, 0x80FF4020u},
        {D3DFMT_X8R8G8B8, 0x00FF4020u, {0x20, 0x40, 0xFF, 0xFF}, 0xFFFF4020u},
        {D3DFMT_R5G6B5, 0x00FF0000u, {0x00, 0xF8}, 0xFFFF0000u},
        {D3DFMT_R5G6B5, 0x0000FF00u, {0xE0, 0x07}, 0xFF00FF00u},
        {D3DFMT_A1R5G5B5, 0x80FFFFFFu, {0xFF, 0xFF}, 0xFFFFFFFFu},
        {D3DFMT_A1R5G5B5, 0x7F0000FFu, {0x1F, 0x00}, 0x000000FFu},
        {D3DFMT_X1R5G5B5, 0x00000000u, {0x00, 0x80}, 0xFF000000u},
        {D3DFMT_A4R4G4B4, 0xF0102030u, {0x23, 0xE1}, 0xEE112233u},
        {D3DFMT_X4R4G4B4, 0x00FFFFFFu, {0xFF, 0xFF}, 0xFFFFFFFFu},
        {D3DFMT_A8, 0x7BFFFFFFu, {0x7B}, 0x7B000000u},
        {D3DFMT_L8, 0xFFFFFFFFu, {0xFF}, 0xFFFFFFFFu},
        {D3DFMT_L8, 0xFF00FF00u, {0xB6}, 0xFFB6B6B6u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " value " << std::hex << c.in);
        std::vector<uint8_t> stored(c.stored.size(), 0xEE);
        ASSERT_TRUE(d3dxPack(image(1, 1, {c.in}), c.format, stored.data(), static_cast<UINT>(stored.size())));
        EXPECT_EQ(stored, c.stored);
        D3DXArgbImage back;
        ASSERT_TRUE(d3dxUnpack(c.format, stored.data(), static_cast<UINT>(stored.size()), 1, 1, back));
        EXPECT_EQ(back.at(0, 0), c.out);
        EXPECT_EQ(d3dxRowBytes(c.format, 3), 3 * c.stored.size());
    }
    uint8_t unused[4];
    EXPECT_FALSE(d3dxPack(image(1, 1, {0}), D3DFMT_P8, unused, 4));
    D3DXArgbImage out;
    EXPECT_FALSE(d3dxUnpack(D3DFMT_D16, unused, 4, 1, 1, out));
}

TEST(D3DXPixels, DxtBlocksRoundTripColoursTheyCanHold) {
    // Two end colours exact in 5-6-5 and pixels on them: every format gives them back exactly.
    const uint32_t red = 0xFFFF0000u, blue = 0xFF0000FFu;
    uint32_t pixels[16];
    for (int i = 0; i < 16; ++i) {
        pixels[i] = (i % 3) ? red : blue;
    }
    for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
        SCOPED_TRACE(format);
        uint8_t block[16];
        uint32_t back[16];
        d3dxEncodeDxtBlock(format, pixels, block);
        d3dxDecodeDxtBlock(format, block, back);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(back[i], pixels[i]) << i;
        }
    }
    // DXT1 transparency: pixels with alpha below 128 become transparent black.
    uint32_t holes[16];
    for (int i = 0; i < 16; ++i) {
        holes[i] = i < 8 ? 0x00FFFFFFu : 0xFF00FF00u;
    }
    uint8_t block[16];
    uint32_t back[16];
    d3dxEncodeDxtBlock(D3DFMT_DXT1, holes, block);
    d3dxDecodeDxtBlock(D3DFMT_DXT1, block, back);
    EXPECT_EQ(back[0], 0x00000000u);
    EXPECT_EQ(back[15], 0xFF00FF00u);
    // Alpha levels: DXT3 keeps 4 bits, DXT5 interpolates between the two ends.
    uint32_t ramp[16];
    for (int i = 0; i < 16; ++i) {
        ramp[i] = static_cast<uint32_t>(i * 17) << 24 | 0x00808080u;
    }
    for (D3DFORMAT format : {D3DFMT_DXT3, D3DFMT_DXT5}) {
        d3dxEncodeDxtBlock(format, ramp, block);
        d3dxDecodeDxtBlock(format, block, back);
        for (int i = 0; i < 16; ++i) {
            EXPECT_LE(channelDifference(back[i], ramp[i]), format == D3DFMT_DXT3 ? 4 : 20) << i;
        }
    }
}

TEST(D3DXPixels, DxtDecodingOfHandMadeBlocks) {
    // DXT1, c0 = white > c1 = black: four-colour mode; indices 0, 1, 2, 3 in the first row
    // (c0, c1, two thirds c0, one third c0).
    const uint8_t fourColour[8] = {0xFF, 0xFF, 0x00, 0x00, 0xE4, 0, 0, 0};
    uint32_t out[16];
    d3dxDecodeDxtBlock(D3DFMT_DXT1, fourColour, out);
    EXPECT_EQ(out[0], 0xFFFFFFFFu);
    EXPECT_EQ(out[1], 0xFF000000u);
    EXPECT_EQ(out[2], 0xFFAAAAAAu);
    EXPECT_EQ(out[3], 0xFF555555u);
    EXPECT_EQ(out[4], 0xFFFFFFFFu);
    // c0 <= c1: three colours and transparent black at index 3.
    const uint8_t threeColour[8] = {0x00, 0x00, 0xFF, 0xFF, 0xE4, 0, 0, 0};
    d3dxDecodeDxtBlock(D3DFMT_DXT1, threeColour, out);
    EXPECT_EQ(out[2], 0xFF7F7F7Fu);
    EXPECT_EQ(out[3], 0x00000000u);
    // DXT5 alpha: a0 = 255, a1 = 0 (eight-value mode); index 1 for the first pixel, 2 for the second.
    uint8_t dxt5[16] = {255, 0, 0x11, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    d3dxDecodeDxtBlock(D3DFMT_DXT5, dxt5, out);
    EXPECT_EQ(out[0] >> 24, 0u);
    EXPECT_EQ(out[1] >> 24, 218u);
    EXPECT_EQ(out[2] >> 24, 255u);
    // a0 <= a1: six values plus 0 and 255 (indices 6 and 7).
    uint8_t six[16] = {0, 100, 0x80, 0x0F, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    d3dxDecodeDxtBlock(D3DFMT_DXT5, six, out);
    EXPECT_EQ(out[0] >> 24, 0u);
    EXPECT_EQ(out[1] >> 24, 0u);
    EXPECT_EQ(out[2] >> 24, 0u);
    EXPECT_EQ(out[3] >> 24, 255u);
}

// Shrinking and growing, odd sizes, single pixels, every edge rule: each target pixel is exactly what
// the rule gives (the mip levels of linearly filtered textures are made this way).
TEST(D3DXPixels, LinearResampleFollowsItsRuleExactly) {
    struct Size {
        UINT srcWidth, srcHeight, width, height;
    } sizes[] = {{64, 64, 32, 32}, {37, 19, 18, 9}, {5, 3, 11, 7},
                 {1, 1, 3, 2},     {16, 8, 16, 3},  {3, 5, 1, 1}};
    uint32_t state = 12345;
    for (const Size& size : sizes) {
        D3DXArgbImage src(size.srcWidth, size.srcHeight);
        for (uint32_t& p : src.pixels) {
            state = state * 1664525u + 1013904223u;
            p = state;
        }
        for (DWORD mirror : {DWORD(0), D3DX_FILTER_MIRROR_U, D3DX_FILTER_MIRROR_V, D3DX_FILTER_MIRROR}) {
            const D3DXArgbImage out = d3dxResample(src, size.width, size.height, D3DX_FILTER_LINEAR | mirror);
            ASSERT_EQ(out.pixels.size(), static_cast<size_t>(size.width) * size.height);
            for (UINT y = 0; y < size.height; ++y) {
                for (UINT x = 0; x < size.width; ++x) {
                    ASSERT_EQ(out.at(x, y), linearRule(src, size.width, size.height, x, y,
                                                       (mirror & D3DX_FILTER_MIRROR_U) != 0,
                                                       (mirror & D3DX_FILTER_MIRROR_V) != 0))
                        << size.srcWidth << "x" << size.srcHeight << " -> " << size.width << "x"
                        << size.height << " mirror " << mirror << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(D3DXPixels, ResampleFilters) {
    const D3DXArgbImage src = image(4, 2,
                                    {0xFF000000u, 0xFF040404u, 0xFF080808u, 0xFF0C0C0Cu, //
                                     0xFF101010u, 0xFF141414u, 0xFF181818u, 0xFF1C1C1Cu});
    // NONE: the overlap is copied, the rest is transparent black.
    D3DXArgbImage none = d3dxResample(src, 5, 1, D3DX_FILTER_NONE);
    EXPECT_EQ(none.pixels, (std::vector<uint32_t>{0xFF000000u, 0xFF040404u, 0xFF080808u, 0xFF0C0C0Cu, 0}));
    // POINT halves by taking every other pixel.
    D3DXArgbImage pointHalf = d3dxResample(src, 2, 1, D3DX_FILTER_POINT);
    EXPECT_EQ(pointHalf.pixels, (std::vector<uint32_t>{0xFF000000u, 0xFF080808u}));
    // LINEAR halves by averaging 2 x 2.
    D3DXArgbImage linearHalf = d3dxResample(src, 2, 1, D3DX_FILTER_LINEAR);
    EXPECT_EQ(linearHalf.pixels, (std::vector<uint32_t>{0xFF0A0A0Au, 0xFF121212u}));
    // BOX (and the default triangle) averages the whole footprint.
    D3DXArgbImage boxQuarter = d3dxResample(src, 1, 1, D3DX_FILTER_BOX);
    EXPECT_EQ(boxQuarter.pixels, (std::vector<uint32_t>{0xFF0E0E0Eu}));
    EXPECT_EQ(d3dxResample(src, 1, 1, D3DX_DEFAULT).pixels, boxQuarter.pixels);
    // Same size: unchanged whatever the filter.
    EXPECT_EQ(d3dxResample(src, 4, 2, D3DX_FILTER_LINEAR).pixels, src.pixels);

    // Growing: edges wrap around unless mirrored.
    const D3DXArgbImage edge = image(2, 1, {0xFF000000u, 0xFFFFFFFFu});
    D3DXArgbImage wrapped = d3dxResample(edge, 4, 1, D3DX_FILTER_LINEAR);
    D3DXArgbImage mirrored = d3dxResample(edge, 4, 1, D3DX_FILTER_LINEAR | D3DX_FILTER_MIRROR);
    EXPECT_EQ(mirrored.pixels.front(), 0xFF000000u);
    EXPECT_EQ(mirrored.pixels.back(), 0xFFFFFFFFu);
    EXPECT_EQ(wrapped.pixels.front(), 0xFF404040u); // a quarter of the wrapped-around white
    EXPECT_EQ(wrapped.pixels.back(), 0xFFBFBFBFu);  // a quarter of the wrapped-around black
}
