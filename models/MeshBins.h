#pragma once
// What the model renderers write into their vertex buffers: the 44-byte vertex of format 0x252
// (position, normal, diffuse, the material's and the injury texture's coordinates), three per triangle,
// and the per-material bins that sort a model's faces so that each material is drawn with one call.

#include "platform/d3d8/d3d8.h"

#include <cstdint>
#include <vector>

class CMeshPart;
struct MeshFace;

constexpr DWORD kCreatureVertexFormat = 0x252; // D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2

struct CreatureVertex {
    float x, y, z;
    float nx, ny, nz;
    D3DCOLOR diffuse;
    float u, v;
    float u2, v2;
};
static_assert(sizeof(CreatureVertex) == 44);
constexpr UINT kTriangleBytes = 3 * sizeof(CreatureVertex);

// One face placed in a bin: its part and face, the corners' vertex numbers, and (for the
// level-of-detail fills) the face's index into the part's per-level texture coordinates.
struct BinTriangle {
    CMeshPart* pPart = nullptr;
    const MeshFace* pFace = nullptr;
    int32_t aiCorner[3] = {};
    int32_t iLevelFace = -1;
};

// The bin of one material: its triangles, capacity, count, first triangle in the buffer, material index.
struct st_material {
    std::vector<BinTriangle> Triangles;
    int32_t iCapacity = 0;
    int32_t iCount = 0;
    int32_t iFirstTriangle = 0;
    int32_t iMaterial = 0;
};
