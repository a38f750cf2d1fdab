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

// The influence lists turned round for the fast path: each vertex's influences together, in the order
// the lists give them (bone by bone, then list order), so that skinning walks the vertices once.
struct VertexInfluences {
    struct Entry {
        int32_t iBone;
        float fWeight;
    };
    std::vector<int32_t> Starts; // vertex v's entries are [Starts[v], Starts[v + 1])
    std::vector<Entry> Entries;
};

class MeshSkin {
public:
    // Sizes the vertex arrays (flags clear, positions zero).
    void Resize(int vertexCount);

    // The plain path (D3DX transforms) and the fast path; both do nothing without a skeleton, and skip
    // lists beyond the skeleton's bones and influences whose offset names no vertex.
    void Skin(const Skeleton* skeleton);
    void Skin3DNow(const Skeleton* skeleton);

    const std::vector<InfluenceList>& influenceLists() const { return m_InfluenceLists; }
    // The lists to change; the fast path turns them round again at its next run, so hold no reference
    // across a skinning.
    std::vector<InfluenceList>& editInfluenceLists() {
        m_bVertexInfluencesStale = true;
        return m_InfluenceLists;
    }

    int32_t iVertexCount = 0;
    std::vector<D3DXVECTOR3> BindPositions;
    std::vector<D3DXVECTOR3> SkinnedPositions;
    std::vector<uint8_t> SkinnedFlags;

private:
    // The vertex an influence names when it is skinned; -1 otherwise.
    int SkinnedVertex(const SkinInfluence& influence) const;
    int UsableLists(const Skeleton* skeleton) const;
    void BuildVertexInfluences(int lists);

    std::vector<InfluenceList> m_InfluenceLists; // list i belongs to bone i
    VertexInfluences m_VertexInfluences;
    int32_t m_iVertexInfluencesCount = -1; // the vertex count and the lists they were built for
    int32_t m_iVertexInfluencesLists = -1;
    bool m_bVertexInfluencesStale = true;
    std::vector<D3DXMATRIX> m_BindToWorld; // one a bone, kept between runs
};
