#pragma once
// MeshSkin: what skinning reads and writes of a mesh part: the bind positions, the skinned output, a
// flag per vertex and one influence list per skeleton bone. Skinning sums, for every influence of a
// flagged vertex, weight x (bind position x offset matrix x world matrix) of the influence's bone;
// the weights are used as stored.

#include "platform/d3dx/D3DXMath.h"

#include <cstdint>
#include <vector>

class Skeleton;

struct SkinInfluence {
    int32_t iFloatOffset; // three times the vertex index
    float fWeight;
};

struct InfluenceList {
    std::vector<SkinInfluence> Entries;
};

class MeshSkin {
public:
    // Sizes the vertex arrays (flags clear, positions zero).
    void Resize(int vertexCount);

    // The plain path (D3DX transforms) and the fast path; both do nothing without a skeleton, and skip
    // lists beyond the skeleton's bones and influences whose offset names no vertex.
    void Skin(const Skeleton* skeleton);
    void Skin3DNow(const Skeleton* skeleton);

    int32_t iVertexCount = 0;
    std::vector<D3DXVECTOR3> BindPositions;
    std::vector<D3DXVECTOR3> SkinnedPositions;
    std::vector<uint8_t> SkinnedFlags;
    std::vector<InfluenceList> InfluenceLists; // list i belongs to bone i

private:
    // The vertex an influence names when it is skinned; -1 otherwise.
    int SkinnedVertex(const SkinInfluence& influence) const;
    int UsableLists(const Skeleton* skeleton) const;
};
