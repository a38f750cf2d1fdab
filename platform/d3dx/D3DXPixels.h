#pragma once
// Pixel work behind the texture loaders: levels unpacked to 32-bit ARGB (0xAARRGGBB per pixel) and
// packed back into any texture format, DXT blocks decoded and encoded, and resampling with the D3DX
// filters.

#include "platform/d3d8/D3D8Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Filters: one base filter, optionally with mirrored edges (otherwise the edges wrap around).
constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;
constexpr DWORD D3DX_FILTER_MIRROR_U = 0x100;
constexpr DWORD D3DX_FILTER_MIRROR_V = 0x200;
constexpr DWORD D3DX_FILTER_MIRROR_W = 0x400;
constexpr DWORD D3DX_FILTER_MIRROR = D3DX_FILTER_MIRROR_U | D3DX_FILTER_MIRROR_V | D3DX_FILTER_MIRROR_W;
constexpr DWORD D3DX_FILTER_DITHER = 0x800;
// "Use the default": for sizes the image's own, for mip levels a full chain, for filters the
// triangle filter (image) and the box filter (mip levels).
constexpr UINT D3DX_DEFAULT = 0xFFFFFFFF;

struct D3DXArgbImage {
    UINT width = 0;
    UINT height = 0;
    std::vector<uint32_t> pixels; // row after row, width x height

    D3DXArgbImage() = default;
    D3DXArgbImage(UINT w, UINT h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
    uint32_t& at(UINT x, UINT y) { return pixels[static_cast<size_t>(y) * width + x]; }
    uint32_t at(UINT x, UINT y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

bool d3dxIsDxtFormat(D3DFORMAT format);
// Formats the loaders read and write: A8R8G8B8, X8R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4,
// X4R4G4B4, A8, L8, DXT1, DXT3, DXT5.
bool d3dxIsConvertibleFormat(D3DFORMAT format);
bool d3dxFormatHasAlpha(D3DFORMAT format);
// Bytes of one row of the level (of one row of 4 x 4 blocks for DXT), tightly packed.
UINT d3dxRowBytes(D3DFORMAT format, UINT width);
// Rows of that size in the level (height / 4 rounded up for DXT).
UINT d3dxRowCount(D3DFORMAT format, UINT height);

// Unpacks a level stored with the given pitch; false for a format this file does not convert.
bool d3dxUnpack(D3DFORMAT format, const uint8_t* bits, UINT pitch, UINT width, UINT height,
                D3DXArgbImage& out);
// Packs image into a level with the given pitch; false for a format this file does not convert.
bool d3dxPack(const D3DXArgbImage& image, D3DFORMAT format, uint8_t* bits, UINT pitch);

// One 4 x 4 DXT block to 16 pixels (row after row) and back.
void d3dxDecodeDxtBlock(D3DFORMAT format, const uint8_t* block, uint32_t pixels[16]);
void d3dxEncodeDxtBlock(D3DFORMAT format, const uint32_t pixels[16], uint8_t* block);

// The image at width x height through the filter (D3DX_FILTER_*; D3DX_DEFAULT is the triangle filter).
// NONE copies the overlap and leaves the rest transparent black.
D3DXArgbImage d3dxResample(const D3DXArgbImage& source, UINT width, UINT height, DWORD filter);
