/*
 * Builds small TGA, BMP, DDS and JPEG files in memory with the testimg writers, decodes them with
 * d3dxDecodeImage and checks the file format, pixel format, levels and pixels. Pixels are compared
 * after d3dxUnpack has turned level 0 into ARGB, and each case brings a function that maps a
 * source pixel to what its storage depth can keep. Valid TGA, BMP and DDS files also go through
 * expectEveryPrefixFails, which cuts them at each shorter length. Other tests patch single header
 * fields and expect the decoder to return false. A disabled test at the end writes sample files to
 * disk as fuzz seeds.
 */
#include "platform/d3dx/D3DXImage.h"
#include "platform/d3dx/D3DXPixels.h"
#include "tests/platform/d3dx/ImageWriters.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

using testimg::Bytes;
using testimg::Picture;

namespace {

uint32_t pixelOf(const D3DXDecodedImage& image, uint32_t x, uint32_t y) {
    D3DXArgbImage argb;
    // The checked at() throws on an image without levels, where operator[] would read out of
    // bounds. The next check is EXPECT and not ASSERT because ASSERT can only be used in functions
    // that return void.
    const D3DXImageLevel& level = image.levels.at(0);
    EXPECT_TRUE(d3dxUnpack(image.format, level.bits.data(), level.pitch, level.width, level.height, argb));
    return argb.at(x, y);
}

// Every pixel of the decoded level 0 equals expect(picture pixel).
void expectPicture(const D3DXDecodedImage& image, const Picture& p,
                   const std::function<uint32_t(uint32_t)>& expect) {
    // The sizes must match before the loops run, since they walk the picture's size and index the
    // decoded pixels with it. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(image.width(), p.width);
    ASSERT_EQ(image.height(), p.height);
    D3DXArgbImage argb;
    const D3DXImageLevel& level = image.levels[0];
    ASSERT_TRUE(d3dxUnpack(image.format, level.bits.data(), level.pitch, level.width, level.height, argb));
    for (uint32_t y = 0; y < p.height; ++y) {
        for (uint32_t x = 0; x < p.width; ++x) {
            ASSERT_EQ(argb.at(x, y), expect(p.at(x, y))) << "pixel " << x << "," << y;
        }
    }
}

// Expectation for formats that store no alpha: the colour stays and alpha reads as full, so
// 0x12345678 becomes 0xFF345678.
uint32_t opaque(uint32_t v) {
    return v | 0xFF000000u;
}

// What a 1-5-5-5 round trip leaves of a pixel.
uint32_t through1555(uint32_t v) {
    auto five = [](uint32_t c) {
        // Keeps the top five bits and scales 0..31 back to 0..255 with rounding to nearest. For
        // 0x66 (102), n is 12 and the result is (3060 + 15) / 31 = 99. A decoder that widens by
        // another rounding rule can differ by one and fail the exact comparison.
        const uint32_t n = c >> 3;
        return (n * 255 + 15) / 31;
    };
    // One bit of alpha is left, the top one: 128 and above become 255, anything lower becomes 0.
    const uint32_t a = (v >> 24) >= 128 ? 0xFF : 0;
    return a << 24 | five((v >> 16) & 0xFF) << 16 | five((v >> 8) & 0xFF) << 8 | five(v & 0xFF);
}

uint32_t through565(uint32_t v) {
    // The same rounding as in through1555, for a channel of n bits. For 0x66 (102), six bits give
    // 25 and (6375 + 31) / 63 = 101, while five bits give 99, so the middle channel has to be
    // treated apart from the other two.
    auto bits = [](uint32_t c, uint32_t n) {
        const uint32_t max = (1u << n) - 1;
        return ((c >> (8 - n)) * 255 + max / 2) / max;
    };
    return 0xFF000000u | bits((v >> 16) & 0xFF, 5) << 16 | bits((v >> 8) & 0xFF, 6) << 8 | bits(v & 0xFF, 5);
}

// Decoding every shorter prefix of a valid file fails cleanly (the sanitizer build checks the reads).
void expectEveryPrefixFails(const Bytes& file, size_t minimumValid) {
    // One image object serves all the attempts, so the emptiness check also shows that a failed
    // decode leaves no half-filled level behind. The first prefix that decodes ends the helper,
    // and its length is in the message.
    D3DXDecodedImage image;
    for (size_t n = 0; n < minimumValid; ++n) {
        ASSERT_FALSE(d3dxDecodeImage(file.data(), n, image)) << "prefix of " << n << " bytes";
        EXPECT_TRUE(image.levels.empty());
    }
}

// One row of the TGA table. The depth and the three flags go to the writer, format is what the
// decoder must report, and expect turns a source pixel into the pixel that should come back.
struct TgaCase {
    std::string name;
    uint32_t bits;
    bool rle;
    bool topOrigin;
    bool rightToLeft;
    D3DFORMAT format;
    std::function<uint32_t(uint32_t)> expect;
};

} // namespace

