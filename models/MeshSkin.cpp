#include "models/MeshSkin.h"

#include "models/Skeleton.h"

#include "models/CpuCaps.h"
#include "models/Math3DNow.h"
#include "models/SkinKernels.h"

#include <algorithm>

void MeshSkin::Resize(int vertexCount) {
    iVertexCount = std::max(vertexCount, 0);
    const size_t n = static_cast<size_t>(iVertexCount);
    BindPositions.assign(n, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    SkinnedPositions.assign(n, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    SkinnedFlags.assign(n, 0);
}

inline int MeshSkin::SkinnedVertex(const SkinInfluence& influence) const {
    return skinnedVertexOf(influence, SkinnedFlags.data(), iVertexCount);
}

// The number of influence lists that have a bone.
int MeshSkin::UsableLists(const Skeleton* skeleton) const {
    return std::min(static_cast<int>(InfluenceLists.size()), skeleton->GetBoneCount());
}

void MeshSkin::Skin(const Skeleton* skeleton) {
    if (skeleton == nullptr) {
        return;
    }
    std::fill(SkinnedPositions.begin(), SkinnedPositions.end(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    const int lists = UsableLists(skeleton);
    for (int i = 0; i < lists; ++i) {
        const BoneNode* bone = skeleton->getBone(i);
        for (const SkinInfluence& influence : InfluenceLists[static_cast<size_t>(i)].Entries) {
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

void MeshSkin::Skin3DNow(const Skeleton* skeleton) {
    if (skeleton == nullptr) {
        return;
    }
    const int lists = UsableLists(skeleton);
    std::fill(SkinnedPositions.begin(), SkinnedPositions.end(), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    const SkinTarget target{BindPositions.data(), SkinnedFlags.data(), iVertexCount, SkinnedPositions.data()};
    const auto skinInfluences = g_bUseAVX ? skinInfluencesAvx : skinInfluencesSse;
    for (int i = 0; i < lists; ++i) {
        const BoneNode* bone = skeleton->getBone(i);
        // Offset then world, joined once a bone so that every vertex takes one transform.
        D3DXMATRIX bindToWorld;
        Mat4Multiply3DNow(&bindToWorld, &bone->getWorldMatrix(), &bone->getOffsetMatrix());
        const std::vector<SkinInfluence>& entries = InfluenceLists[static_cast<size_t>(i)].Entries;
        skinInfluences(bindToWorld, entries.data(), entries.size(), target);
    }
}
