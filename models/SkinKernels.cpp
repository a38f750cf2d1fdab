#include "models/SkinKernels.h"

#include <immintrin.h>

namespace {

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

// The three floats of a vector, and 0 (or w) as the fourth.
__m128 loadXyzW(const D3DXVECTOR3& v, __m128 w) {
    const __m128 xy = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&v.x));
    return _mm_movelh_ps(xy, _mm_unpacklo_ps(_mm_load_ss(&v.z), w));
}

// sum += the first three floats of value.
void addXyz(D3DXVECTOR3& sum, __m128 value) {
    const __m128 total = _mm_add_ps(loadXyzW(sum, _mm_setzero_ps()), value);
    _mm_storel_pi(reinterpret_cast<__m64*>(&sum.x), total);
    _mm_store_ss(&sum.z, _mm_movehl_ps(total, total));
}

// Influences run through the vertices in no set order: the lines of a vertex a few influences on
// are asked for early.
constexpr size_t kPrefetchAhead = 16;

void prefetchVertex(const SkinInfluence& influence, const SkinTarget& t) {
    const int32_t offset = influence.iFloatOffset;
    if (offset >= 0 && offset / 3 < t.vertexCount) {
        _mm_prefetch(reinterpret_cast<const char*>(&t.bindPositions[offset / 3]), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(&t.sums[offset / 3]), _MM_HINT_T0);
        _mm_prefetch(reinterpret_cast<const char*>(&t.flags[offset / 3]), _MM_HINT_T0);
    }
}

void addInfluence(const Rows& m, const SkinTarget& t, int vertex, float weight) {
    const __m128 p = transform(loadXyzW(t.bindPositions[vertex], _mm_set_ss(1.0f)), m);
    addXyz(t.sums[vertex], _mm_mul_ps(p, _mm_set1_ps(weight)));
}

// Two influences at once: vertex a in the low lane, b in the high one, each lane as transform().
__attribute__((target("avx"))) void addInfluencePair(const __m256 (&rows)[4], const SkinTarget& t, int a,
                                                     float weightA, int b, float weightB) {
    const __m128 one = _mm_set_ss(1.0f);
    const __m256 v = _mm256_insertf128_ps(_mm256_castps128_ps256(loadXyzW(t.bindPositions[a], one)),
                                          loadXyzW(t.bindPositions[b], one), 1);
    __m256 p = _mm256_mul_ps(_mm256_permute_ps(v, _MM_SHUFFLE(0, 0, 0, 0)), rows[0]);
    p = _mm256_add_ps(p, _mm256_mul_ps(_mm256_permute_ps(v, _MM_SHUFFLE(1, 1, 1, 1)), rows[1]));
    p = _mm256_add_ps(p, _mm256_mul_ps(_mm256_permute_ps(v, _MM_SHUFFLE(2, 2, 2, 2)), rows[2]));
    p = _mm256_add_ps(p, _mm256_mul_ps(_mm256_permute_ps(v, _MM_SHUFFLE(3, 3, 3, 3)), rows[3]));
    p = _mm256_mul_ps(p,
                      _mm256_setr_ps(weightA, weightA, weightA, weightA, weightB, weightB, weightB, weightB));
    // The low lane's sum is stored before the high lane's is read: a and b may be one vertex.
    addXyz(t.sums[a], _mm256_castps256_ps128(p));
    addXyz(t.sums[b], _mm256_extractf128_ps(p, 1));
}

} // namespace

void skinInfluencesSse(const D3DXMATRIX& bindToWorld, const SkinInfluence* entries, size_t count,
                       SkinTarget target) {
    const Rows m = loadRows(bindToWorld);
    for (size_t i = 0; i < count; ++i) {
        const int vertex = skinnedVertexOf(entries[i], target.flags, target.vertexCount);
        if (vertex >= 0) {
            addInfluence(m, target, vertex, entries[i].fWeight);
        }
    }
}

__attribute__((target("avx"))) void skinInfluencesAvx(const D3DXMATRIX& bindToWorld,
                                                      const SkinInfluence* entries, size_t count,
                                                      SkinTarget target) {
    const __m256 rows[4] = {_mm256_broadcast_ps(reinterpret_cast<const __m128*>(bindToWorld.m[0])),
                            _mm256_broadcast_ps(reinterpret_cast<const __m128*>(bindToWorld.m[1])),
                            _mm256_broadcast_ps(reinterpret_cast<const __m128*>(bindToWorld.m[2])),
                            _mm256_broadcast_ps(reinterpret_cast<const __m128*>(bindToWorld.m[3]))};
    int waiting = -1;
    float waitingWeight = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        if (i + kPrefetchAhead < count) {
            prefetchVertex(entries[i + kPrefetchAhead], target);
        }
        const int vertex = skinnedVertexOf(entries[i], target.flags, target.vertexCount);
        if (vertex < 0) {
            continue;
        }
        if (waiting < 0) {
            waiting = vertex;
            waitingWeight = entries[i].fWeight;
            continue;
        }
        addInfluencePair(rows, target, waiting, waitingWeight, vertex, entries[i].fWeight);
        waiting = -1;
    }
    if (waiting >= 0) {
        addInfluence(loadRows(bindToWorld), target, waiting, waitingWeight);
    }
}
