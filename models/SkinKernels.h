#pragma once
// The inner loops of the fast skinning path: one bone's influences added into four-float sums, on SSE,
// or on AVX two influences at a time. Both take the bone's bind-to-world matrix (offset x world) and
// give bit-identical sums: the same operations in the same order, lane by lane.

#include "models/MeshSkin.h"

#include <cstddef>

// What the loops read and write of a skin: bind positions, flags and the sums (the skinned positions).
struct SkinTarget {
    const D3DXVECTOR3* bindPositions;
    const uint8_t* flags;
    int vertexCount;
    D3DXVECTOR3* sums;
};

// The vertex an influence names when it is skinned; -1 otherwise.
inline int skinnedVertexOf(const SkinInfluence& influence, const uint8_t* flags, int vertexCount) {
    const int32_t offset = influence.iFloatOffset;
    if (offset < 0 || offset / 3 >= vertexCount) {
        return -1;
    }
    const int vertex = offset / 3;
    return flags[vertex] != 0 ? vertex : -1;
}

void skinInfluencesSse(const D3DXMATRIX& bindToWorld, const SkinInfluence* entries, size_t count,
                       SkinTarget target);
// Only where the processor and the system run AVX (HasCpuAVX).
void skinInfluencesAvx(const D3DXMATRIX& bindToWorld, const SkinInfluence* entries, size_t count,
                       SkinTarget target);
