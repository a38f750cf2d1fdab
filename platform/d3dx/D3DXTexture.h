#pragma once
// D3DX textures: empty textures sized and formatted for the device, and textures made from image
// files (DDS, TGA, BMP, JPEG) in memory or on disk.
//
// Sizes of 0 or D3DX_DEFAULT keep the image's own width and height (no rounding to powers of two);
// a size above the device's largest texture is brought down to it, and the picture is then scaled
// to fit even with D3DX_FILTER_NONE (which otherwise copies the overlap and leaves the rest
// transparent black). Mip levels of 0 or D3DX_DEFAULT make a full chain; levels that a DDS file
// brings are used as they are, the others are filtered down from the level above with the mip
// filter. D3DFMT_UNKNOWN takes the image's format; a format the device cannot texture from falls
// back to A8R8G8B8 (or X8R8G8B8 when it has no alpha). DXT data stays compressed when the texture
// has the file's DXT format.

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/D3DXImage.h"
#include "platform/d3dx/D3DXPixels.h"

// A palette entry; palettes are not used by the formats these loaders produce.
struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};

// Adjusts the requested size, level count and format to what the device can create: sizes of 0 or
// D3DX_DEFAULT become 256, sizes are clamped to the device's largest texture, the level count to a
// full chain, and the format as described above (D3DFMT_UNKNOWN becomes A8R8G8B8). Null pointers
// leave their value out.
HRESULT D3DXCheckTextureRequirements(IDirect3DDevice8* device, UINT* width, UINT* height, UINT* mipLevels,
                                     DWORD usage, D3DFORMAT* format, D3DPOOL pool);

HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture);

// The image's own size and format, a full mip chain, the managed pool, default filters.
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice8* device, const void* data, UINT dataSize,
                                          IDirect3DTexture8** texture);

// colorKey: pixels of exactly this ARGB colour become transparent black (0 for none).
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT dataSize,
                                            UINT width, UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                            D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                            IDirect3DTexture8** texture);

// The file is found like every game file: backslashes and any case (platform/sys).
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice8* device, const char* path, IDirect3DTexture8** texture);
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8* device, const char* path, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                     DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                     D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                     IDirect3DTexture8** texture);

inline HRESULT D3DXCreateTextureFromFile(IDirect3DDevice8* device, const char* path,
                                         IDirect3DTexture8** texture) {
    return D3DXCreateTextureFromFileA(device, path, texture);
}

inline HRESULT D3DXCreateTextureFromFileEx(IDirect3DDevice8* device, const char* path, UINT width,
                                           UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                           D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                           D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                           IDirect3DTexture8** texture) {
    return D3DXCreateTextureFromFileExA(device, path, width, height, mipLevels, usage, format, pool, filter,
                                        mipFilter, colorKey, srcInfo, palette, texture);
}