TEST(D3DXImage, TgaTrueColourOfEveryKindAndOrigin) {
    // Runs across row ends and single pixels: a picture with a flat band and a varied band.
    Picture p = testimg::pattern(7, 5);
    // Rows 2 and 3 together become 14 equal pixels, indices 14 to 27, with a row end in the
    // middle. The other rows keep the varied pattern.
    for (uint32_t x = 0; x < 7; ++x) {
        p.pixels[2 * 7 + x] = 0xFF336699u;
        p.pixels[3 * 7 + x] = 0xFF336699u;
    }
    // 32-bit files must return each pixel unchanged, alpha included. 24-bit files come back with
    // full alpha, and 16-bit files with what five bits a channel and one bit of alpha can hold.
    // Origin and direction must not show in the result, because every case is compared with the
    // same upright picture.
    const std::vector<TgaCase> cases = {
        {"32 raw bottom", 32, false, false, false, D3DFMT_A8R8G8B8, [](uint32_t v) { return v; }},
        {"32 raw top", 32, false, true, false, D3DFMT_A8R8G8B8, [](uint32_t v) { return v; }},
        {"32 rle bottom", 32, true, false, false, D3DFMT_A8R8G8B8, [](uint32_t v) { return v; }},
        {"32 rle top", 32, true, true, false, D3DFMT_A8R8G8B8, [](uint32_t v) { return v; }},
        {"32 raw top right-to-left", 32, false, true, true, D3DFMT_A8R8G8B8, [](uint32_t v) { return v; }},
        {"32 rle bottom right-to-left", 32, true, false, true, D3DFMT_A8R8G8B8, [](uint32_t v) { return v; }},
        {"24 raw bottom", 24, false, false, false, D3DFMT_X8R8G8B8, opaque},
        {"24 rle top", 24, true, true, false, D3DFMT_X8R8G8B8, opaque},
        {"24 rle bottom right-to-left", 24, true, false, true, D3DFMT_X8R8G8B8, opaque},
        {"16 raw bottom", 16, false, false, false, D3DFMT_A1R5G5B5, through1555},
        {"16 raw bottom right-to-left", 16, false, false, true, D3DFMT_A1R5G5B5, through1555},
        {"24 raw top right-to-left", 24, false, true, true, D3DFMT_X8R8G8B8, opaque},
        {"16 rle top", 16, true, true, false, D3DFMT_A1R5G5B5, through1555},
    };
    for (const TgaCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = testimg::tga(p, c.bits, c.rle, c.topOrigin, c.rightToLeft);
        D3DXDecodedImage image;
        ASSERT_TRUE(d3dxDecodeImage(file.data(), file.size(), image));
        EXPECT_EQ(image.fileFormat, D3DXIFF_TGA);
        EXPECT_EQ(image.format, c.format);
        EXPECT_EQ(image.levels.size(), 1u);
        expectPicture(image, p, c.expect);
        // Passing the full size as the minimum means that a file short of just its last byte has
        // to fail too.
        expectEveryPrefixFails(file, file.size());
    }
}

TEST(D3DXImage, TgaGreyBecomesLuminance) {
    const Picture p = testimg::pattern(4, 3);
    for (bool top : {false, true}) {
        const Bytes file = testimg::tgaGrey(p, top);
        D3DXDecodedImage image;
        ASSERT_TRUE(d3dxDecodeImage(file.data(), file.size(), image));
        EXPECT_EQ(image.format, D3DFMT_L8);
        // The low byte of the source pixel is the grey value, and the multiplication copies it
        // into all three channels: 0x2A gives 0x2A2A2A, and alpha is full.
        expectPicture(image, p, [](uint32_t v) { return 0xFF000000u | (v & 0xFF) * 0x010101u; });
    }
}

