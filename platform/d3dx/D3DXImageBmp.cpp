// BMP: Windows and OS/2 headers, 1/4/8-bit palettes, 16/24/32-bit pixels, channel masks, bottom-up
// and top-down rows. 16-bit 5-5-5 and 5-6-5 pictures keep their format; everything else becomes
// X8R8G8B8 (A8R8G8B8 when the header gives an alpha mask). Run-length encoded files are refused.

#include "platform/d3dx/D3DXByteReader.h"
#include "platform/d3dx/D3DXImage.h"
#include "platform/d3dx/D3DXLog.h"

#include <cstring>

namespace {

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_BITFIELDS = 3;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;

// Header fields as read from the file. The sides are 64-bit so that a negative height, which marks
// top-down rows, can be negated even at the 32-bit minimum.
struct BmpInfo {
    uint32_t headerSize = 0;
    int64_t width = 0;
    int64_t height = 0;
    uint32_t bitCount = 0;
    uint32_t compression = BI_RGB;
    uint32_t colorsUsed = 0;
    uint32_t rMask = 0, gMask = 0, bMask = 0, aMask = 0;
};

bool readInfo(D3DXByteReader& in, BmpInfo& info) {
    info.headerSize = in.u32();
    if (info.headerSize == kCoreHeaderSize) {
        // This short header has unsigned 16-bit sides and neither compression nor masks, so the
        // defaults of BmpInfo stand and its rows are always taken as bottom-up.
        info.width = in.u16();
        info.height = in.u16();
        in.u16(); // planes
        info.bitCount = in.u16();
        return !in.failed();
    }
    if (info.headerSize < kInfoHeaderSize) {
        return false;
    }
    // The header size counts its own four bytes, already read, so the start lies 4 back.
    const size_t start = in.position() - 4;
    info.width = in.i32();
    info.height = in.i32();
    in.u16(); // planes
    info.bitCount = in.u16();
    info.compression = in.u32();
    in.skip(12); // image size, resolution
    info.colorsUsed = in.u32();
    in.u32(); // important colours
    if (info.headerSize > kInfoHeaderSize || info.compression == BI_BITFIELDS) {
        // Masks follow the 40-byte header, inside larger headers or after the plain one.
        info.rMask = in.u32();
        info.gMask = in.u32();
        info.bMask = in.u32();
        // The alpha mask occupies bytes 52 to 55, so only a header of at least 56 bytes holds it.
        if (info.headerSize >= 56) {
            info.aMask = in.u32();
        }
    }
    const size_t end = start + info.headerSize;
    // Skips the remaining fields of a larger header so that the palette is read from the right
    // place; the position test keeps the reader from moving backwards.
    if (info.headerSize > kInfoHeaderSize && in.position() < end) {
        in.seek(end);
    }
    return !in.failed();
}

void defaultMasks(BmpInfo& info) {
    // Masks from the file count only in bit-field mode with at least one colour mask set.
    // Otherwise those read from a larger header are replaced and alpha is dropped, giving an
    // opaque picture.
    if (info.compression == BI_BITFIELDS && (info.rMask | info.gMask | info.bMask)) {
        return;
    }
    info.aMask = 0;
    if (info.bitCount == 16) {
        info.rMask = 0x7C00, info.gMask = 0x03E0, info.bMask = 0x001F;
    } else {
        info.rMask = 0xFF0000, info.gMask = 0xFF00, info.bMask = 0xFF;
    }
}

D3DFORMAT bmpOutputFormat(const BmpInfo& info) {
    // Only these two layouts match a 16-bit output format bit for bit; other masks, such as 4-4-4,
    // or any alpha mask send the picture through 32-bit conversion.
    if (info.bitCount == 16 && info.aMask == 0 && info.bMask == 0x001F) {
        if (info.rMask == 0x7C00 && info.gMask == 0x03E0) {
            return D3DFMT_X1R5G5B5;
        }
        if (info.rMask == 0xF800 && info.gMask == 0x07E0) {
            return D3DFMT_R5G6B5;
        }
    }
    return (info.bitCount >= 16 && info.aMask) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

bool readPalette(D3DXByteReader& in, const BmpInfo& info, std::vector<uint32_t>& palette) {
    const uint32_t maxColors = 1u << info.bitCount;
    const uint32_t count = info.colorsUsed && info.colorsUsed < maxColors ? info.colorsUsed : maxColors;
    const uint32_t entryBytes = info.headerSize == kCoreHeaderSize ? 3 : 4;
    // The table has an entry for every value a pixel can hold, whatever count the file gives, so
    // lookups need no range check. With 4 bits and 10 colours, entries 10 to 15 stay opaque black.
    palette.assign(maxColors, 0xFF000000u);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = in.bytes(entryBytes);
        if (!e) {
            return false;
        }
        // Entries are stored blue, green, red; a fourth byte, if present, is ignored.
        palette[i] =
            0xFF000000u | (static_cast<uint32_t>(e[2]) << 16) | (static_cast<uint32_t>(e[1]) << 8) | e[0];
    }
    return true;
}

// One stored pixel of row as a packed value (palette index for up to 8 bits).
uint32_t storedPixel(const uint8_t* row, uint32_t x, uint32_t bitCount) {
    switch (bitCount) {
    case 1:
        // The leftmost pixel is in the highest bits: at 4 bits, x = 3 is the low half of row[1].
        return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
        return (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
    case 8:
        return row[x];
    case 16:
        return static_cast<uint32_t>(row[x * 2] | (row[x * 2 + 1] << 8));
    case 24:
        return static_cast<uint32_t>(row[x * 3] | (row[x * 3 + 1] << 8) | (row[x * 3 + 2] << 16));
    default:
        return static_cast<uint32_t>(row[x * 4]) | (static_cast<uint32_t>(row[x * 4 + 1]) << 8) |
               (static_cast<uint32_t>(row[x * 4 + 2]) << 16) | (static_cast<uint32_t>(row[x * 4 + 3]) << 24);
    }
}

void convertRow(const uint8_t* src, const BmpInfo& info, const std::vector<uint32_t>& palette,
                D3DFORMAT format, uint8_t* dst, uint32_t width) {
    for (uint32_t x = 0; x < width; ++x) {
        const uint32_t v = storedPixel(src, x, info.bitCount);
        if (format == D3DFMT_X1R5G5B5 || format == D3DFMT_R5G6B5) {
            dst[x * 2] = static_cast<uint8_t>(v);
            dst[x * 2 + 1] = static_cast<uint8_t>(v >> 8);
            continue;
        }
        uint32_t argb = 0;
        if (info.bitCount <= 8) {
            argb = palette[v];
        } else {
            const uint32_t a = info.aMask ? d3dxMaskChannel(v, info.aMask) : 0xFF;
            argb = (a << 24) | (d3dxMaskChannel(v, info.rMask) << 16) |
                   (d3dxMaskChannel(v, info.gMask) << 8) | d3dxMaskChannel(v, info.bMask);
        }
        std::memcpy(dst + x * 4, &argb, 4);
    }
}

} // namespace

bool d3dxDecodeBmp(const uint8_t* data, size_t size, D3DXDecodedImage& out) {
    D3DXByteReader in(data, size);
    // Skips to the pixel offset; the signature is not checked here.
    in.skip(10);
    const uint32_t pixelOffset = in.u32();
    BmpInfo info;
    if (in.failed() || !readInfo(in, info)) {
        d3dxLog("D3DX: BMP header truncated or unknown (%zu bytes)\n", size);
        return false;
    }
    const bool topDown = info.height < 0;
    const int64_t height = topDown ? -info.height : info.height;
    const bool knownDepth = info.bitCount == 1 || info.bitCount == 4 || info.bitCount == 8 ||
                            info.bitCount == 16 || info.bitCount == 24 || info.bitCount == 32;
    const bool knownCompression =
        info.compression == BI_RGB ||
        (info.compression == BI_BITFIELDS && (info.bitCount == 16 || info.bitCount == 32));
    // Must pass before readPalette, which shifts by bitCount to size its table.
    if (!knownDepth || !knownCompression) {
        d3dxLog("D3DX: BMP with %u bits and compression %u not supported\n", info.bitCount, info.compression);
        return false;
    }
    if (info.width <= 0 ||
        !d3dxImageSizeAcceptable(static_cast<uint64_t>(info.width), static_cast<uint64_t>(height))) {
        d3dxLog("D3DX: BMP size %lld x %lld refused\n", static_cast<long long>(info.width),
                static_cast<long long>(info.height));
        return false;
    }
    std::vector<uint32_t> palette;
    if (info.bitCount <= 8 && !readPalette(in, info, palette)) {
        d3dxLog("D3DX: BMP palette truncated\n");
        return false;
    }
    defaultMasks(info);

    const auto width = static_cast<uint32_t>(info.width);
    const auto rows = static_cast<uint32_t>(height);
    // Stored rows are padded to four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, so 16 bytes for 15 used.
    const size_t storedPitch = (static_cast<size_t>(width) * info.bitCount + 31) / 32 * 4;
    // The pixels are found by the offset in the file header, not by where the palette ended.
    // Checking the whole block here lets convertRow read without bounds checks.
    if (!in.seek(pixelOffset) || in.remaining() < storedPitch * rows) {
        d3dxLog("D3DX: BMP pixels truncated (%u x %u, %u bits, %zu bytes)\n", width, rows, info.bitCount,
                size);
        return false;
    }
    const uint8_t* pixels = in.bytes(storedPitch * rows);
    const D3DFORMAT format = bmpOutputFormat(info);
    const UINT outBytes = (format == D3DFMT_X1R5G5B5 || format == D3DFMT_R5G6B5) ? 2 : 4;
    D3DXImageLevel level;
    level.width = width;
    level.height = rows;
    level.pitch = width * outBytes;
    level.bits.resize(static_cast<size_t>(level.pitch) * rows);
    for (uint32_t y = 0; y < rows; ++y) {
        // The output is top row first, so bottom-up files are read from the end: with 3 rows,
        // output row 0 comes from stored row 2.
        const uint32_t srcRow = topDown ? y : rows - 1 - y;
        convertRow(pixels + srcRow * storedPitch, info, palette, format,
                   &level.bits[static_cast<size_t>(y) * level.pitch], width);
    }
    // The result is written only after everything has succeeded. The level is appended, so levels
    // must be empty on entry; d3dxDecodeImage sees to that.
    out.fileFormat = D3DXIFF_BMP;
    out.format = format;
    out.levels.push_back(std::move(level));
    return true;
}
