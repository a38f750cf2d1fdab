#pragma once
// The small transform library of the model code: 32-bit floats, row-vector 4 x 4 matrices in the
// Direct3D layout, quaternions x, y, z, w.

#include "platform/d3dx/D3DXMath.h"

// out = point x matrix through the first three rows plus the translation row; no division by w.
void transformPoint(D3DXVECTOR3* out, const D3DXMATRIX* matrix, const D3DXVECTOR3* point);
inline float sqr(float x) {
    return x * x;
}
// The number of the one set bit among bits 0 to 21 (1 gives 0, 0x200000 gives 21); -1 for any other value.
int getBitIndex(unsigned int value);

float vecDot(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
D3DXVECTOR3 vecCross(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
float vecDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b);
// A zero vector stays zero.
void vecNormalize(D3DXVECTOR3& v);
// Unchanged when the length is exactly 1 (or 0).
void quatNormalize(D3DXQUATERNION& q);
// The Hamilton product a b (rotation by b, then by a).
D3DXQUATERNION quatMultiply(const D3DXQUATERNION& a, const D3DXQUATERNION& b);
// Shortest-path slerp: a negative dot product flips b; sine-weighted when 1 - dot > 1e-6, else linear.
D3DXQUATERNION quatSlerp(const D3DXQUATERNION& a, const D3DXQUATERNION& b, float t);
// Angle in degrees; a sine of half the angle of at most 1e-6 gives the axis 0, 0, 0 and the angle 1.
void quatToAxisAngle(const D3DXQUATERNION& q, D3DXVECTOR3* axis, float* degrees);
// Euler angles in radians: the half-angle product of the rotations about x, y and z.
D3DXQUATERNION eulerToQuat(float x, float y, float z);
// Inverse by Gauss-Jordan elimination with partial pivoting; false (out unchanged) when singular.
bool matrixInvert(D3DXMATRIX* out, const D3DXMATRIX& m);
// The same without pivoting; false on a zero pivot.
bool matrixInvertNoPivot(D3DXMATRIX* out, const D3DXMATRIX& m);
void matrixTransposeInPlace(D3DXMATRIX& m);
// Arc cosine and arc sine of the value clamped to [-1, 1].
float safeAcos(float x);
float safeAsin(float x);
