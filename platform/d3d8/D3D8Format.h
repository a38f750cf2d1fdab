#pragma once
// Facts about formats and vertex layouts that the device, the back ends and D3DX share.

#include "platform/d3d8/D3D8Types.h"

struct D3D8FormatInfo {
    UINT bitsPerPixel; // 0 for unknown formats; for block formats the average (4 or 8)
    UINT blockBytes;   // bytes of one 4 x 4 block for DXT formats, 0 otherwise
    bool compressed;   // DXT1 to DXT5
    bool depth;        // a depth-stencil format
    bool stencil;      // a depth format with stencil bits
    bool alpha;        // carries an alpha channel
};

// Zero-filled info (bitsPerPixel 0) for a format this layer does not know.
D3D8FormatInfo d3d8FormatInfo(D3DFORMAT format);

// Formats a texture of the stand-in can hold (the ones the client creates or loads).
bool d3d8IsTextureFormat(D3DFORMAT format);
// Formats a texture or surface can be rendered into.
bool d3d8IsRenderTargetFormat(D3DFORMAT format);
// Depth-stencil formats the stand-in offers.
bool d3d8IsDepthFormat(D3DFORMAT format);
// Formats a full-screen display and its back buffer can have.
bool d3d8IsDisplayFormat(D3DFORMAT format);

// Bytes of one row of pixels (of one row of 4 x 4 blocks for DXT formats), tightly packed.
UINT d3d8RowPitch(D3DFORMAT format, UINT width);
// Number of rows of the pitch above (height / 4 rounded up for DXT formats).
UINT d3d8RowCount(D3DFORMAT format, UINT height);
// Bytes of a whole level.
UINT d3d8LevelSize(D3DFORMAT format, UINT width, UINT height);
// The number of levels of a full mip chain down to 1 x 1.
UINT d3d8FullMipCount(UINT width, UINT height);

// Bytes of one vertex of a flexible vertex format; 0 for codes that name no position.
UINT d3d8FvfVertexSize(DWORD fvf);
// Number of texture-coordinate sets and the float count of set i.
UINT d3d8FvfTexCount(DWORD fvf);
UINT d3d8FvfTexCoordSize(DWORD fvf, UINT set);

// Vertices one draw reads for a primitive count; 0 when the type is unknown.
UINT d3d8VertexCount(D3DPRIMITIVETYPE type, UINT primitiveCount);