TEST(D3DXImage, TgaLyingHeadersFailCleanly) {
    const Picture p = testimg::pattern(4, 4);
    D3DXDecodedImage image;
    // Makes a fresh valid 32-bit file for each call and overwrites header bytes from the given
    // offset, so that one lie at a time is tested. In the TGA header the width is at byte 12, the
    // height at 14 and the depth at 16, low byte first.
    auto patched = [&](bool rle, size_t offset, std::initializer_list<uint8_t> bytes) {
        Bytes file = testimg::tga(p, 32, rle, false);
        std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<std::ptrdiff_t>(offset));
        return file;
    };
    // A size far beyond the data, raw and run-length encoded.
    for (bool rle : {false, true}) {
        // The bytes FF 3F read as 0x3FFF, so the header claims 16383 x 16383 pixels over the data
        // of a 4 x 4 picture.
        const Bytes huge = patched(rle, 12, {0xFF, 0x3F, 0xFF, 0x3F});
        EXPECT_FALSE(d3dxDecodeImage(huge.data(), huge.size(), image));
        // A modest lie: 64 x 4 is 256 pixels where the file holds 16, so a plain limit on the size
        // would not catch it.
        const Bytes wide = patched(rle, 12, {0x40, 0x00, 0x04, 0x00});
        EXPECT_FALSE(d3dxDecodeImage(wide.data(), wide.size(), image));
    }
    const Bytes zeroWidth = patched(false, 12, {0, 0});
    EXPECT_FALSE(d3dxDecodeImage(zeroWidth.data(), zeroWidth.size(), image));
    const Bytes badDepth = patched(false, 16, {20});
    EXPECT_FALSE(d3dxDecodeImage(badDepth.data(), badDepth.size(), image));
    // Image type 1 is the colour-mapped kind, but this file was written as true colour and has no
    // map.
    const Bytes badType = patched(false, 2, {1});
    EXPECT_FALSE(d3dxDecodeImage(badType.data(), badType.size(), image));
    // An image id longer than the file.
    const Bytes longId = patched(false, 0, {0xFF});
    EXPECT_FALSE(d3dxDecodeImage(longId.data(), longId.size(), image));
    // A colour map that claims more bytes than remain.
    const Bytes longMap = patched(false, 1, {1, 2, 0, 0, 0xFF, 0xFF, 32});
    // The patch declares 65535 map entries of 32 bits, which is 262140 bytes, in front of the 64
    // bytes of pixels.
    EXPECT_FALSE(d3dxDecodeImage(longMap.data(), longMap.size(), image));
    const Bytes noise = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_FALSE(d3dxDecodeImage(noise.data(), noise.size(), image));
    // No data at all must give a plain false, without a read through the null pointer.
    EXPECT_FALSE(d3dxDecodeImage(nullptr, 0, image));
}

TEST(D3DXImage, BmpOfEveryDepthAndRowOrder) {
    // Five pixels make rows that need padding, since BMP rows end on a multiple of four bytes: 15
    // bytes are padded to 16 at 24 bits, and 10 to 12 at 16 bits.
    const Picture p = testimg::pattern(5, 3);
    struct BmpCase {
        std::string name;
        Bytes file;
        D3DFORMAT format;
        std::function<uint32_t(uint32_t)> expect;
    };
    // A plain 32-bit BMP is expected without alpha, and only the variant with an alpha mask keeps
    // it. The 5-5-5 case sets alpha before through1555, because X1R5G5B5 has no alpha bit and the
    // threshold there would otherwise turn low source alpha into 0.
    const std::vector<BmpCase> cases = {
        {"24 bottom-up", testimg::bmp(p, 24, false), D3DFMT_X8R8G8B8, opaque},
        {"24 top-down", testimg::bmp(p, 24, true), D3DFMT_X8R8G8B8, opaque},
        {"32 bottom-up", testimg::bmp(p, 32, false), D3DFMT_X8R8G8B8, opaque},
        {"16 5-5-5", testimg::bmp(p, 16, false), D3DFMT_X1R5G5B5,
         [](uint32_t v) { return through1555(v | 0xFF000000u); }},
        {"16 5-6-5 bit fields", testimg::bmpBitfields(p, 16), D3DFMT_R5G6B5, through565},
        {"32 with alpha mask", testimg::bmpBitfields(p, 32), D3DFMT_A8R8G8B8, [](uint32_t v) { return v; }},
    };
    for (const BmpCase& c : cases) {
        SCOPED_TRACE(c.name);
        D3DXDecodedImage image;
        ASSERT_TRUE(d3dxDecodeImage(c.file.data(), c.file.size(), image));
        EXPECT_EQ(image.fileFormat, D3DXIFF_BMP);
        EXPECT_EQ(image.format, c.format);
        expectPicture(image, p, c.expect);
        expectEveryPrefixFails(c.file, c.file.size());
    }
}

