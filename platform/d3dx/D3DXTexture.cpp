/*
 * Creates Direct3D 8 textures, either empty or filled from an image file. The file loaders read
 * the bytes and pass them to the in-memory loader, which decodes them, settles size, level count
 * and format with the device, creates the texture and fills it level by level. Filling works from
 * the largest level down, because a level that the file does not supply is filtered from the one
 * before it. The caller receives a texture only after each level has been written.
 */
#include "platform/d3dx/D3DXTexture.h"

#include "platform/d3dx/D3DXLog.h"
#include "platform/sys/SysPath.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Stands in for a size the caller leaves open and for a device limit reported as 0.
constexpr UINT kDefaultTextureSide = 256;

bool isDefault(UINT value) {
    return value == 0 || value == D3DX_DEFAULT;
}

// The low byte holds the base filter and the higher bits hold flags. D3DX_DEFAULT is a marker
// rather than a set of flags, so it is accepted before the bits are checked.
bool validFilter(DWORD filter) {
    if (filter == D3DX_DEFAULT) {
        return true;
    }
    const DWORD base = filter & 0xFF;
    const DWORD known = 0xFF | D3DX_FILTER_MIRROR | D3DX_FILTER_DITHER;
    return base >= D3DX_FILTER_NONE && base <= D3DX_FILTER_BOX && (filter & ~known) == 0;
}

// Asks whether the adapter can use format for textures with this usage, given the current display
// mode. If the mode cannot be read, X8R8G8B8 is assumed.
bool deviceTexturesIn(IDirect3DDevice8* device, DWORD usage, D3DFORMAT format) {
    IDirect3D8* d3d = nullptr;
    if (FAILED(device->GetDirect3D(&d3d)) || !d3d) {
        return false;
    }
    D3DDISPLAYMODE mode{};
    if (FAILED(device->GetDisplayMode(&mode))) {
        mode.Format = D3DFMT_X8R8G8B8;
    }
    const HRESULT hr = d3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, mode.Format, usage,
                                              D3DRTYPE_TEXTURE, format);
    // GetDirect3D added a reference, which has to be given back on this path.
    d3d->Release();
    return SUCCEEDED(hr);
}

// The format to create: the requested one when the device takes it, else the nearest 32-bit one.
D3DFORMAT chooseFormat(IDirect3DDevice8* device, DWORD usage, D3DFORMAT format) {
    if (format == D3DFMT_UNKNOWN) {
        format = D3DFMT_A8R8G8B8;
    }
    if (deviceTexturesIn(device, usage, format)) {
        return format;
    }
    // An unsupported format keeps its alpha if it has one: R5G6B5 falls back to X8R8G8B8, A4R4G4B4
    // to A8R8G8B8.
    const D3DFORMAT fallback = d3dxFormatHasAlpha(format) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    if (deviceTexturesIn(device, usage, fallback)) {
        return fallback;
    }
    // Neither format was accepted; the final verdict is left to CreateTexture.
    return D3DFMT_A8R8G8B8;
}

// Copies a level that the file holds in the texture's format and size, row by row.
void copyRows(const D3DXImageLevel& level, D3DFORMAT format, const D3DLOCKED_RECT& locked) {
    // Both counts depend on the format because DXT data is stored in rows of 4 x 4 blocks, not in
    // rows of pixels.
    const UINT rowBytes = d3dxRowBytes(format, level.width);
    const UINT rows = d3dxRowCount(format, level.height);
    auto* dst = static_cast<uint8_t*>(locked.pBits);
    for (UINT y = 0; y < rows; ++y) {
        // The file data and the locked surface each have their own pitch, so each row is placed
        // separately and the padding is not copied.
        std::memcpy(dst + static_cast<size_t>(y) * static_cast<size_t>(locked.Pitch),
                    level.bits.data() + static_cast<size_t>(y) * level.pitch, rowBytes);
    }
}

// The comparison covers all 32 bits, alpha included: the key 0xFFFF00FF clears opaque magenta but
// leaves 0x80FF00FF alone.
void applyColorKey(D3DXArgbImage& image, D3DCOLOR colorKey) {
    if (colorKey == 0) {
        return;
    }
    for (uint32_t& pixel : image.pixels) {
        if (pixel == colorKey) {
            pixel = 0;
        }
    }
}

