/*
 * SSE versions of common D3DX vector, matrix and quaternion operations. Values are loaded into
 * registers, combined there and written back at the end, so for the SSE routines out may be one of
 * the inputs. Loads and stores make no demand on the alignment of the D3DX types. Divisions and
 * roots partly use the processor's quick estimates with Newton steps, so results can differ from
 * D3DX in the last digits.
 */
#include "models/Math3DNow.h"

#include <cmath>
#include <xmmintrin.h>

namespace {

__m128 load3(const D3DXVECTOR3* v) {
    // Built from three separate floats, because a four-float load would read past the end of the
    // vector.
    return _mm_setr_ps(v->x, v->y, v->z, 0.0f);
}

void store3(D3DXVECTOR3* out, __m128 r) {
    // Goes through a local array so that the fourth lane is not written behind out.
    alignas(16) float f[4];
    _mm_store_ps(f, r);
    *out = D3DXVECTOR3(f[0], f[1], f[2]);
}

__m128 load4(const float* f) {
    return _mm_loadu_ps(f);
}

// v x m for a vector already in a register, summed row by row in D3DX's order.
__m128 transformRow(__m128 v, __m128 r0, __m128 r1, __m128 r2, __m128 r3) {
    // Each shuffle copies one component of v into all four lanes, which then scales a whole row.
    __m128 sum = _mm_mul_ps(_mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0)), r0);
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 1, 1)), r1));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 2, 2, 2)), r2));
    return _mm_add_ps(sum, _mm_mul_ps(_mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3)), r3));
}

// 1 / x from the reciprocal estimate refined by two Newton steps.
float reciprocal(float x) {
    const __m128 v = _mm_set_ss(x);
    __m128 r = _mm_rcp_ss(v);
    const __m128 two = _mm_set_ss(2.0f);
    // Each step squares the relative error: for x = 4 an estimate of 0.24 becomes 0.2496. x must
    // not be 0, which the caller's range test on the cosine ensures.
    r = _mm_mul_ss(r, _mm_sub_ss(two, _mm_mul_ss(v, r)));
    r = _mm_mul_ss(r, _mm_sub_ss(two, _mm_mul_ss(v, r)));
    return _mm_cvtss_f32(r);
}

} // namespace

void Mat4Multiply3DNow(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
    const __m128 a0 = load4(a->m[0]);
    const __m128 a1 = load4(a->m[1]);
    const __m128 a2 = load4(a->m[2]);
    const __m128 a3 = load4(a->m[3]);
    __m128 rows[4];
    for (int i = 0; i < 4; ++i) {
        // Row i of b is multiplied by a, so the result is b x a. With row vectors b's transform
        // applies first, the reverse of D3DXMatrixMultiply with the same argument order.
        rows[i] = transformRow(load4(b->m[i]), a0, a1, a2, a3);
    }
    // Stored only after all rows are computed, since out may be the matrix b that the first loop
    // still reads.
    for (int i = 0; i < 4; ++i) {
        _mm_storeu_ps(out->m[i], rows[i]);
    }
}

void Vec4Transform3DNow(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m) {
    const __m128 r =
        transformRow(load4(&v->x), load4(m->m[0]), load4(m->m[1]), load4(m->m[2]), load4(m->m[3]));
    _mm_storeu_ps(&out->x, r);
}

void Vec3Normalize3DNow(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
    const __m128 x = load3(v);
    const __m128 squares = _mm_mul_ps(x, x);
    // Only the lowest lane is summed, x² + y² + z²; the other lanes are not used.
    __m128 sum = _mm_add_ss(squares, _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(1, 1, 1, 1)));
    sum = _mm_add_ss(sum, _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(2, 2, 2, 2)));
    // A zero length has no finite inverse root, so the vector is returned as it came.
    if (_mm_cvtss_f32(sum) == 0.0f) {
        store3(out, x);
        return;
    }
    // One Newton step on the estimate: r' = r (1.5 - 0.5 s r r).
    __m128 r = _mm_rsqrt_ss(sum);
    const __m128 half = _mm_mul_ss(_mm_set_ss(0.5f), sum);
    r = _mm_mul_ss(r, _mm_sub_ss(_mm_set_ss(1.5f), _mm_mul_ss(half, _mm_mul_ss(r, r))));
    store3(out, _mm_mul_ps(x, _mm_shuffle_ps(r, r, _MM_SHUFFLE(0, 0, 0, 0))));
}