TEST(D3DXImage, BmpPalettesOfOneFourAndEightBits) {
    // Nine one-bit pixels take nine bits, so each row runs over into a second byte.
    Picture two{9, 2, {}};
    // Nine pixels cannot have more than nine colours, which fits the 16 entries of a 4-bit
    // palette. The odd width leaves half a byte unused at the row's end.
    Picture many = testimg::pattern(3, 3);
    for (uint32_t i = 0; i < 18; ++i) {
        // Exactly two colours, as many as one bit can index. Every third pixel takes the light
        // one, and as nine is a multiple of three, both rows come out alike.
        two.pixels.push_back(i % 3 ? 0xFF102030u : 0xFFE0D0C0u);
    }
    for (auto [bits, picture] : {std::pair{1u, &two}, std::pair{4u, &many}, std::pair{8u, &many}}) {
        SCOPED_TRACE(bits);
        const Bytes file = testimg::bmpPalette(*picture, bits);
        D3DXDecodedImage image;
        ASSERT_TRUE(d3dxDecodeImage(file.data(), file.size(), image));
        EXPECT_EQ(image.format, D3DFMT_X8R8G8B8);
        expectPicture(image, *picture, opaque);
        expectEveryPrefixFails(file, file.size());
    }
}

TEST(D3DXImage, BmpLyingHeadersFailCleanly) {
    const Picture p = testimg::pattern(4, 4);
    D3DXDecodedImage image;
    // Writes a 32-bit value over a valid 24-bit BMP. Depth and compression are neighbours, 16 bits
    // at 28 and 32 bits at 30, so a write at 28 reaches both: 24 | (7u << 16) keeps the depth of
    // 24 and sets the compression to 7.
    auto patched = [&](size_t offset, uint32_t value) {
        Bytes file = testimg::bmp(p, 24, false);
        std::memcpy(&file[offset], &value, 4);
        return file;
    };
    // The height 0x80000000 is the one negative value whose sign cannot be turned in 32 bits, so
    // the usual step from a top-down height to a row count has no valid result for it.
    for (const Bytes& file : {patched(10, 0xFFFFFFF0u), // pixel data beyond the end
                              patched(18, 100000),      // width
                              patched(22, 0x80000000u), // most negative height
                              patched(22, 0),           // no rows
                              patched(14, 8),           // header size below any known one
                              patched(30, 1),           // run-length encoded
                              patched(28, 24 | (7u << 16))}) {
        EXPECT_FALSE(d3dxDecodeImage(file.data(), file.size(), image));
    }
    // A palette that claims more colours than the file holds.
    Bytes palette = testimg::bmpPalette(p, 8);
    const uint32_t colours = 200;
    // Byte 46 is the count of colours used. 200 entries of four bytes need 800 bytes, and the
    // resize below leaves 100 after the two headers.
    std::memcpy(&palette[46], &colours, 4);
    palette.resize(14 + 40 + 100);
    EXPECT_FALSE(d3dxDecodeImage(palette.data(), palette.size(), image));
}

TEST(D3DXImage, DdsCompressedLevelsStayCompressed) {
    for (D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT3, D3DFMT_DXT5}) {
        SCOPED_TRACE(format);
        const uint32_t blockBytes = format == D3DFMT_DXT1 ? 8 : 16;
        // 8 x 4 with a full chain: 8x4 (2 blocks), 4x2, 2x1, 1x1 (1 block each).
        Bytes data;
        // Five blocks cover the chain, 2 + 1 + 1 + 1. The bytes vary with their position, so a
        // level taken from the wrong offset does not match.
        for (uint32_t i = 0; i < 5 * blockBytes; ++i) {
            data.push_back(static_cast<uint8_t>(i * 7 + 1));
        }
        const Bytes file = testimg::dds(8, 4, 4, testimg::ddsFourCC(format), data);
        D3DXDecodedImage image;
        ASSERT_TRUE(d3dxDecodeImage(file.data(), file.size(), image));
        EXPECT_EQ(image.fileFormat, D3DXIFF_DDS);
        EXPECT_EQ(image.format, format);
        ASSERT_EQ(image.levels.size(), 4u);
        // The pitch of a compressed level counts one row of blocks, not of pixels: two blocks,
        // thus 16 bytes for DXT1 and 32 for the others.
        EXPECT_EQ(image.levels[0].pitch, 2 * blockBytes);
        EXPECT_EQ(image.levels[3].width, 1u);
        EXPECT_EQ(image.levels[3].height, 1u);
        EXPECT_EQ(Bytes(image.levels[0].bits), Bytes(data.begin(), data.begin() + 2 * blockBytes));
        // The last byte of the 1 x 1 level has to be the last byte of the data, which shows that
        // the levels before it used up neither too much nor too little.
        EXPECT_EQ(image.levels[3].bits.back(), data.back());
        EXPECT_EQ(image.info().MipLevels, 4u);
        expectEveryPrefixFails(file, file.size());
    }
}

