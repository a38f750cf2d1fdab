#pragma once
// Render and texture-stage states packed into words by what they drive, so that a back end compares
// a handful of words against the ones it applied last and regenerates only what changed. Values
// outside a field's range are clamped into it by the packing (they are validated where set).

#include "platform/d3d8/D3D8Types.h"

struct D3D8PackedState {
    // Blending: bit 0 enable, bits 1-4 source D3DBLEND, bits 5-8 destination, bits 9-11 D3DBLENDOP,
    // bits 12-15 colour write mask.
    DWORD blend = 0;
    // Depth: bits 0-1 D3DZBUFFERTYPE, bit 2 write, bits 3-6 D3DCMPFUNC, bits 7-11 z-bias (0 to 16).
    DWORD depth = 0;
    // Rasteriser: bits 0-1 D3DCULL, bits 2-3 D3DFILLMODE, bits 4-5 D3DSHADEMODE, bit 6 dither,
    // bit 7 last pixel, bit 8 edge antialias, bit 9 multisample antialias.
    DWORD raster = 0;
    // Alpha test: bit 0 enable, bits 1-4 D3DCMPFUNC, bits 8-15 reference (0 to 255, or 256 = above
    // every alpha: bit 16).
    DWORD alphaTest = 0;
    // Stencil: bit 0 enable, bits 1-4 fail op, 5-8 z-fail op, 9-12 pass op, 13-16 D3DCMPFUNC;
    // reference and masks are in the raw states.
    DWORD stencil = 0;
    // Fog: bit 0 enable, bits 1-2 table mode, bits 3-4 vertex mode, bit 5 range fog.
    DWORD fog = 0;
    // Vertex lighting: bit 0 lighting, bit 1 colour vertex, bit 2 specular, bit 3 local viewer,
    // bit 4 normalise normals, bits 5-6 diffuse, 7-8 specular, 9-10 ambient, 11-12 emissive material
    // source (D3DMATERIALCOLORSOURCE).
    DWORD lighting = 0;
    // Per stage, colour and alpha operations: bits 0-4 D3DTEXTUREOP, bits 5-10 argument 1,
    // bits 11-16 argument 2, bits 17-22 argument 0 (each a D3DTA selector with its two modifiers),
    // bit 23 result to the temporary register.
    DWORD colorOp[D3D8_MAX_TEXTURE_STAGES] = {};
    DWORD alphaOp[D3D8_MAX_TEXTURE_STAGES] = {};
    // Per stage, coordinates: bits 0-2 coordinate set, bits 3-4 generation (D3DTSS_TCI_* >> 16),
    // bits 5-7 transform count (D3DTTFF_COUNT*), bit 8 projected.
    DWORD coords[D3D8_MAX_TEXTURE_STAGES] = {};
    // Per stage, sampling: bits 0-2 address U, 3-5 V, 6-8 W (D3DTEXTUREADDRESS), bits 9-11 mag,
    // 12-14 min, 15-17 mip filter (D3DTEXTUREFILTERTYPE), bits 18-22 max anisotropy (1 to 16),
    // bits 23-26 max mip level (0 to 15).
    DWORD sampler[D3D8_MAX_TEXTURE_STAGES] = {};

    bool operator==(const D3D8PackedState&) const = default;
};

D3D8PackedState d3d8PackState(const DWORD (&renderStates)[D3DRS_COUNT],
                              const DWORD (&stageStates)[D3D8_MAX_TEXTURE_STAGES][D3DTSS_COUNT]);