// Fills every level of texture from the decoded image: levels the file holds in the texture's size
// and format are copied, level 0 is otherwise converted and resampled with filter, and the other
// levels are filtered down from the level above with mipFilter.
HRESULT fillTexture(IDirect3DTexture8* texture, const D3DXDecodedImage& image, DWORD filter, DWORD mipFilter,
                    D3DCOLOR colorKey) {
    // The source for the next level is either above, already unpacked, or aboveFile, still in the
    // file's format. haveAbove tells whether above is the current one. Unpacking a copied level
    // waits until a later level needs it, so a complete DDS chain is never unpacked.
    D3DXArgbImage above;
    bool haveAbove = false;
    const D3DXImageLevel* aboveFile = nullptr;
    for (UINT i = 0; i < texture->GetLevelCount(); ++i) {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(i, &desc);
        // The file may hold fewer levels than the texture.
        const D3DXImageLevel* fileLevel = i < image.levels.size() ? &image.levels[i] : nullptr;
        const bool fileFits = fileLevel && fileLevel->width == desc.Width && fileLevel->height == desc.Height;
        D3DLOCKED_RECT locked{};
        const HRESULT hr = texture->LockRect(i, &locked, nullptr, 0);
        if (FAILED(hr)) {
            d3dxLog("D3DX: level %u of the new texture could not be locked: %s\n", i, DXGetErrorString8(hr));
            return hr;
        }
        // A colour key rules out the raw copy, since the pixels must be unpacked to be compared.
        if (fileFits && image.format == desc.Format && colorKey == 0) {
            copyRows(*fileLevel, desc.Format, locked);
            aboveFile = fileLevel;
            // Whatever above holds is now older than the level just copied.
            haveAbove = false;
        } else {
            D3DXArgbImage current;
            // Level 0 takes the file's picture at whatever size it has; lower levels must match
            // exactly. If a 512 x 512 file becomes a 256 x 256 texture, the file's 256 level does
            // not fit the texture's 128 level, which is filtered from level 0 instead.
            if (fileLevel && (fileFits || i == 0)) {
                D3DXArgbImage unpacked;
                d3dxUnpack(image.format, fileLevel->bits.data(), fileLevel->pitch, fileLevel->width,
                           fileLevel->height, unpacked);
                // Keying comes before resampling, because blended pixels would no longer equal the
                // key.
                applyColorKey(unpacked, colorKey);
                current = d3dxResample(unpacked, desc.Width, desc.Height, i == 0 ? filter : mipFilter);
            } else {
                if (!haveAbove && aboveFile) {
                    d3dxUnpack(image.format, aboveFile->bits.data(), aboveFile->pitch, aboveFile->width,
                               aboveFile->height, above);
                }
                current = d3dxResample(above, desc.Width, desc.Height, mipFilter);
            }
            d3dxPack(current, desc.Format, static_cast<uint8_t*>(locked.pBits),
                     static_cast<UINT>(locked.Pitch));
            // The level is already packed into the texture, so its pixels can be moved instead of
            // copied.
            above = std::move(current);
            haveAbove = true;
        }
        texture->UnlockRect(i);
    }
    return D3D_OK;
}

} // namespace

HRESULT D3DXCheckTextureRequirements(IDirect3DDevice8* device, UINT* width, UINT* height, UINT* mipLevels,
                                     DWORD usage, D3DFORMAT* format, D3DPOOL) {
    if (!device) {
        return D3DERR_INVALIDCALL;
    }
    // Zeroed first, so that if the call fills nothing in, the limits fall back to 256 and the
    // texture gets a single level.
    D3DCAPS8 caps{};
    device->GetDeviceCaps(&caps);
    const UINT maxWidth = caps.MaxTextureWidth ? caps.MaxTextureWidth : kDefaultTextureSide;
    const UINT maxHeight = caps.MaxTextureHeight ? caps.MaxTextureHeight : kDefaultTextureSide;
    // The local sizes are set even for null pointers, because the level count below needs them.
    UINT w = width && !isDefault(*width) ? *width : kDefaultTextureSide;
    UINT h = height && !isDefault(*height) ? *height : kDefaultTextureSide;
    w = std::min(w, maxWidth);
    h = std::min(h, maxHeight);
    if (width) {
        *width = w;
    }
    if (height) {
        *height = h;
    }
    if (mipLevels) {
        // Counted from the clamped size: 256 x 256 has 9 levels, so a request for 12 becomes 9.
        const UINT fullChain = d3d8FullMipCount(w, h);
        const bool mipmaps = (caps.TextureCaps & D3DPTEXTURECAPS_MIPMAP) != 0;
        *mipLevels = !mipmaps ? 1 : isDefault(*mipLevels) ? fullChain : std::min(*mipLevels, fullChain);
    }
    if (format) {
        *format = chooseFormat(device, usage, *format);
    }
    return D3D_OK;
}

HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture) {
    if (!device || !texture) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    // The parameters are this function's own copies, adjusted in place before the texture is
    // created.
    const HRESULT hr =
        D3DXCheckTextureRequirements(device, &width, &height, &mipLevels, usage, &format, pool);
    if (FAILED(hr)) {
        return hr;
    }
    return device->CreateTexture(width, height, mipLevels, usage, format, pool, texture);
}

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice8* device, const void* data, UINT dataSize,
                                          IDirect3DTexture8** texture) {
    return D3DXCreateTextureFromFileInMemoryEx(device, data, dataSize, D3DX_DEFAULT, D3DX_DEFAULT,
                                               D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                               D3DX_DEFAULT, 0, nullptr, nullptr, texture);
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT dataSize,
                                            UINT width, UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                            D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*,
                                            IDirect3DTexture8** texture) {
    if (!device || !data || dataSize == 0 || !texture || !validFilter(filter) || !validFilter(mipFilter)) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    D3DXDecodedImage image;
    if (!d3dxDecodeImage(data, dataSize, image)) {
        return D3DXERR_INVALIDDATA;
    }
    // Filled in before the device steps, so the caller has the image's details even if creating
    // the texture then fails.
    if (srcInfo) {
        *srcInfo = image.info();
    }
    UINT w = isDefault(width) ? image.width() : width;
    UINT h = isDefault(height) ? image.height() : height;
    // Remembers the size before clamping. A 2048-wide image on a device limited to 1024 leaves w
    // at 1024 and wanted[0] at 2048, which shows that the picture must be scaled.
    const UINT wanted[2] = {w, h};
    // The image's format is put in here because the check below would turn D3DFMT_UNKNOWN into
    // A8R8G8B8.
    D3DFORMAT chosen = format == D3DFMT_UNKNOWN ? image.format : format;
    HRESULT hr = D3DXCheckTextureRequirements(device, &w, &h, &mipLevels, usage, &chosen, pool);
    if (FAILED(hr)) {
        return hr;
    }
    // Brought down to the device's largest texture: the whole picture is scaled, whatever the filter.
    if ((w != wanted[0] || h != wanted[1]) && (filter & 0xFF) == D3DX_FILTER_NONE) {
        // The mirror flags survive the change of base filter.
        filter = D3DX_FILTER_POINT | (filter & D3DX_FILTER_MIRROR);
    }
    // Settled here because d3dxResample reads D3DX_DEFAULT as the triangle filter. The main
    // filter's default is left for it to resolve.
    if (mipFilter == D3DX_DEFAULT) {
        mipFilter = D3DX_FILTER_BOX;
    }
    IDirect3DTexture8* created = nullptr;
    hr = device->CreateTexture(w, h, mipLevels, usage, chosen, pool, &created);
    if (FAILED(hr)) {
        d3dxLog("D3DX: texture %u x %u, %u levels, format %u could not be created: %s\n", w, h, mipLevels,
                static_cast<unsigned>(chosen), DXGetErrorString8(hr));
        return hr;
    }
    hr = fillTexture(created, image, filter, mipFilter, colorKey);
    if (FAILED(hr)) {
        // The half-filled texture is released and the caller's pointer stays null.
        created->Release();
        return hr;
    }
    *texture = created;
    return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice8* device, const char* path, IDirect3DTexture8** texture) {
    return D3DXCreateTextureFromFileExA(device, path, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                        D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                        nullptr, nullptr, texture);
}

HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8* device, const char* path, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                     DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                     D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                     IDirect3DTexture8** texture) {
    if (!device || !path || !texture) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    FILE* file = sysFopen(path, "rb");
    if (!file) {
        d3dxLog("D3DX: cannot open \"%s\"\n", path);
        return D3DXERR_CANNOTLOADFILE;
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart and must be asked
    // before the file is closed.
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    // An empty file counts as unreadable, and the size must fit the 32-bit UINT it is cast to
    // below.
    if (readError || bytes.empty() || bytes.size() > 0xFFFFFFFFu) {
        d3dxLog("D3DX: cannot read \"%s\"\n", path);
        return D3DXERR_CANNOTLOADFILE;
    }
    return D3DXCreateTextureFromFileInMemoryEx(device, bytes.data(), static_cast<UINT>(bytes.size()), width,
                                               height, mipLevels, usage, format, pool, filter, mipFilter,
                                               colorKey, srcInfo, palette, texture);
}
