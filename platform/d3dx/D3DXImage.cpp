/*
 * Picks a decoder for an image in memory from its leading bytes, and gives the decoders shared
 * helpers for size limits, mask scaling and buffer allocation. d3dxDecodeImage clears the result
 * before decoding and again on failure, so a failed call leaves it empty even if a decoder had
 * begun to fill it. Data without a known signature falls through to the TGA decoder, which
 * therefore has to come last.
 */
#include "platform/d3dx/D3DXImage.h"

#include "platform/d3dx/D3DXLog.h"

#include <algorithm>
#include <bit>

D3DXIMAGE_INFO D3DXDecodedImage::info() const {
    D3DXIMAGE_INFO i{};
    i.Width = width();
    i.Height = height();
    i.Depth = 1;
    i.MipLevels = static_cast<UINT>(levels.size());
    i.Format = format;
    i.ResourceType = D3DRTYPE_TEXTURE;
    i.ImageFileFormat = fileFormat;
    return i;
}

bool d3dxImageSizeAcceptable(uint64_t width, uint64_t height) {
    // Limiting the sides first keeps the 64-bit product from overflowing.
    return width > 0 && height > 0 && width <= D3DX_MAX_IMAGE_SIDE && height <= D3DX_MAX_IMAGE_SIDE &&
           width * height <= D3DX_MAX_IMAGE_PIXELS;
}

uint32_t d3dxMaskChannel(uint32_t value, uint32_t mask) {
    if (mask == 0) {
        return 0;
    }
    const auto bits = static_cast<uint32_t>(std::popcount(mask));
    const uint32_t raw = (value & mask) >> std::countr_zero(mask);
    // A shift by 32 would be undefined, so a full mask is handled apart. The half of max added
    // below rounds the result: 16 in a 5-bit field gives (4080 + 15) / 31 = 132.
    const uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    return static_cast<uint32_t>((static_cast<uint64_t>(raw) * 255 + max / 2) / max);
}

D3DXImageLevel d3dxMakeArgbLevel(UINT width, UINT height) {
    D3DXImageLevel level;
    level.width = width;
    level.height = height;
    level.pitch = width * 4;
    level.bits.assign(static_cast<size_t>(level.pitch) * height, 0);
    return level;
}

namespace {

bool startsWith(const uint8_t* data, size_t size, const char* signature, size_t length) {
    return size >= length && std::equal(signature, signature + length, reinterpret_cast<const char*>(data));
}

} // namespace

bool d3dxDecodeImage(const void* data, size_t size, D3DXDecodedImage& out) {
    out = D3DXDecodedImage{};
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes || size == 0) {
        d3dxLog("D3DX: no image data\n");
        return false;
    }
    bool ok = false;
    if (startsWith(bytes, size, "DDS ", 4)) {
        ok = d3dxDecodeDds(bytes, size, out);
    } else if (startsWith(bytes, size, "BM", 2)) {
        ok = d3dxDecodeBmp(bytes, size, out);
    } else if (startsWith(bytes, size, "\xFF\xD8\xFF", 3)) {
        ok = d3dxDecodeJpeg(bytes, size, out);
    } else {
        // TGA has no signature: its decoder refuses headers that do not describe a picture it reads.
        ok = d3dxDecodeTga(bytes, size, out);
    }
    if (!ok) {
        out = D3DXDecodedImage{};
    }
    return ok;
}
