#pragma once
// Image files in memory (DDS, TGA, BMP, JPEG) decoded into one neutral form: a pixel format of the
// Direct3D 8 layer and the levels in it. Block-compressed DDS stays compressed. Every decoder reads
// through a bounded reader; a truncated or inconsistent file fails with a log line.

#include "platform/d3d8/D3D8Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum D3DXIMAGE_FILEFORMAT : DWORD {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
};

struct D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

// The largest side an image may have; larger claims are refused before anything is allocated.
constexpr UINT D3DX_MAX_IMAGE_SIDE = 16384;
// The most pixels one image may have (a 8192 x 8192 picture).
constexpr uint64_t D3DX_MAX_IMAGE_PIXELS = 8192ull * 8192ull;

struct D3DXImageLevel {
    UINT width = 0;
    UINT height = 0;
    UINT pitch = 0; // bytes per row (per row of 4 x 4 blocks for DXT formats)
    std::vector<BYTE> bits;
};

struct D3DXDecodedImage {
    D3DXIMAGE_FILEFORMAT fileFormat = D3DXIFF_BMP;
    // A8R8G8B8, X8R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4, A8, L8, DXT1, DXT3 or DXT5.
    D3DFORMAT format = D3DFMT_UNKNOWN;
    // Level 0 first; only DDS files bring more than one.
    std::vector<D3DXImageLevel> levels;

    UINT width() const { return levels.empty() ? 0 : levels[0].width; }
    UINT height() const { return levels.empty() ? 0 : levels[0].height; }
    D3DXIMAGE_INFO info() const;
};

// Recognises the file by its content (DDS and BMP by their signatures, JPEG by its start marker,
// TGA by a consistent header) and decodes it. False, with a log line, for anything else.
bool d3dxDecodeImage(const void* data, size_t size, D3DXDecodedImage& out);

bool d3dxDecodeDds(const uint8_t* data, size_t size, D3DXDecodedImage& out);
bool d3dxDecodeTga(const uint8_t* data, size_t size, D3DXDecodedImage& out);
bool d3dxDecodeBmp(const uint8_t* data, size_t size, D3DXDecodedImage& out);
bool d3dxDecodeJpeg(const uint8_t* data, size_t size, D3DXDecodedImage& out);

// Header checks shared by the decoders: both sides non-zero, within D3DX_MAX_IMAGE_SIDE and the
// pixel count within D3DX_MAX_IMAGE_PIXELS.
bool d3dxImageSizeAcceptable(uint64_t width, uint64_t height);
// The channel of a packed pixel selected by mask, scaled to 0..255 (0 for an empty mask).
uint32_t d3dxMaskChannel(uint32_t value, uint32_t mask);
// A level of width x height 32-bit pixels, pitch width x 4, filled with zero.
D3DXImageLevel d3dxMakeArgbLevel(UINT width, UINT height);
