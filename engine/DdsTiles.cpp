/*
 * Cuts an archive image that exceeds 256 pixels in width or height into separate textures. LoadDDS
 * decodes the whole top level in software, takes the first tile format that checkTextureFormat
 * accepts, then creates the textures one by one and lets copyDdsTile convert the matching pixels
 * into each. The decoded pixels go away with the local DdsImage; the textures live on in the
 * caller's list.
 */
#include "engine/DdsTiles.h"

#include "engine/DdsImage.h"
#include "engine/EngineGlobals.h"
#include "engine/Log.h"
#include "engine/TextureManager.h"
#include "platform/d3dx/d3dx8.h"

#include <cstring>
#include <string>

namespace {

constexpr uint32_t kTile = 256;

// Decoded bytes red, green, blue, alpha (red lowest) into the tile formats.
inline uint32_t toA8R8G8B8(uint32_t p) {
    // Swaps red and blue and leaves green and alpha in place: 0x80102030 becomes 0x80302010.
    return (p & 0xFF00FF00u) | ((p & 0xFF) << 16) | ((p >> 16) & 0xFF);
}
inline uint16_t toR5G6B5(uint32_t p) {
    const uint32_t r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF;
    // Keeps the top 5, 6 and 5 bits and drops alpha: red 255, green 128, blue 0 gives 0xF800 |
    // 0x0400 = 0xFC00.
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}
inline uint16_t toA4R4G4B4(uint32_t p) {
    const uint32_t r = p & 0xFF, g = (p >> 8) & 0xFF, b = (p >> 16) & 0xFF, a = p >> 24;
    return static_cast<uint16_t>(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
}

} // namespace

bool checkTextureFormat(IDirect3DDevice8* device, D3DFORMAT format) {
    IDirect3D8* d3d = nullptr;
    if (!device || FAILED(device->GetDirect3D(&d3d)) || !d3d) {
        return false;
    }
    D3DDISPLAYMODE mode{};
    const bool ok =
        SUCCEEDED(device->GetDisplayMode(&mode)) &&
        SUCCEEDED(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, mode.Format, 0, D3DRTYPE_TEXTURE, format));
    // GetDirect3D added a reference, so it is given back whether or not the queries succeeded.
    d3d->Release();
    return ok;
}

void copyDdsTile(IDirect3DTexture8* texture, const uint32_t* pixels, D3DFORMAT format, uint32_t column,
                 uint32_t row, uint32_t imageWidth) {
    D3DLOCKED_RECT locked{};
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) {
        return;
    }
    auto* dest = static_cast<uint8_t*>(locked.pBits);
    std::memset(dest, 0, static_cast<size_t>(locked.Pitch) * kTile);
    // Top left pixel of the tile: row 1, column 2 of an image 1024 wide starts at 256 * 1024 + 512
    // = 262656.
    const uint32_t* source = pixels + static_cast<size_t>(row) * kTile * imageWidth + column * kTile;
    // The texture advances by its pitch in bytes, which may exceed 256 pixels, and the image by
    // its full width in pixels.
    for (uint32_t y = 0; y < kTile; ++y, dest += locked.Pitch, source += imageWidth) {
        if (format == D3DFMT_A8R8G8B8) {
            auto* out = reinterpret_cast<uint32_t*>(dest);
            for (uint32_t x = 0; x < kTile; ++x) {
                out[x] = toA8R8G8B8(source[x]);
            }
        } else {
            auto* out = reinterpret_cast<uint16_t*>(dest);
            for (uint32_t x = 0; x < kTile; ++x) {
                out[x] = format == D3DFMT_R5G6B5 ? toR5G6B5(source[x]) : toA4R4G4B4(source[x]);
            }
        }
    }
    texture->UnlockRect(0);
}

int LoadDDS(const char* path, std::vector<IDirect3DTexture8*>& tiles) {
    const std::string entry = "Textures\\" + textureKey(path);
    DdsImage image;
    if (!image.Load(entry.c_str(), 1)) {
        return -2;
    }
    if (image.width() <= kTile && image.height() <= kTile) {
        return 0;
    }
    image.allocateDecompressed();
    if (!image.decompressedPixels()) {
        return -2;
    }
    image.Decompress();
    D3DFORMAT format = D3DFMT_UNKNOWN;
    // In order of preference: 8 bits per channel, then 4 bits with alpha, and R5G6B5, which loses
    // alpha, only when both are refused.
    for (D3DFORMAT candidate : {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_R5G6B5}) {
        if (checkTextureFormat(g_pD3DDevice, candidate)) {
            format = candidate;
            break;
        }
    }
    if (format == D3DFMT_UNKNOWN) {
        return -1;
    }
    // A 1024 x 512 image gives 2 rows of 4 tiles, added left to right with the top row first.
    for (uint32_t row = 0; row < image.height() / kTile; ++row) {
        for (uint32_t column = 0; column < image.width() / kTile; ++column) {
            IDirect3DTexture8* tile = nullptr;
            const HRESULT hr =
                D3DXCreateTexture(g_pD3DDevice, kTile, kTile, 0, 0, format, D3DPOOL_MANAGED, &tile);
            if (FAILED(hr)) {
                logDebug("LoadDDS - CreateTexture: %s\n", DXGetErrorString8(hr));
                return -3;
            }
            copyDdsTile(tile, image.decompressedPixels(), format, column, row, image.width());
            // The reference from D3DXCreateTexture passes to the list, whose plain pointers
            // release nothing by themselves.
            tiles.push_back(tile);
        }
    }
    return 1;
}