TEST(D3DXImage, DdsUncompressedLayouts) {
    const Picture p = testimg::pattern(4, 2);
    auto level32 = [&] {
        Bytes data;
        for (uint32_t v : p.pixels) {
            testimg::put32(data, v);
        }
        return data;
    };
    // Three bytes a pixel, blue first, with the source alpha dropped. That is why this case
    // expects opaque pixels.
    auto level24 = [&] {
        Bytes data;
        for (uint32_t v : p.pixels) {
            data.insert(data.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                                     static_cast<uint8_t>(v >> 16)});
        }
        return data;
    };
    // Red goes first in memory and blue third, in line with the masks of the A8B8G8R8 case. The
    // decoder has to swap the two to reach A8R8G8B8.
    auto levelAbgr = [&] {
        Bytes data;
        for (uint32_t v : p.pixels) {
            data.insert(data.end(), {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                                     static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 24)});
        }
        return data;
    };
    // Stores the low byte alone. The same data serves as alpha in the A8 case and as grey in the
    // luminance check after the loop.
    auto level8 = [&] {
        Bytes data;
        for (uint32_t v : p.pixels) {
            data.push_back(static_cast<uint8_t>(v));
        }
        return data;
    };
    struct DdsCase {
        std::string name;
        testimg::DdsLayout layout;
        Bytes data;
        D3DFORMAT format;
        std::function<uint32_t(uint32_t)> expect;
    };
    const std::vector<DdsCase> cases = {
        {"A8R8G8B8", testimg::ddsRgb(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000), level32(), D3DFMT_A8R8G8B8,
         [](uint32_t v) { return v; }},
        {"X8R8G8B8", testimg::ddsRgb(32, 0xFF0000, 0xFF00, 0xFF, 0), level32(), D3DFMT_X8R8G8B8, opaque},
        {"format number as code", testimg::ddsFourCC(D3DFMT_A8R8G8B8), level32(), D3DFMT_A8R8G8B8,
         [](uint32_t v) { return v; }},
        {"R8G8B8 widened", testimg::ddsRgb(24, 0xFF0000, 0xFF00, 0xFF, 0), level24(), D3DFMT_A8R8G8B8,
         opaque},
        {"A8B8G8R8 widened", testimg::ddsRgb(32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000), levelAbgr(),
         D3DFMT_A8R8G8B8, [](uint32_t v) { return v; }},
        {"A8", testimg::ddsRgb(8, 0, 0, 0, 0xFF), level8(), D3DFMT_A8,
         [](uint32_t v) { return (v & 0xFF) << 24; }},
    };
    for (const DdsCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = testimg::dds(p.width, p.height, 1, c.layout, c.data);
        D3DXDecodedImage image;
        ASSERT_TRUE(d3dxDecodeImage(file.data(), file.size(), image));
        EXPECT_EQ(image.format, c.format);
        expectPicture(image, p, c.expect);
        expectEveryPrefixFails(file, file.size());
    }
    testimg::DdsLayout luminance = testimg::ddsRgb(8, 0xFF, 0, 0, 0);
    // This flag marks the 8-bit channel as luminance, so the decoder has to choose L8 here and not
    // A8.
    luminance.flags = 0x20000;
    const Bytes file = testimg::dds(p.width, p.height, 1, luminance, level8());
    D3DXDecodedImage image;
    ASSERT_TRUE(d3dxDecodeImage(file.data(), file.size(), image));
    EXPECT_EQ(image.format, D3DFMT_L8);
    // L8 unpacks to the same value in three channels with full alpha, so a stored 0x04 reads as
    // 0xFF040404.
    EXPECT_EQ(pixelOf(image, 3, 1), 0xFF040404u);
}

