#include "models/MeshSkin.h"

#include "models/Skeleton.h"

#include <algorithm>
#include <xmmintrin.h>

namespace {

struct alignas(16) Sum {
    float f[4] = {};
};

struct Rows {
    __m128 r[4];
};

Rows loadRows(const D3DXMATRIX& m) {
    return {{_mm_loadu_ps(m.m[0]), _mm_loadu_ps(m.m[1]), _mm_loadu_ps(m.m[2]), _mm_loadu_ps(m.m[3])}};
}

// v x M for four components, summed row by row as Vec4Transform3DNow does.
__m128 transform(__m128 v, const Rows& m) {
    __m128 sum = _mm_mul_ps(_mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0)), m.r[0]);
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)), m.r[1]));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2)), m.r[2]));
    return _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)), m.r[3]));
}

} // namespace

void MeshSkin::Resize(int vertexCount) {
    iVertexCount = std::max(vertexCount, 0);
    const size_t n = static_cast<size_t>(iVertexCount);
    BindPositions.assign(n, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    SkinnedPositions.assign(n, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    SkinnedFlags.assign(n, 0);
}

inline int MeshSkin::SkinnedVertex(const SkinInfluence& influence) const {
    const int32_t offset = influence.iFloatOffset;
    if (offset < 0 || offset / 3 >= iVertexCount) {
        return -1;
    }
    const int vertex = offset / 3;
    return SkinnedFlags[static_cast<size_t>(vertex)] != 0 ? vertex : -1;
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
    // The sums start at zero and stay four floats wide until the end (a function-local static: the
    // main thread only).
    static std::vector<Sum> sums;
    sums.assign(static_cast<size_t>(iVertexCount), Sum{});
    for (int i = 0; i < lists; ++i) {
        const BoneNode* bone = skeleton->getBone(i);
        const Rows offset = loadRows(bone->getOffsetMatrix());
        const Rows world = loadRows(bone->getWorldMatrix());
        for (const SkinInfluence& influence : InfluenceLists[static_cast<size_t>(i)].Entries) {
            const int vertex = SkinnedVertex(influence);
            if (vertex < 0) {
                continue;
            }
            const D3DXVECTOR3& b = BindPositions[static_cast<size_t>(vertex)];
            const __m128 p = transform(transform(_mm_setr_ps(b.x, b.y, b.z, 1.0f), offset), world);
            float* sum = sums[static_cast<size_t>(vertex)].f;
            _mm_store_ps(sum, _mm_add_ps(_mm_load_ps(sum), _mm_mul_ps(p, _mm_set1_ps(influence.fWeight))));
        }
    }
    for (int v = 0; v < iVertexCount; ++v) {
        const float* f = sums[static_cast<size_t>(v)].f;
        SkinnedPositions[static_cast<size_t>(v)] = D3DXVECTOR3(f[0], f[1], f[2]);
    }
}
