#pragma once
// What selects one generated fixed-function program: the vertex layout and the packed state words
// that change the shader text. Values that only feed uniforms (matrices, colours, fog distances,
// the alpha reference) are not part of it.

#include "platform/d3d8/D3D8Backend.h"

#include <cstddef>
#include <cstdint>

struct D3D8GLShaderKey {
    // Flexible vertex format of the draw (position kind, normal, colours, coordinate sets and sizes).
    uint32_t fvf = 0;
    // Packed lighting word when vertices are lit, 0 otherwise.
    uint32_t lighting = 0;
    // Bits 0-15: D3DLIGHTTYPE of each active light, 2 bits each; bits 16-19: active light count.
    uint32_t lights = 0;
    // Packed fog word when fog is on, 0 otherwise; bit 6: pixel fog measures eye distance (w).
    uint32_t fog = 0;
    // Bit 0 flat shading, bits 1-4 alpha-test D3DCMPFUNC (0 = no test), bit 5 specular added,
    // bits 8-15 stage has a texture.
    uint32_t misc = 0;
    // Per stage up to the first disabled colour operation; zero after it.
    uint32_t coords[D3D8_MAX_TEXTURE_STAGES] = {};
    uint32_t colorOp[D3D8_MAX_TEXTURE_STAGES] = {};
    uint32_t alphaOp[D3D8_MAX_TEXTURE_STAGES] = {};

    bool operator==(const D3D8GLShaderKey&) const = default;

    bool pretransformed() const { return (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW; }
    // Stages that take part: those before the first D3DTOP_DISABLE colour operation.
    UINT activeStages() const;
};

constexpr uint32_t kD3D8GLPixelFogW = 1u << 6;
constexpr uint32_t kD3D8GLFlat = 1u << 0;
constexpr uint32_t kD3D8GLSpecularAdd = 1u << 5;

struct D3D8GLShaderKeyHash {
    size_t operator()(const D3D8GLShaderKey& key) const;
};

// The key of a draw's state with the given vertex format.
D3D8GLShaderKey d3d8GLShaderKey(const D3D8DrawState& state, DWORD fvf);
