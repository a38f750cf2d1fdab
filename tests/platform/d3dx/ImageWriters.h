#pragma once
// Writers of small image files for the decoder tests and the fuzz seeds. Pictures are given as
// 32-bit ARGB pixels (0xAARRGGBB), top row first.

#include <cstdint>
#include <vector>

namespace testimg {

using Bytes = std::vector<uint8_t>;

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(uint32_t x, uint32_t y) const { return pixels[y * width + x]; }
};

// A picture whose pixels all differ: a = 0x80 + x, r = 16 x, g = 16 y, b = x + y.
Picture pattern(uint32_t width, uint32_t height);

void put16(Bytes& out, uint32_t v);
void put32(Bytes& out, uint32_t v);

// TGA true colour (16, 24 or 32 bits), raw (type 2) or run-length encoded (type 10).
Bytes tga(const Picture& p, uint32_t bits, bool rle, bool topOrigin, bool rightToLeft = false);
// TGA grey (type 3), 8 bits of the picture's blue channel.
Bytes tgaGrey(const Picture& p, bool topOrigin);

// BMP with a 40-byte header: 24 or 32 bits, or 16 bits 5-5-5; bottom-up unless topDown.
Bytes bmp(const Picture& p, uint32_t bits, bool topDown);
// BMP with a palette of the picture's distinct colours (1, 4 or 8 bits).
Bytes bmpPalette(const Picture& p, uint32_t bits);
// BMP, 124-byte header with bit fields: 16-bit 5-6-5 (alpha false) or 32-bit with an alpha mask.
Bytes bmpBitfields(const Picture& p, uint32_t bits);

// DDS header and the given level data (already in the file's layout).
struct DdsLayout {
    uint32_t flags = 0; // pixel format flags
    uint32_t fourCC = 0;
    uint32_t bitCount = 0;
    uint32_t masks[4] = {}; // r, g, b, a
};
Bytes dds(uint32_t width, uint32_t height, uint32_t mipCount, const DdsLayout& layout, const Bytes& data);
DdsLayout ddsFourCC(uint32_t code);
DdsLayout ddsRgb(uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a);

// JPEG through libjpeg: colour (3 components) or grey (the blue channel).
Bytes jpeg(const Picture& p, bool grey, int quality);

} // namespace testimg
