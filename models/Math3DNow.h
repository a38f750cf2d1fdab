#pragma once
// The fast vector and matrix routines that posing, skinning and the normals use when useFastMath() is
// true. The original ran them on 3DNow!; here they run on SSE. Each computes the same quantity as its
// D3DX counterpart; they agree with it up to single-precision rounding (the normalisation, which uses
// the reciprocal square root with one Newton step, within 1e-6 relative).

#include "platform/d3dx/D3DXMath.h"

// out = b x a (D3DXMatrixMultiply(out, b, a)); out may be a or b.
void Mat4Multiply3DNow(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
// out = v x m, all four components; out may be v.
void Vec4Transform3DNow(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m);
// Component by component; inline, as a call costs more than the three operations (the pose's
// interpolations run them for every bone).
inline void Vec3Add3DNow(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    *out = D3DXVECTOR3(a->x + b->x, a->y + b->y, a->z + b->z);
}
inline void Vec3Sub3DNow(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    *out = D3DXVECTOR3(a->x - b->x, a->y - b->y, a->z - b->z);
}
inline void Vec3Scale3DNow(D3DXVECTOR3* out, const D3DXVECTOR3* v, float s) {
    *out = D3DXVECTOR3(v->x * s, v->y * s, v->z * s);
}
// The zero vector stays zero.
void Vec3Normalize3DNow(D3DXVECTOR3* out, const D3DXVECTOR3* v);
void Vec3Cross3DNow(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
// Without the sign flip of D3DXQuaternionSlerp: a negative dot product takes the longer arc. Above a
// dot product of 0.999, and below -0.999, the result is the plain linear blend.
void QuatSlerp3DNow(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2, float t);
// D3DXQuaternionSlerp's result (the shorter arc, the linear blend within 0.001 of parallel), with the
// sine of the angle taken from its cosine instead of a third sine; within 1e-6 of D3DX's.
void QuatSlerpShorter3DNow(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2, float t);
// D3DXMatrixAffineTransformation(out, 1, nullptr, rotation, translation), built straight from the
// quaternion's rotation matrix: the same values without the product with the unit scaling.
void Mat4RotationTranslation3DNow(D3DXMATRIX* out, const D3DXQUATERNION* rotation,
                                  const D3DXVECTOR3* translation);