void Vec3Cross3DNow(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    const __m128 va = load3(a);
    const __m128 vb = load3(b);
    const __m128 aYzx = _mm_shuffle_ps(va, va, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 bYzx = _mm_shuffle_ps(vb, vb, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 aZxy = _mm_shuffle_ps(va, va, _MM_SHUFFLE(3, 1, 0, 2));
    const __m128 bZxy = _mm_shuffle_ps(vb, vb, _MM_SHUFFLE(3, 1, 0, 2));
    // Lane x is a.y * b.z - a.z * b.y, and the others follow in turn: (1, 0, 0) and (0, 1, 0) give
    // (0, 0, 1).
    store3(out, _mm_sub_ps(_mm_mul_ps(aYzx, bZxy), _mm_mul_ps(aZxy, bYzx)));
}

void QuatSlerp3DNow(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2, float t) {
    const __m128 a = load4(&q1->x);
    const __m128 b = load4(&q2->x);
    const float c = q1->x * q2->x + q1->y * q2->y + q1->z * q2->z + q1->w * q2->w;
    float k1 = 1.0f - t;
    float k2 = t;
    // Near -1 and 1 the sine approaches 0 and the division loses its accuracy, so the linear
    // weights stay. Inside the range, c = 0 and t = 0.5 give both weights as about 0.707. The sign
    // of c is left alone, so the blend can take the longer arc.
    if (c >= -0.999f && c <= 0.999f) {
        const float angle = std::acos(c);
        const float inverseSine = reciprocal(std::sin(angle));
        k1 = std::sin((1.0f - t) * angle) * inverseSine;
        k2 = std::sin(t * angle) * inverseSine;
    }
    _mm_storeu_ps(&out->x, _mm_add_ps(_mm_mul_ps(a, _mm_set1_ps(k1)), _mm_mul_ps(b, _mm_set1_ps(k2))));
}

void QuatSlerpShorter3DNow(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2, float t) {
    const __m128 a = load4(&q1->x);
    __m128 b = load4(&q2->x);
    float c = q1->x * q2->x + q1->y * q2->y + q1->z * q2->z + q1->w * q2->w;
    // A quaternion and its negative stand for the same rotation, so flipping b picks the shorter
    // arc without changing the end rotation.
    if (c < 0.0f) {
        c = -c;
        b = _mm_sub_ps(_mm_setzero_ps(), b);
    }
    float k1 = 1.0f - t;
    float k2 = t;
    // Nearly equal rotations keep the linear weights. This also catches a c that rounding has
    // pushed above 1, which acos and the root could not take.
    if (1.0f - c > 0.001f) {
        const float angle = std::acos(c);
        // sin(acos c) = sqrt(1 - c^2), with 1 - c^2 as (1 - c)(1 + c) to keep its digits near c = 1;
        // sin((1 - t) angle) / sin(angle) = cos(t angle) - c sin(t angle) / sin(angle), so that one
        // sine and cosine pair serves both weights.
        const float sine = std::sqrt((1.0f - c) * (1.0f + c));
        float sineT = 0.0f;
        float cosineT = 0.0f;
        sincosf(t * angle, &sineT, &cosineT);
        k2 = sineT / sine;
        // Uses k2 and so must follow it. For c = 0 and t = 0.5 both weights are about 0.707.
        k1 = cosineT - c * k2;
    }
    _mm_storeu_ps(&out->x, _mm_add_ps(_mm_mul_ps(a, _mm_set1_ps(k1)), _mm_mul_ps(b, _mm_set1_ps(k2))));
}

void Mat4RotationTranslation3DNow(D3DXMATRIX* out, const D3DXQUATERNION* rotation,
                                  const D3DXVECTOR3* translation) {
    D3DXMatrixRotationQuaternion(out, rotation);
    // The rotation matrix comes with a zero translation row, so adding sets the translation.
    out->_41 += translation->x;
    out->_42 += translation->y;
    out->_43 += translation->z;
}