TEST(D3DXImage, DdsLyingHeadersFailCleanly) {
    Bytes data(8 * 2, 0x55);
    D3DXDecodedImage image;
    // Captures data by reference: the assign further down also changes what later calls put into
    // the file.
    auto file = [&](uint32_t w, uint32_t h, uint32_t mips, const testimg::DdsLayout& layout) {
        return testimg::dds(w, h, mips, layout, data);
    };
    // The untouched file has to decode first, or the failures below would prove nothing. Two DXT1
    // blocks are exactly one 8 x 4 level.
    const Bytes good = file(8, 4, 1, testimg::ddsFourCC(D3DFMT_DXT1));
    ASSERT_TRUE(d3dxDecodeImage(good.data(), good.size(), image));
    // Each entry asks for something the 16 data bytes or the decoder cannot give. Three levels of
    // 8 x 4 need 2 + 1 + 1 blocks, 32 bytes; 16384 x 16384 in DXT1 needs 128 MiB; the 4 x 4
    // picture at 32 bits needs 64 bytes.
    for (Bytes bad : {file(8, 4, 3, testimg::ddsFourCC(D3DFMT_DXT1)), // levels missing
                      file(16384, 16384, 1, testimg::ddsFourCC(D3DFMT_DXT1)),
                      file(0x7FFFFFFF, 4, 1, testimg::ddsFourCC(D3DFMT_DXT1)),
                      file(8, 0, 1, testimg::ddsFourCC(D3DFMT_DXT1)),
                      file(8, 4, 1, testimg::ddsFourCC(D3DFMT_DXT2)), // not supported
                      file(8, 4, 1, testimg::ddsFourCC(0x12345678)),
                      file(4, 4, 1, testimg::ddsRgb(32, 0xFF0000, 0xFF00, 0xFF, 0)) /* pixels beyond */}) {
        EXPECT_FALSE(d3dxDecodeImage(bad.data(), bad.size(), image));
    }
    Bytes wrongSize = good;
    // The DDS header states its own size here, right after the four-byte magic, and 124 is the
    // only valid value.
    wrongSize[4] = 100;
    EXPECT_FALSE(d3dxDecodeImage(wrongSize.data(), wrongSize.size(), image));
    Bytes cube = good;
    cube[113] = 0x02; // cube-map capability
    EXPECT_FALSE(d3dxDecodeImage(cube.data(), cube.size(), image));
    // A mip count beyond the chain is cut to the chain (8 x 4 has four levels).
    data.assign(8 * 5, 0x11);
    const Bytes manyLevels = file(8, 4, 200, testimg::ddsFourCC(D3DFMT_DXT1));
    ASSERT_TRUE(d3dxDecodeImage(manyLevels.data(), manyLevels.size(), image));
    EXPECT_EQ(image.levels.size(), 4u);
}

TEST(D3DXImage, JpegColourAndGrey) {
    Picture p{16, 16, {}};
    // Red rises with x, green with y, and blue stays at 0x80. A smooth picture loses little in
    // JPEG compression, which allows a narrow tolerance.
    for (uint32_t y = 0; y < 16; ++y) {
        for (uint32_t x = 0; x < 16; ++x) {
            p.pixels.push_back(0xFF000000u | (x * 16) << 16 | (y * 16) << 8 | 0x80);
        }
    }
    for (bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "grey" : "colour");
        const Bytes file = testimg::jpeg(p, grey, 100);
        D3DXDecodedImage image;
        ASSERT_TRUE(d3dxDecodeImage(file.data(), file.size(), image));
        EXPECT_EQ(image.fileFormat, D3DXIFF_JPG);
        EXPECT_EQ(image.format, D3DFMT_X8R8G8B8);
        ASSERT_EQ(image.width(), 16u);
        ASSERT_EQ(image.height(), 16u);
        for (auto [x, y] : {std::pair{0u, 0u}, std::pair{15u, 3u}, std::pair{7u, 12u}}) {
            const uint32_t got = pixelOf(image, x, y);
            // The low byte is 0x80 in every source pixel, so the grey file is expected to be flat,
            // with no trace of the red and green ramps.
            const uint32_t want = grey ? 0xFF808080u : p.at(x, y);
            EXPECT_EQ(got >> 24, 0xFFu);
            // JPEG is lossy, so each colour channel may be off by up to 12 steps of 255. Only
            // alpha is compared exactly.
            for (int shift : {16, 8, 0}) {
                EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((want >> shift) & 0xFF),
                            12)
                    << x << "," << y << " shift " << shift;
            }
        }
    }
}

