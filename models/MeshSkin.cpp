/*
 * Turns bind positions into skinned positions by summing weighted bone transforms, along two
 * routes over the same influence lists. Skin walks the lists bone by bone with D3DX calls, while
 * Skin3DNow regroups the influences by vertex and hands that table to an AVX or SSE kernel. Resize
 * has to run first, since the vertex count it sets bounds the offset checks. The regrouped table
 * is kept between runs and rebuilt when the lists, the vertex count or the number of usable bones
 * change.
 */
#include "models/MeshSkin.h"

#include "models/Skeleton.h"

#include "models/CpuCaps.h"
#include "models/Math3DNow.h"
#include "models/SkinKernels.h"

#include <algorithm>

// A negative count becomes zero. Old contents are dropped even when the count stays the same; the
// influence lists are left alone.
void MeshSkin::Resize(int vertexCount) {
    iVertexCount = std::max(vertexCount, 0);
    const size_t n = static_cast<size_t>(iVertexCount);
    BindPositions.assign(n, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    SkinnedPositions.assign(n, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    SkinnedFlags.assign(n, 0);
}

inline int MeshSkin::SkinnedVertex(const SkinInfluence& influence) const {
    const int32_t offset = influence.iFloatOffset;
    // The sign is tested before the division because C++ rounds toward zero: -2 / 3 is 0 and would
    // name vertex 0. An offset of 7 names vertex 2.
    if (offset < 0 || offset / 3 >= iVertexCount) {
        return -1;
    }
    const int vertex = offset / 3;
    return SkinnedFlags[static_cast<size_t>(vertex)] != 0 ? vertex : -1;
}

// The number of influence lists that have a bone.
int MeshSkin::UsableLists(const Skeleton* skeleton) const {
    return std::min(static_cast<int>(m_InfluenceLists.size()), skeleton->GetBoneCount());
}

void MeshSkin::Skin(const Skeleton* skeleton) {
    if (skeleton == nullptr) {
        return;
    }
    // The loop below only adds, so the last run's sums must go first; vertices without a flag or
    // an influence end at zero.
    std::fill(SkinnedPositions.begin(), SkinnedPositions.end(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    const int lists = UsableLists(skeleton);
    for (int i = 0; i < lists; ++i) {
        const BoneNode* bone = skeleton->getBone(i);
        for (const SkinInfluence& influence : m_InfluenceLists[static_cast<size_t>(i)].Entries) {
            const int vertex = SkinnedVertex(influence);
            if (vertex < 0) {
                continue;
            }
            D3DXVECTOR3 p;
            D3DXVec3TransformCoord(&p, &BindPositions[static_cast<size_t>(vertex)], &bone->getOffsetMatrix());
            D3DXVec3TransformCoord(&p, &p, &bone->getWorldMatrix());
            SkinnedPositions[static_cast<size_t>(vertex)] += p * influence.fWeight;
        }
    }
}

// Counts each vertex's influences in the first lists, then places them, list by list, so that a vertex
// keeps the order the lists give. Influences whose offset names no vertex are left out; the flags are
// read at skinning time.
void MeshSkin::BuildVertexInfluences(int lists) {
    const size_t n = static_cast<size_t>(iVertexCount);
    std::vector<int32_t>& starts = m_VertexInfluences.Starts;
    starts.assign(n + 1, 0);
    for (int bone = 0; bone < lists; ++bone) {
        for (const SkinInfluence& influence : m_InfluenceLists[static_cast<size_t>(bone)].Entries) {
            if (influence.iFloatOffset >= 0 && influence.iFloatOffset / 3 < iVertexCount) {
                ++starts[static_cast<size_t>(influence.iFloatOffset / 3) + 1];
            }
        }
    }
    // Running sums turn the counts into ranges: counts 2, 0, 1 are stored as 0, 2, 0, 1 and become
    // 0, 2, 2, 3, so vertex 1 has an empty range.
    for (size_t v = 0; v < n; ++v) {
        starts[v + 1] += starts[v];
    }
    // Write cursors, one a vertex, kept apart so that placing the entries does not disturb Starts.
    std::vector<int32_t> next(starts.begin(), starts.end() - 1);
    m_VertexInfluences.Entries.resize(static_cast<size_t>(starts[n]));
    for (int bone = 0; bone < lists; ++bone) {
        for (const SkinInfluence& influence : m_InfluenceLists[static_cast<size_t>(bone)].Entries) {
            if (influence.iFloatOffset >= 0 && influence.iFloatOffset / 3 < iVertexCount) {
                int32_t& at = next[static_cast<size_t>(influence.iFloatOffset / 3)];
                m_VertexInfluences.Entries[static_cast<size_t>(at++)] = {bone, influence.fWeight};
            }
        }
    }
    m_iVertexInfluencesCount = iVertexCount;
    m_iVertexInfluencesLists = lists;
    m_bVertexInfluencesStale = false;
}

void MeshSkin::Skin3DNow(const Skeleton* skeleton) {
    if (skeleton == nullptr) {
        return;
    }
    const int lists = UsableLists(skeleton);
    // With 30 lists, a skeleton of 20 bones gives a table of 20 lists; a later skeleton of 30
    // bones needs a new one, or its last ten bones would move nothing.
    if (m_bVertexInfluencesStale || m_iVertexInfluencesCount != iVertexCount ||
        m_iVertexInfluencesLists != lists) {
        BuildVertexInfluences(lists);
    }
    // Offset then world, joined once a bone so that every influence takes one transform.
    m_BindToWorld.resize(static_cast<size_t>(lists));
    for (int i = 0; i < lists; ++i) {
        const BoneNode* bone = skeleton->getBone(i);
        Mat4Multiply3DNow(&m_BindToWorld[static_cast<size_t>(i)], &bone->getWorldMatrix(),
                          &bone->getOffsetMatrix());
    }
    const SkinTarget target{BindPositions.data(), SkinnedFlags.data(), iVertexCount, SkinnedPositions.data()};
    if (g_bUseAVX) {
        skinVerticesAvx(m_BindToWorld.data(), m_VertexInfluences, target);
    } else {
        skinVerticesSse(m_BindToWorld.data(), m_VertexInfluences, target);
    }
}
