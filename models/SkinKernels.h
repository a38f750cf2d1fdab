#pragma once
// The inner loops of the fast skinning path: every vertex in turn, its influences summed from the
// bones' bind-to-world matrices (offset x world), on SSE, or on AVX two vertices at a time. Both give
// bit-identical sums: the same operations in the same order, lane by lane.

#include "models/MeshSkin.h"

// What the loops read and write of a skin: bind positions, flags and the skinned positions.
struct SkinTarget {
    const D3DXVECTOR3* bindPositions;
    const uint8_t* flags;
    int vertexCount;
    D3DXVECTOR3* sums;
};

// A flagged vertex gets the sum over its entries of weight x (bind position, w = 1) x the entry's
// matrix, started from zero; a vertex without its flag gets zero. The entries name bones below the
// matrices' count and the starts cover vertexCount vertices.
void skinVerticesSse(const D3DXMATRIX* bindToWorld, const VertexInfluences& influences, SkinTarget target);
// Only where the processor and the system run AVX (HasCpuAVX).
void skinVerticesAvx(const D3DXMATRIX* bindToWorld, const VertexInfluences& influences, SkinTarget target);
