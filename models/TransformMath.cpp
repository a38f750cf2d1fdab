/*
 * Implements point transforms, vector and quaternion arithmetic and 4 x 4 inversion as functions
 * without shared state. The two inverses run one elimination and differ only in how they pick the
 * pivot row. The slerp and axis-angle code take their angles through safeAcos, so a value rounded
 * just past 1 does not become NaN.
 */
#include "models/TransformMath.h"

#include <cmath>
#include <utility>

void transformPoint(D3DXVECTOR3* out, const D3DXMATRIX* m, const D3DXVECTOR3* p) {
    // The copy lets out and p be the same vector.
    const D3DXVECTOR3 v = *p;
    *out = D3DXVECTOR3(v.x * m->_11 + v.y * m->_21 + v.z * m->_31 + m->_41,
                       v.x * m->_12 + v.y * m->_22 + v.z * m->_32 + m->_42,
                       v.x * m->_13 + v.y * m->_23 + v.z * m->_33 + m->_43);
}

int getBitIndex(unsigned int value) {
    for (int bit = 0; bit <= 21; ++bit) {
        // Only an exact power of two matches: 8 gives 3, while 0 and 6 fall through to -1.
        if (value == 1u << bit) {
            return bit;
        }
    }
    return -1;
}

float vecDot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

D3DXVECTOR3 vecCross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return D3DXVECTOR3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float vecDistance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    const D3DXVECTOR3 d = a - b;
    return std::sqrt(vecDot(d, d));
}

void vecNormalize(D3DXVECTOR3& v) {
    const float length = std::sqrt(vecDot(v, v));
    if (length > 0.0f) {
        v /= length;
    }
}

void quatNormalize(D3DXQUATERNION& q) {
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (length != 1.0f && length > 0.0f) {
        q /= length;
    }
}

D3DXQUATERNION quatMultiply(const D3DXQUATERNION& a, const D3DXQUATERNION& b) {
    return D3DXQUATERNION(
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

D3DXQUATERNION quatSlerp(const D3DXQUATERNION& a, const D3DXQUATERNION& b, float t) {
    float c = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    D3DXQUATERNION to = b;
    // q and -q are the same rotation, so flipping one end takes the shorter arc.
    if (c < 0.0f) {
        c = -c;
        to = -to;
    }
    float k1 = 1.0f - t;
    float k2 = t;
    // Nearly equal rotations keep the linear weights, because the sine below would be close to
    // zero. For a dot product of 0 and t = 0.5 the angle is 90 degrees and both weights are
    // 0.7071.
    if (1.0f - c > 1e-6f) {
        const float angle = safeAcos(c);
        const float s = std::sin(angle);
        k1 = std::sin((1.0f - t) * angle) / s;
        k2 = std::sin(t * angle) / s;
    }
    return a * k1 + to * k2;
}

void quatToAxisAngle(const D3DXQUATERNION& q, D3DXVECTOR3* axis, float* degrees) {
    // The factor is 180 / pi. A w of 0.7071 gives 90 degrees, and s below is then 0.7071 too.
    const float angle = 2.0f * safeAcos(q.w) * 57.29577791868205f;
    const float s = std::sin(angle / 2.0f / 57.29577791868205f);
    if (std::fabs(s) <= 1e-6f) {
        *axis = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        *degrees = 1.0f;
        return;
    }
    *axis = D3DXVECTOR3(q.x / s, q.y / s, q.z / s);
    *degrees = angle;
}

// Equals the product qz qy qx, so x turns first, then y, then z. With x = pi / 2 alone the result
// is 0.7071, 0, 0, 0.7071.
D3DXQUATERNION eulerToQuat(float x, float y, float z) {
    const float cx = std::cos(x / 2), sx = std::sin(x / 2);
    const float cy = std::cos(y / 2), sy = std::sin(y / 2);
    const float cz = std::cos(z / 2), sz = std::sin(z / 2);
    return D3DXQUATERNION(sx * cy * cz - cx * sy * sz, cx * sy * cz + sx * cy * sz,
                          cx * cy * sz - sx * sy * cz, cx * cy * cz + sx * sy * sz);
}

namespace {

// Reduces the left half of a 4 x 8 table to the identity, which turns the right half into the
// inverse. The input is copied first and out is written only at the end, so out may be m itself.
bool gaussJordan(D3DXMATRIX* out, const D3DXMATRIX& m, bool pivot) {
    float a[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m.m[r][c];
            a[r][c + 4] = r == c ? 1.0f : 0.0f;
        }
    }
    for (int col = 0; col < 4; ++col) {
        int best = col;
        // The largest remaining entry in the column becomes the pivot, which limits rounding
        // errors; without pivoting the diagonal entry is taken as it is.
        for (int r = col + 1; pivot && r < 4; ++r) {
            if (std::fabs(a[r][col]) > std::fabs(a[best][col])) {
                best = r;
            }
        }
        if (a[best][col] == 0.0f) {
            return false;
        }
        std::swap(a[col], a[best]);
        const float inverse = 1.0f / a[col][col];
        for (float& value : a[col]) {
            value *= inverse;
        }
        for (int r = 0; r < 4; ++r) {
            // Read before the inner loop, which turns this very entry into zero.
            const float factor = a[r][col];
            for (int c = 0; r != col && c < 8; ++c) {
                a[r][c] -= factor * a[col][c];
            }
        }
    }
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out->m[r][c] = a[r][c + 4];
        }
    }
    return true;
}

} // namespace

bool matrixInvert(D3DXMATRIX* out, const D3DXMATRIX& m) {
    return gaussJordan(out, m, true);
}

bool matrixInvertNoPivot(D3DXMATRIX* out, const D3DXMATRIX& m) {
    return gaussJordan(out, m, false);
}

void matrixTransposeInPlace(D3DXMATRIX& m) {
    for (int r = 0; r < 4; ++r) {
        // Starting above the diagonal swaps each pair once; starting at 0 would swap it back.
        for (int c = r + 1; c < 4; ++c) {
            std::swap(m.m[r][c], m.m[c][r]);
        }
    }
}

float safeAcos(float x) {
    return x >= 1.0f ? 0.0f : x <= -1.0f ? 3.14159265358979f : std::acos(x);
}

float safeAsin(float x) {
    return std::asin(x < -1.0f ? -1.0f : x > 1.0f ? 1.0f : x);
}
