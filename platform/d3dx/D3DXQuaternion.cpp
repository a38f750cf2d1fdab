/*
 * Quaternion maths stored as x, y, z, w, with w the scalar part. Multiplication and normalisation
 * build on the product and dot functions, and the rotation builders turn an axis and angle, a
 * matrix or yaw, pitch and roll into a quaternion. Yaw, pitch and roll go through a matrix first.
 * The functions write their result through out and return out, so calls can be nested.
 */
#include "platform/d3dx/D3DXMath.h"

#include <cmath>

D3DXQUATERNION& D3DXQUATERNION::operator*=(const D3DXQUATERNION& q) {
    // out and q1 are the same object here, which works because the multiply builds the whole
    // product before storing it.
    D3DXQuaternionMultiply(this, this, &q);
    return *this;
}

D3DXQUATERNION D3DXQUATERNION::operator*(const D3DXQUATERNION& q) const {
    D3DXQUATERNION r;
    D3DXQuaternionMultiply(&r, this, &q);
    return r;
}

D3DXQUATERNION* D3DXQuaternionIdentity(D3DXQUATERNION* out) {
    *out = D3DXQUATERNION(0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

float D3DXQuaternionDot(const D3DXQUATERNION* q1, const D3DXQUATERNION* q2) {
    return q1->x * q2->x + q1->y * q2->y + q1->z * q2->z + q1->w * q2->w;
}

float D3DXQuaternionLength(const D3DXQUATERNION* q) {
    return std::sqrt(D3DXQuaternionDot(q, q));
}

D3DXQUATERNION* D3DXQuaternionConjugate(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
    *out = D3DXQUATERNION(-q->x, -q->y, -q->z, q->w);
    return out;
}

// Divides the conjugate by the squared length, so it also holds for quaternions that are not unit
// length: (0, 0, 0, 2) gives (0, 0, 0, 0.5). A zero quaternion yields zero instead of a division
// by zero.
D3DXQUATERNION* D3DXQuaternionInverse(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
    const float lengthSq = D3DXQuaternionDot(q, q);
    D3DXQUATERNION conjugate;
    D3DXQuaternionConjugate(&conjugate, q);
    *out = lengthSq > 0.0f ? conjugate / lengthSq : D3DXQUATERNION(0.0f, 0.0f, 0.0f, 0.0f);
    return out;
}

D3DXQUATERNION* D3DXQuaternionNormalize(D3DXQUATERNION* out, const D3DXQUATERNION* q) {
    const float length = D3DXQuaternionLength(q);
    *out = length > 0.0f ? *q / length : D3DXQUATERNION(0.0f, 0.0f, 0.0f, 0.0f);
    return out;
}

D3DXQUATERNION* D3DXQuaternionMultiply(D3DXQUATERNION* out, const D3DXQUATERNION* q1,
                                       const D3DXQUATERNION* q2) {
    // The Hamilton product q2 q1: rotating by the result rotates by q1, then by q2.
    const D3DXQUATERNION a = *q2;
    const D3DXQUATERNION b = *q1;
    *out = D3DXQUATERNION(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, //
                          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, //
                          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, //
                          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis, float angle) {
    D3DXVECTOR3 n;
    D3DXVec3Normalize(&n, axis);
    // Normalising a zero axis gives a zero vector; without a direction the result is no rotation,
    // whatever the angle.
    if (n == D3DXVECTOR3(0.0f, 0.0f, 0.0f)) {
        return D3DXQuaternionIdentity(out);
    }
    // A quaternion holds half the angle: a half turn about z gives (0, 0, 1, 0), up to rounding.
    const float s = std::sin(angle * 0.5f);
    *out = D3DXQUATERNION(n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f));
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* m) {
    // Picks the largest of w, x, y, z to divide by, which keeps the result accurate.
    const float trace = m->_11 + m->_22 + m->_33;
    D3DXQUATERNION q;
    // For a rotation matrix without scale, s is four times the chosen component and at least 2 in
    // each branch. The identity has trace 3, so s = 4 and w = 1.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = D3DXQUATERNION((m->_23 - m->_32) / s, (m->_31 - m->_13) / s, (m->_12 - m->_21) / s, 0.25f * s);
    } else if (m->_11 > m->_22 && m->_11 > m->_33) {
        // A half turn about x has the diagonal 1, -1, -1: the trace is -1, s = 4 and x = 1.
        const float s = std::sqrt(1.0f + m->_11 - m->_22 - m->_33) * 2.0f;
        q = D3DXQUATERNION(0.25f * s, (m->_12 + m->_21) / s, (m->_13 + m->_31) / s, (m->_23 - m->_32) / s);
    } else if (m->_22 > m->_33) {
        const float s = std::sqrt(1.0f + m->_22 - m->_11 - m->_33) * 2.0f;
        q = D3DXQUATERNION((m->_12 + m->_21) / s, 0.25f * s, (m->_23 + m->_32) / s, (m->_31 - m->_13) / s);
    } else {
        const float s = std::sqrt(1.0f + m->_33 - m->_11 - m->_22) * 2.0f;
        q = D3DXQUATERNION((m->_13 + m->_31) / s, (m->_23 + m->_32) / s, 0.25f * s, (m->_12 - m->_21) / s);
    }
    *out = q;
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch, float roll) {
    D3DXMATRIX m;
    D3DXMatrixRotationYawPitchRoll(&m, yaw, pitch, roll);
    return D3DXQuaternionRotationMatrix(out, &m);
}

D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* q1, const D3DXQUATERNION* q2,
                                    float t) {
    D3DXQUATERNION to = *q2;
    float cosine = D3DXQuaternionDot(q1, q2);
    // q and -q are the same rotation. Flipping one end takes the shorter arc and keeps the angle
    // within 90 degrees, so the sine cannot vanish at the far end.
    if (cosine < 0.0f) {
        cosine = -cosine;
        to = -to;
    }
    float k1 = 1.0f - t;
    float k2 = t;
    // Nearly parallel rotations interpolate linearly: the sine below would be too small to divide by.
    if (1.0f - cosine > 0.001f) {
        // With unit inputs at 90 degrees and t = 0.5, both weights are about 0.707. A cosine
        // rounded above 1 has already gone the linear way, so acos stays in its domain.
        const float angle = std::acos(cosine);
        const float sine = std::sin(angle);
        k1 = std::sin((1.0f - t) * angle) / sine;
        k2 = std::sin(t * angle) / sine;
    }
    *out = *q1 * k1 + to * k2;
    return out;
}
