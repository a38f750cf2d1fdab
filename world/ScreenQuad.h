#pragma once
// Pretransformed quads of the sky: four vertices of a screen position with reciprocal w, a diffuse
// colour and one coordinate pair (28 bytes), drawn as a strip of two triangles.

#include "platform/d3d8/d3d8.h"

struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
constexpr DWORD kScreenVertexFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The quad from (x0, y0) to (x1, y1): corners top left, top right, bottom left, bottom right with the
// coordinates (0, 0), (1, 0), (0, 1), (1, 1), reciprocal w 1.
inline void setScreenQuad(ScreenVertex (&quad)[4], float x0, float y0, float x1, float y1, float z,
                          D3DCOLOR color) {
    quad[0] = {x0, y0, z, 1.0f, color, 0.0f, 0.0f};
    quad[1] = {x1, y0, z, 1.0f, color, 1.0f, 0.0f};
    quad[2] = {x0, y1, z, 1.0f, color, 0.0f, 1.0f};
    quad[3] = {x1, y1, z, 1.0f, color, 1.0f, 1.0f};
}

inline void setQuadColor(ScreenVertex (&quad)[4], D3DCOLOR color) {
    for (ScreenVertex& vertex : quad) {
        vertex.color = color;
    }
}
