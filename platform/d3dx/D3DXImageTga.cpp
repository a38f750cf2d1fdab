// TGA: true-colour (types 2 and 10, run-length encoded) and grey (types 3 and 11) pictures with any
// origin. 16-bit pixels stay 1-5-5-5, 24-bit ones gain an opaque fourth byte, 32-bit ones keep alpha.

#include "platform/d3dx/D3DXByteReader.h"
#include "platform/d3dx/D3DXImage.h"
#include "platform/d3dx/D3DXLog.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kTrueColour = 2;
constexpr uint8_t kGrey = 3;
constexpr uint8_t kTrueColourRle = 10;
constexpr uint8_t kGreyRle = 11;
constexpr uint8_t kTopOrigin = 0x20;
constexpr uint8_t kRightOrigin = 0x10;

struct TgaHeader {
    uint8_t idLength = 0;
    uint8_t colorMapType = 0;
    uint8_t imageType = 0;
    uint16_t colorMapLength = 0;
    uint8_t colorMapEntryBits = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t bitsPerPixel = 0;
    uint8_t descriptor = 0;
};

bool readTgaHeader(D3DXByteReader& in, TgaHeader& h) {
    h.idLength = in.u8();
    h.colorMapType = in.u8();
    h.imageType = in.u8();
    in.u16(); // first colour-map entry
    h.colorMapLength = in.u16();
    h.colorMapEntryBits = in.u8();
    in.u16(); // x origin
    in.u16(); // y origin
    h.width = in.u16();
    h.height = in.u16();
    h.bitsPerPixel = in.u8();
    h.descriptor = in.u8();
    return !in.failed();
}

bool isGrey(const TgaHeader& h) {
    return h.imageType == kGrey || h.imageType == kGreyRle;
}

bool headerConsistent(const TgaHeader& h) {
    if (h.colorMapType > 1 || (h.descriptor & 0xC0) != 0) {
        return false;
    }
    switch (h.imageType) {
    case kTrueColour:
    case kTrueColourRle:
        return h.bitsPerPixel == 16 || h.bitsPerPixel == 24 || h.bitsPerPixel == 32;
    case kGrey:
    case kGreyRle:
        return h.bitsPerPixel == 8;
    default:
        return false;
    }
}

D3DFORMAT tgaOutputFormat(const TgaHeader& h) {
    if (isGrey(h)) {
        return D3DFMT_L8;
    }
    switch (h.bitsPerPixel) {
    case 16:
        return (h.descriptor & 0x0F) ? D3DFMT_A1R5G5B5 : D3DFMT_X1R5G5B5;
    case 24:
        return D3DFMT_X8R8G8B8;
    default:
        return D3DFMT_A8R8G8B8;
    }
}

// Unpacks the run-length encoded width x height pixels, in file order, into pixels (bytes per pixel
// each).
bool readRunLengthPixels(D3DXByteReader& in, const TgaHeader& h, UINT bytesPerPixel,
                         std::vector<uint8_t>& pixels) {
    const size_t count = static_cast<size_t>(h.width) * h.height;
    // Every packet covers at most 128 pixels with at least 1 + bytesPerPixel bytes: refuse a claim
    // that the remaining bytes cannot hold before allocating for it.
    if (in.remaining() < (count + 127) / 128 * (1 + bytesPerPixel)) {
        return false;
    }
    pixels.resize(count * bytesPerPixel);
    size_t done = 0;
    while (done < count) {
        const uint8_t packet = in.u8();
        const size_t run = std::min<size_t>((packet & 0x7F) + 1, count - done);
        if (packet & 0x80) {
            const uint8_t* value = in.bytes(bytesPerPixel);
            if (!value) {
                return false;
            }
            for (size_t i = 0; i < run; ++i) {
                std::memcpy(&pixels[(done + i) * bytesPerPixel], value, bytesPerPixel);
            }
        } else {
            const uint8_t* values = in.bytes(run * bytesPerPixel);
            if (!values) {
                return false;
            }
            std::memcpy(&pixels[done * bytesPerPixel], values, run * bytesPerPixel);
        }
        done += run;
    }
    return !in.failed();
}

