/*
 * Converts texture levels between their stored formats and 32-bit ARGB images. Unpacking and
 * packing go pixel by pixel for the plain formats and in 4 x 4 blocks for DXT, where the block
 * codec does the colour work. The small format queries drive both directions: a pixel size of 0
 * marks a format as not plain, and callers reject unsupported formats before the pixel helpers
 * run. Pitch is the byte distance between stored rows, which for DXT are rows of blocks.
 */
#include "platform/d3dx/D3DXPixels.h"

#include <algorithm>
#include <cstring>

namespace {

// A channel of n bits widened to 8 bits and back, rounding to the nearest step.
uint32_t widen(uint32_t value, uint32_t bits) {
    const uint32_t max = (1u << bits) - 1;
    // Adding half the divisor rounds to nearest: the 5-bit value 16 gives (4080 + 15) / 31 = 132.
    // The largest value maps to exactly 255.
    return (value * 255 + max / 2) / max;
}

uint32_t narrow(uint32_t value, uint32_t bits) {
    const uint32_t max = (1u << bits) - 1;
    // Undoes widen: 132 at 5 bits gives (132 * 31 + 127) / 255 = 16. value must not exceed 255, or
    // the result would spill into the neighbouring channel.
    return (value * max + 127) / 255;
}

uint32_t channelOf(uint32_t argb, int shift) {
    return (argb >> shift) & 0xFF;
}

uint32_t read16(const uint8_t* p) {
    // Assembling the low byte first works at odd addresses and does not depend on the byte order
    // of the host.
    return static_cast<uint32_t>(p[0] | (p[1] << 8));
}

uint32_t unpackPixel(D3DFORMAT format, const uint8_t* p) {
    switch (format) {
    case D3DFMT_A8R8G8B8: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    case D3DFMT_X8R8G8B8: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        // The unused byte may hold anything in the stored level, so alpha is forced to opaque.
        return v | 0xFF000000u;
    }
    case D3DFMT_R5G6B5: {
        const uint32_t v16 = read16(p);
        // The top field needs no mask because read16 returns at most 16 bits.
        return 0xFF000000u | (widen(v16 >> 11, 5) << 16) | (widen((v16 >> 5) & 0x3F, 6) << 8) |
               widen(v16 & 0x1F, 5);
    }
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
        const uint32_t v16 = read16(p);
        const uint32_t a = (format == D3DFMT_X1R5G5B5 || (v16 & 0x8000)) ? 0xFF : 0;
        return (a << 24) | (widen((v16 >> 10) & 0x1F, 5) << 16) | (widen((v16 >> 5) & 0x1F, 5) << 8) |
               widen(v16 & 0x1F, 5);
    }
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: {
        const uint32_t v16 = read16(p);
        const uint32_t a = format == D3DFMT_X4R4G4B4 ? 0xFF : widen(v16 >> 12, 4);
        return (a << 24) | (widen((v16 >> 8) & 0xF, 4) << 16) | (widen((v16 >> 4) & 0xF, 4) << 8) |
               widen(v16 & 0xF, 4);
    }
    case D3DFMT_A8:
        // Colour is left black, as this format stores alpha only.
        return static_cast<uint32_t>(p[0]) << 24;
    default: // D3DFMT_L8
        // The multiplication repeats the byte in red, green and blue: 0x80 becomes 0x808080. Other
        // formats would land here too, so callers filter them out first.
        return 0xFF000000u | (static_cast<uint32_t>(p[0]) * 0x010101u);
    }
}

void packPixel(D3DFORMAT format, uint32_t argb, uint8_t* p) {
    const uint32_t a = channelOf(argb, 24), r = channelOf(argb, 16), g = channelOf(argb, 8),
                   b = channelOf(argb, 0);
    uint32_t v16 = 0;
    switch (format) {
    case D3DFMT_A8R8G8B8:
        std::memcpy(p, &argb, 4);
        return;
    case D3DFMT_X8R8G8B8: {
        const uint32_t v = argb | 0xFF000000u;
        std::memcpy(p, &v, 4);
        return;
    }
    case D3DFMT_R5G6B5:
        v16 = (narrow(r, 5) << 11) | (narrow(g, 6) << 5) | narrow(b, 5);
        break;
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: {
        // One bit of alpha is cut at the middle, 128 and above being opaque; the X format has its
        // spare bit set.
        const uint32_t alphaBit = (format == D3DFMT_X1R5G5B5 || a >= 128) ? 0x8000 : 0;
        v16 = alphaBit | (narrow(r, 5) << 10) | (narrow(g, 5) << 5) | narrow(b, 5);
        break;
    }
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4: {
        const uint32_t alpha = format == D3DFMT_X4R4G4B4 ? 0xF : narrow(a, 4);
        v16 = (alpha << 12) | (narrow(r, 4) << 8) | (narrow(g, 4) << 4) | narrow(b, 4);
        break;
    }
    case D3DFMT_A8:
        p[0] = static_cast<uint8_t>(a);
        return;
    default: // D3DFMT_L8: luminance of the colour
        // The weights add up to 10000 and 5000 rounds to nearest, so a grey comes back unchanged,
        // while pure green gives 1828760 / 10000 = 182.
        p[0] = static_cast<uint8_t>((r * 2126 + g * 7152 + b * 722 + 5000) / 10000);
        return;
    }
    // Only the 16-bit formats reach this point; the low byte goes first to match read16.
    p[0] = static_cast<uint8_t>(v16);
    p[1] = static_cast<uint8_t>(v16 >> 8);
}