TEST(D3DXImage, JpegDamageFailsInsteadOfEndingTheProcess) {
    const Bytes file = testimg::jpeg(testimg::pattern(32, 24), false, 90);
    D3DXDecodedImage image;
    // The cuts run from inside the first markers to ten bytes before the end, where almost all of
    // the picture data is present and the decode must still fail.
    for (size_t n : {size_t{3}, size_t{20}, file.size() / 3, file.size() / 2, file.size() - 10}) {
        EXPECT_FALSE(d3dxDecodeImage(file.data(), n, image)) << n << " bytes";
    }
    // Lying header: the frame claims 8192 x 8192 with the data of a small picture.
    Bytes huge = file;
    for (size_t i = 0; i + 8 < huge.size(); ++i) {
        // FF C0 opens the baseline frame header. After the marker come two bytes of length and one
        // of precision, so the height is at i + 5 and the width at i + 7, high byte first: 20 00
        // is 8192. The loop bound keeps all four writes inside the file.
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
            huge[i + 5] = 0x20, huge[i + 6] = 0x00, huge[i + 7] = 0x20, huge[i + 8] = 0x00;
            break;
        }
    }
    EXPECT_FALSE(d3dxDecodeImage(huge.data(), huge.size(), image));
    // Scribbled data: decodes or fails, but returns.
    Bytes scribbled = file;
    for (size_t i = scribbled.size() / 2; i < scribbled.size() / 2 + 40; ++i) {
        scribbled[i] ^= 0x5A;
    }
    // The result is ignored on purpose, since damaged picture data may still decode to something.
    // The test is that the call comes back.
    d3dxDecodeImage(scribbled.data(), scribbled.size(), image);
    Bytes noMarkers = {0xFF, 0xD8, 0xFF, 0xFF, 0xFF, 0x00};
    EXPECT_FALSE(d3dxDecodeImage(noMarkers.data(), noMarkers.size(), image));
}

// Writes the fuzz seeds: VR_FUZZ_SEED_DIR=tests/fuzz/corpus/fuzz_d3dx_images test_platform_d3dx
// --gtest_also_run_disabled_tests --gtest_filter='*WriteFuzzSeeds'
TEST(D3DXImage, DISABLED_WriteFuzzSeeds) {
    const char* dir = std::getenv("VR_FUZZ_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    const Picture p = testimg::pattern(6, 5);
    // The sizes follow the 8 x 8 DXT1 seed with three levels: four blocks for 8 x 8, then one each
    // for 4 x 4 and 2 x 2, eight bytes a block.
    std::vector<uint8_t> dxt(8 * 4 + 8 + 8, 0x5A);
    const std::vector<std::pair<std::string, Bytes>> seeds = {
        {"tga32rle.tga", testimg::tga(p, 32, true, false)},
        {"tga24top.tga", testimg::tga(p, 24, false, true)},
        {"tga16.tga", testimg::tga(p, 16, true, true, true)},
        {"grey.tga", testimg::tgaGrey(p, false)},
        {"bmp24.bmp", testimg::bmp(p, 24, false)},
        {"bmp4.bmp", testimg::bmpPalette(testimg::pattern(3, 2), 4)},
        {"bmp565.bmp", testimg::bmpBitfields(p, 16)},
        {"dxt1.dds", testimg::dds(8, 8, 3, testimg::ddsFourCC(D3DFMT_DXT1), dxt)},
        {"dxt5.dds", testimg::dds(4, 4, 1, testimg::ddsFourCC(D3DFMT_DXT5), Bytes(16, 0xA5))},
        {"rgb24.dds", testimg::dds(2, 2, 1, testimg::ddsRgb(24, 0xFF0000, 0xFF00, 0xFF, 0), Bytes(12, 0x33))},
        {"colour.jpg", testimg::jpeg(p, false, 75)},
        {"grey.jpg", testimg::jpeg(p, true, 50)},
    };
    for (const auto& [name, bytes] : seeds) {
        const std::string path = std::string(dir) + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        // The directory has to exist already, because fopen does not create it. Seeds of the same
        // name are overwritten.
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}