// The stored pixels in file order: a view of the file for uncompressed pictures, else unpacked
// into storage. Null when the file is short.
const uint8_t* storedPixels(D3DXByteReader& in, const TgaHeader& h, UINT bytesPerPixel,
                            std::vector<uint8_t>& storage) {
    if (h.imageType == kTrueColour || h.imageType == kGrey) {
        return in.bytes(static_cast<size_t>(h.width) * h.height * bytesPerPixel);
    }
    return readRunLengthPixels(in, h, bytesPerPixel, storage) ? storage.data() : nullptr;
}

// Appends one picture row to out: copied whole when it runs left to right in the output's pixel
// size, else pixel by pixel (mirrored, or 24-bit pixels gaining an opaque fourth byte).
void appendRow(const uint8_t* src, UINT width, UINT bytesPerPixel, bool rightToLeft, std::vector<BYTE>& out) {
    if (!rightToLeft && bytesPerPixel != 3) {
        out.insert(out.end(), src, src + static_cast<size_t>(width) * bytesPerPixel);
        return;
    }
    const UINT outBytes = bytesPerPixel == 3 ? 4 : bytesPerPixel;
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(width) * outBytes);
    uint8_t* row = out.data() + start;
    for (UINT x = 0; x < width; ++x) {
        const UINT srcX = rightToLeft ? width - 1 - x : x;
        uint8_t* dst = row + static_cast<size_t>(x) * outBytes;
        std::memcpy(dst, src + static_cast<size_t>(srcX) * bytesPerPixel, bytesPerPixel);
        if (bytesPerPixel == 3) {
            dst[3] = 0xFF;
        }
    }
}

} // namespace

bool d3dxDecodeTga(const uint8_t* data, size_t size, D3DXDecodedImage& out) {
    D3DXByteReader in(data, size);
    TgaHeader h;
    if (!readTgaHeader(in, h) || !headerConsistent(h)) {
        d3dxLog("D3DX: not an image file this loader reads (%zu bytes)\n", size);
        return false;
    }
    if (!d3dxImageSizeAcceptable(h.width, h.height)) {
        d3dxLog("D3DX: TGA size %u x %u refused\n", h.width, h.height);
        return false;
    }
    const size_t colorMapBytes =
        h.colorMapType ? static_cast<size_t>(h.colorMapLength) * ((h.colorMapEntryBits + 7) / 8) : 0;
    in.skip(h.idLength);
    in.skip(colorMapBytes);
    const UINT bytesPerPixel = h.bitsPerPixel / 8;
    std::vector<uint8_t> storage;
    const uint8_t* pixels = in.failed() ? nullptr : storedPixels(in, h, bytesPerPixel, storage);
    if (!pixels) {
        d3dxLog("D3DX: TGA truncated (%u x %u, %u bits, type %u, %zu bytes)\n", h.width, h.height,
                h.bitsPerPixel, h.imageType, size);
        return false;
    }

    const D3DFORMAT format = tgaOutputFormat(h);
    const UINT outBytes = bytesPerPixel == 3 ? 4 : bytesPerPixel;
    D3DXImageLevel level;
    level.width = h.width;
    level.height = h.height;
    level.pitch = h.width * outBytes;
    level.bits.reserve(static_cast<size_t>(level.pitch) * h.height);
    const bool topDown = h.descriptor & kTopOrigin;
    const bool rightToLeft = h.descriptor & kRightOrigin;
    const size_t srcPitch = static_cast<size_t>(h.width) * bytesPerPixel;
    for (UINT y = 0; y < h.height; ++y) {
        const UINT srcRow = topDown ? y : h.height - 1 - y;
        appendRow(pixels + srcRow * srcPitch, h.width, bytesPerPixel, rightToLeft, level.bits);
    }
    out.fileFormat = D3DXIFF_TGA;
    out.format = format;
    out.levels.push_back(std::move(level));
    return true;
}