UINT bytesPerPixel(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 4;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        return 2;
    case D3DFMT_A8:
    case D3DFMT_L8:
        return 1;
    default:
        // Zero also covers the DXT formats, whose size is counted per block.
        return 0;
    }
}

UINT dxtBlockBytes(D3DFORMAT format) {
    return format == D3DFMT_DXT1 ? 8 : 16;
}

} // namespace

bool d3dxIsDxtFormat(D3DFORMAT format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
}

bool d3dxIsConvertibleFormat(D3DFORMAT format) {
    return bytesPerPixel(format) != 0 || d3dxIsDxtFormat(format);
}

bool d3dxFormatHasAlpha(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_A8:
    // DXT1 counts as having alpha because its blocks can mark pixels as transparent.
    case D3DFMT_DXT1:
    case D3DFMT_DXT3:
    case D3DFMT_DXT5:
        return true;
    default:
        return false;
    }
}

UINT d3dxRowBytes(D3DFORMAT format, UINT width) {
    if (d3dxIsDxtFormat(format)) {
        // Partial blocks are stored whole: a DXT1 row 5 pixels wide takes (5 + 3) / 4 = 2 blocks,
        // 16 bytes.
        return (width + 3) / 4 * dxtBlockBytes(format);
    }
    return width * bytesPerPixel(format);
}

UINT d3dxRowCount(D3DFORMAT format, UINT height) {
    return d3dxIsDxtFormat(format) ? (height + 3) / 4 : height;
}

bool d3dxUnpack(D3DFORMAT format, const uint8_t* bits, UINT pitch, UINT width, UINT height,
                D3DXArgbImage& out) {
    // Rejected before out is replaced, so a failed call leaves the caller's image as it was.
    if (!d3dxIsConvertibleFormat(format)) {
        return false;
    }
    out = D3DXArgbImage(width, height);
    if (d3dxIsDxtFormat(format)) {
        uint32_t block[16];
        for (UINT by = 0; by < (height + 3) / 4; ++by) {
            for (UINT bx = 0; bx < (width + 3) / 4; ++bx) {
                d3dxDecodeDxtBlock(
                    format, bits + static_cast<size_t>(by) * pitch + bx * dxtBlockBytes(format), block);
                for (UINT i = 0; i < 16; ++i) {
                    const UINT x = bx * 4 + i % 4, y = by * 4 + i / 4;
                    // A block at the edge decodes to 16 pixels even if fewer belong to the level.
                    // At width 6 the second block covers x = 4 to 7, and 6 and 7 are dropped.
                    if (x < width && y < height) {
                        out.at(x, y) = block[i];
                    }
                }
            }
        }
        return true;
    }
    const UINT bpp = bytesPerPixel(format);
    for (UINT y = 0; y < height; ++y) {
        // The cast makes the offset a size_t before multiplying, so it is not limited to 32 bits
        // where size_t is wider.
        const uint8_t* row = bits + static_cast<size_t>(y) * pitch;
        for (UINT x = 0; x < width; ++x) {
            out.at(x, y) = unpackPixel(format, row + static_cast<size_t>(x) * bpp);
        }
    }
    return true;
}

bool d3dxPack(const D3DXArgbImage& image, D3DFORMAT format, uint8_t* bits, UINT pitch) {
    if (!d3dxIsConvertibleFormat(format)) {
        return false;
    }
    if (d3dxIsDxtFormat(format)) {
        uint32_t block[16];
        for (UINT by = 0; by < (image.height + 3) / 4; ++by) {
            for (UINT bx = 0; bx < (image.width + 3) / 4; ++bx) {
                // Pixels beyond a level smaller than a block repeat its last row and column.
                for (UINT i = 0; i < 16; ++i) {
                    // Subtracting 1 cannot wrap around here, since an image with a zero width or
                    // height has no blocks to loop over.
                    const UINT x = std::min(bx * 4 + i % 4, image.width - 1);
                    const UINT y = std::min(by * 4 + i / 4, image.height - 1);
                    block[i] = image.at(x, y);
                }
                d3dxEncodeDxtBlock(format, block,
                                   bits + static_cast<size_t>(by) * pitch + bx * dxtBlockBytes(format));
            }
        }
        return true;
    }
    const UINT bpp = bytesPerPixel(format);
    for (UINT y = 0; y < image.height; ++y) {
        // Rows advance by pitch but only the pixels are written; padding bytes at the end of a row
        // keep their contents.
        uint8_t* row = bits + static_cast<size_t>(y) * pitch;
        for (UINT x = 0; x < image.width; ++x) {
            packPixel(format, image.at(x, y), row + static_cast<size_t>(x) * bpp);
        }
    }
    return true;
}
