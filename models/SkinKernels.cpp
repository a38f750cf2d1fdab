#include "models/SkinKernels.h"

#include <immintrin.h>

namespace {

using Entry = VertexInfluences::Entry;

// The three floats of a vector and 1 as the fourth.
__m128 loadPoint(const D3DXVECTOR3& v) {
    const __m128 xy = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(&v.x));
    return _mm_movelh_ps(xy, _mm_unpacklo_ps(_mm_load_ss(&v.z), _mm_set_ss(1.0f)));
}

void storeXyz(D3DXVECTOR3& out, __m128 value) {
    _mm_storel_pi(reinterpret_cast<__m64*>(&out.x), value);
    _mm_store_ss(&out.z, _mm_movehl_ps(value, value));
}

// The four components of a point, each spread over a register.
struct Splats {
    __m128 c[4];
};

Splats splat(__m128 p) {
    return {{_mm_shuffle_ps(p, p, _MM_SHUFFLE(0, 0, 0, 0)), _mm_shuffle_ps(p, p, _MM_SHUFFLE(1, 1, 1, 1)),
             _mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 2, 2, 2)), _mm_shuffle_ps(p, p, _MM_SHUFFLE(3, 3, 3, 3))}};
}

// sum + weight x (p x m), the product summed row by row as Vec4Transform3DNow does.
__m128 addInfluence(__m128 sum, const Splats& p, const D3DXMATRIX& m, float weight) {
    __m128 t = _mm_mul_ps(p.c[0], _mm_loadu_ps(m.m[0]));
    t = _mm_add_ps(t, _mm_mul_ps(p.c[1], _mm_loadu_ps(m.m[1])));
    t = _mm_add_ps(t, _mm_mul_ps(p.c[2], _mm_loadu_ps(m.m[2])));
    t = _mm_add_ps(t, _mm_mul_ps(p.c[3], _mm_loadu_ps(m.m[3])));
    return _mm_add_ps(sum, _mm_mul_ps(t, _mm_set1_ps(weight)));
}

// The sum over entries [first, last) from a sum so far. Inlined into the AVX loop too, where a call
// would cost as much as a vertex.
__attribute__((always_inline)) inline __m128 addInfluences(__m128 sum, const Splats& p,
                                                           const D3DXMATRIX* bindToWorld, const Entry* first,
                                                           const Entry* last) {
    for (const Entry* e = first; e < last; ++e) {
        sum = addInfluence(sum, p, bindToWorld[e->iBone], e->fWeight);
    }
    return sum;
}

// The entries of vertex v, none when its flag is clear.
struct EntryRange {
    const Entry* first;
    const Entry* last;
};

__attribute__((always_inline)) inline EntryRange entriesOf(const VertexInfluences& influences,
                                                           const SkinTarget& t, int v) {
    const Entry* base = influences.Entries.data();
    if (t.flags[v] == 0) {
        return {base, base};
    }
    const size_t vertex = static_cast<size_t>(v);
    return {base + influences.Starts[vertex], base + influences.Starts[vertex + 1]};
}

void skinVertexSse(const D3DXMATRIX* bindToWorld, const VertexInfluences& influences, const SkinTarget& t,
                   int v) {
    const EntryRange r = entriesOf(influences, t, v);
    const Splats p = splat(loadPoint(t.bindPositions[v]));
    storeXyz(t.sums[v], addInfluences(_mm_setzero_ps(), p, bindToWorld, r.first, r.last));
}

__attribute__((target("avx"))) __m256 rowPair(const D3DXMATRIX& a, const D3DXMATRIX& b, int row) {
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(a.m[row])), _mm_loadu_ps(b.m[row]), 1);
}

// Vertices a and a + 1 in the low and high lanes, as skinVertexSse does for each: the entries the two
// have in common count are taken side by side, the longer list's rest on its own.
__attribute__((target("avx"))) void skinVertexPairAvx(const D3DXMATRIX* bindToWorld,
                                                      const VertexInfluences& influences, const SkinTarget& t,
                                                      int a) {
    EntryRange ra = entriesOf(influences, t, a);
    EntryRange rb = entriesOf(influences, t, a + 1);
    const __m128 pa = loadPoint(t.bindPositions[a]);
    const __m128 pb = loadPoint(t.bindPositions[a + 1]);
    const __m256 p = _mm256_insertf128_ps(_mm256_castps128_ps256(pa), pb, 1);
    const __m256 c[4] = {
        _mm256_permute_ps(p, _MM_SHUFFLE(0, 0, 0, 0)), _mm256_permute_ps(p, _MM_SHUFFLE(1, 1, 1, 1)),
        _mm256_permute_ps(p, _MM_SHUFFLE(2, 2, 2, 2)), _mm256_permute_ps(p, _MM_SHUFFLE(3, 3, 3, 3))};
    __m256 sum = _mm256_setzero_ps();
    for (; ra.first < ra.last && rb.first < rb.last; ++ra.first, ++rb.first) {
        const D3DXMATRIX& ma = bindToWorld[ra.first->iBone];
        const D3DXMATRIX& mb = bindToWorld[rb.first->iBone];
        __m256 s = _mm256_mul_ps(c[0], rowPair(ma, mb, 0));
        s = _mm256_add_ps(s, _mm256_mul_ps(c[1], rowPair(ma, mb, 1)));
        s = _mm256_add_ps(s, _mm256_mul_ps(c[2], rowPair(ma, mb, 2)));
        s = _mm256_add_ps(s, _mm256_mul_ps(c[3], rowPair(ma, mb, 3)));
        const __m256 w =
            _mm256_insertf128_ps(_mm256_set1_ps(ra.first->fWeight), _mm_set1_ps(rb.first->fWeight), 1);
        sum = _mm256_add_ps(sum, _mm256_mul_ps(s, w));
    }
    const __m128 sumA = addInfluences(_mm256_castps256_ps128(sum), splat(pa), bindToWorld, ra.first, ra.last);
    const __m128 sumB =
        addInfluences(_mm256_extractf128_ps(sum, 1), splat(pb), bindToWorld, rb.first, rb.last);
    storeXyz(t.sums[a], sumA);
    storeXyz(t.sums[a + 1], sumB);
}

} // namespace

void skinVerticesSse(const D3DXMATRIX* bindToWorld, const VertexInfluences& influences, SkinTarget target) {
    for (int v = 0; v < target.vertexCount; ++v) {
        skinVertexSse(bindToWorld, influences, target, v);
    }
}

__attribute__((target("avx"))) void skinVerticesAvx(const D3DXMATRIX* bindToWorld,
                                                    const VertexInfluences& influences, SkinTarget target) {
    int v = 0;
    for (; v + 1 < target.vertexCount; v += 2) {
        skinVertexPairAvx(bindToWorld, influences, target, v);
    }
    if (v < target.vertexCount) {
        skinVertexSse(bindToWorld, influences, target, v);
    }
}
