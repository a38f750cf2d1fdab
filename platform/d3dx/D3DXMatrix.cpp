/*
 * Builds, combines and inverts 4 x 4 float matrices for points held as row vectors: translation
 * sits in the fourth row, and in a product a * b the effect of a comes first. The operators lean
 * on a few free functions, with D3DXMatrixMultiply behind both matrix products, and the compound
 * builders chain simpler matrices through it. Results are formed in a local or a temporary before
 * *out is assigned, so a matrix input may also be the output.
 */
#include "platform/d3dx/D3DXMath.h"

#include <cmath>
#include <cstring>

// Copies sizeof(m) bytes, sixteen floats in row order, so values must point to at least that many.
D3DXMATRIX::D3DXMATRIX(const float* values) {
    std::memcpy(m, values, sizeof(m));
}

D3DXMATRIX::D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22, float f23, float f24,
                       float f31, float f32, float f33, float f34, float f41, float f42, float f43,
                       float f44) {
    _11 = f11, _12 = f12, _13 = f13, _14 = f14;
    _21 = f21, _22 = f22, _23 = f23, _24 = f24;
    _31 = f31, _32 = f32, _33 = f33, _34 = f34;
    _41 = f41, _42 = f42, _43 = f43, _44 = f44;
}

D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& mat) {
    // Passing this as both output and left factor works because the product is finished in a local
    // before it is stored.
    D3DXMatrixMultiply(this, this, &mat);
    return *this;
}

D3DXMATRIX& D3DXMATRIX::operator+=(const D3DXMATRIX& mat) {
    return *this = *this + mat;
}

D3DXMATRIX& D3DXMATRIX::operator-=(const D3DXMATRIX& mat) {
    return *this = *this - mat;
}

D3DXMATRIX& D3DXMATRIX::operator*=(float f) {
    return *this = *this * f;
}

D3DXMATRIX& D3DXMATRIX::operator/=(float f) {
    return *this = *this / f;
}

D3DXMATRIX D3DXMATRIX::operator-() const {
    return *this * -1.0f;
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& mat) const {
    D3DXMATRIX r;
    D3DXMatrixMultiply(&r, this, &mat);
    return r;
}

D3DXMATRIX D3DXMATRIX::operator+(const D3DXMATRIX& mat) const {
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = m[i][j] + mat.m[i][j];
        }
    }
    return r;
}

D3DXMATRIX D3DXMATRIX::operator-(const D3DXMATRIX& mat) const {
    return *this + mat * -1.0f;
}

D3DXMATRIX D3DXMATRIX::operator*(float f) const {
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = m[i][j] * f;
        }
    }
    return r;
}

D3DXMATRIX D3DXMATRIX::operator/(float f) const {
    // One reciprocal replaces sixteen divisions, so the last bit can differ from a true division.
    // With f = 0 the reciprocal is infinite and zero elements become NaN.
    return *this * (1.0f / f);
}

// Compares exactly, without a tolerance: 0.0 equals -0.0, and a matrix that holds NaN is not even
// equal to itself.
bool D3DXMATRIX::operator==(const D3DXMATRIX& mat) const {
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (m[i][j] != mat.m[i][j]) {
                return false;
            }
        }
    }
    return true;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

// Inherits the exact test of operator==, so a rotation multiplied by its inverse can fail it
// through rounding alone.
bool D3DXMatrixIsIdentity(const D3DXMATRIX* m) {
    D3DXMATRIX identity;
    return *m == *D3DXMatrixIdentity(&identity);
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* m1, const D3DXMATRIX* m2) {
    // Collecting in r keeps both factors intact until the last element is done, which lets out be
    // m1 or m2.
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = m1->m[i][0] * m2->m[0][j] + m1->m[i][1] * m2->m[1][j] + m1->m[i][2] * m2->m[2][j] +
                        m1->m[i][3] * m2->m[3][j];
        }
    }
    *out = r;
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
    // With out == m, writing in place would overwrite elements that the mirrored position still
    // has to read.
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = m->m[j][i];
        }
    }
    *out = r;
    return out;
}

namespace {

// The adjugate (transposed cofactors) of m through the 2 x 2 minors of its upper and lower row pairs,
// and the determinant that goes with it.
float adjugate(const D3DXMATRIX& m, D3DXMATRIX& adj) {
    const float(&a)[4][4] = m.m;
    // s0 to s5 are the minors of rows 0 and 1, c0 to c5 those of rows 2 and 3. Sharing them saves
    // working out sixteen separate 3 x 3 cofactors. For the diagonal matrix (2, 3, 4, 1), s0 = 6,
    // c5 = 4 and the rest are 0.
    const float s0 = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    const float s1 = a[0][0] * a[1][2] - a[1][0] * a[0][2];
    const float s2 = a[0][0] * a[1][3] - a[1][0] * a[0][3];
    const float s3 = a[0][1] * a[1][2] - a[1][1] * a[0][2];
    const float s4 = a[0][1] * a[1][3] - a[1][1] * a[0][3];
    const float s5 = a[0][2] * a[1][3] - a[1][2] * a[0][3];
    const float c5 = a[2][2] * a[3][3] - a[3][2] * a[2][3];
    const float c4 = a[2][1] * a[3][3] - a[3][1] * a[2][3];
    const float c3 = a[2][1] * a[3][2] - a[3][1] * a[2][2];
    const float c2 = a[2][0] * a[3][3] - a[3][0] * a[2][3];
    const float c1 = a[2][0] * a[3][2] - a[3][0] * a[2][2];
    const float c0 = a[2][0] * a[3][1] - a[3][0] * a[2][1];

    // Elements in columns 0 and 1 use the c minors, those in columns 2 and 3 the s minors. In the
    // diagonal example adj[0][0] = 3 * 4 = 12, which over the determinant 24 gives 0.5, the
    // inverse of 2.
    adj.m[0][0] = a[1][1] * c5 - a[1][2] * c4 + a[1][3] * c3;
    adj.m[0][1] = -a[0][1] * c5 + a[0][2] * c4 - a[0][3] * c3;
    adj.m[0][2] = a[3][1] * s5 - a[3][2] * s4 + a[3][3] * s3;
    adj.m[0][3] = -a[2][1] * s5 + a[2][2] * s4 - a[2][3] * s3;
    adj.m[1][0] = -a[1][0] * c5 + a[1][2] * c2 - a[1][3] * c1;
    adj.m[1][1] = a[0][0] * c5 - a[0][2] * c2 + a[0][3] * c1;
    adj.m[1][2] = -a[3][0] * s5 + a[3][2] * s2 - a[3][3] * s1;
    adj.m[1][3] = a[2][0] * s5 - a[2][2] * s2 + a[2][3] * s1;
    adj.m[2][0] = a[1][0] * c4 - a[1][1] * c2 + a[1][3] * c0;
    adj.m[2][1] = -a[0][0] * c4 + a[0][1] * c2 - a[0][3] * c0;
    adj.m[2][2] = a[3][0] * s4 - a[3][1] * s2 + a[3][3] * s0;
    adj.m[2][3] = -a[2][0] * s4 + a[2][1] * s2 - a[2][3] * s0;
    adj.m[3][0] = -a[1][0] * c3 + a[1][1] * c1 - a[1][2] * c0;
    adj.m[3][1] = a[0][0] * c3 - a[0][1] * c1 + a[0][2] * c0;
    adj.m[3][2] = -a[3][0] * s3 + a[3][1] * s1 - a[3][2] * s0;
    adj.m[3][3] = a[2][0] * s3 - a[2][1] * s1 + a[2][2] * s0;

    // Laplace expansion over the two row pairs: each s minor meets the c minor of the two
    // remaining columns, with alternating sign where the column order demands it.
    return s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
}

} // namespace

float D3DXMatrixDeterminant(const D3DXMATRIX* m) {
    D3DXMATRIX adj;
    return adjugate(*m, adj);
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
    D3DXMATRIX adj;
    const float det = adjugate(*m, adj);
    // The determinant is optional and is stored before the singularity test, so the caller
    // receives it even when the inversion fails.
    if (determinant) {
        *determinant = det;
    }
    // A zero determinant has no inverse, and an infinite or NaN one comes from overflow or bad
    // input. *out is left untouched in these cases, so callers must check for null before using
    // it.
    if (det == 0.0f || !std::isfinite(det)) {
        return nullptr;
    }
    *out = adj * (1.0f / det);
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz) {
    *out = D3DXMATRIX(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
    return out;
}

// Positive angles (in radians) turn +y towards +z: at 90 degrees (0, 1, 0) picks out the second
// row and becomes (0, 0, 1).
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *out = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
    return out;
}

// The sines have the opposite placement to the X and Z versions, so +z turns towards +x: at 90
// degrees (0, 0, 1) becomes (1, 0, 0).
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *out = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    *out = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* axis, float angle) {
    // n starts at zero so that a null axis takes the same identity path as one without a
    // direction.
    D3DXVECTOR3 n(0.0f, 0.0f, 0.0f);
    if (axis) {
        D3DXVec3Normalize(&n, axis);
    }
    if (n == D3DXVECTOR3(0.0f, 0.0f, 0.0f)) {
        return D3DXMatrixIdentity(out);
    }
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Rodrigues' formula in row-vector form, valid only for a unit n. With n = (0, 0, 1) the t
    // products vanish except t + c = 1, leaving the matrix of D3DXMatrixRotationZ.
    const float t = 1.0f - c;
    *out = D3DXMATRIX(t * n.x * n.x + c, t * n.x * n.y + s * n.z, t * n.x * n.z - s * n.y, 0, //
                      t * n.x * n.y - s * n.z, t * n.y * n.y + c, t * n.y * n.z + s * n.x, 0, //
                      t * n.x * n.z + s * n.y, t * n.y * n.z - s * n.x, t * n.z * n.z + c, 0, //
                      0, 0, 0, 1);
    return out;
}

// Expects a unit quaternion, since the length is not divided out; another length would distort the
// result. For a 90 degree turn about z, z = w = 0.7071, so the first row is (1 - 2 * 0.5, 2 * 0.5,
// 0) = (0, 1, 0).
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q) {
    const float x = q->x, y = q->y, z = q->z, w = q->w;
    *out = D3DXMATRIX(1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w), 0, //
                      2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w), 0, //
                      2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y), 0, //
                      0, 0, 0, 1);
    return out;
}

// Roll about z acts first, then pitch about x, then yaw about y. The order matters because these
// rotations do not commute.
D3DXMATRIX* D3DXMatrixRotationYawPitchRoll(D3DXMATRIX* out, float yaw, float pitch, float roll) {
    D3DXMATRIX r, p, y;
    D3DXMatrixRotationZ(&r, roll);
    D3DXMatrixRotationX(&p, pitch);
    D3DXMatrixRotationY(&y, yaw);
    *out = r * p * y;
    return out;
}

D3DXMATRIX* D3DXMatrixAffineTransformation(D3DXMATRIX* out, float scaling, const D3DXVECTOR3* rotationCenter,
                                           const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation) {
    D3DXMATRIX r;
    // Scaling comes first and is about the origin, not rotationCenter. With scaling 2, centre (1,
    // 0, 0) and a 90 degree z rotation, (1, 0, 0) goes to (2, 0, 0), then relative to the centre
    // (1, 0, 0), turned (0, 1, 0), and back (1, 1, 0).
    D3DXMatrixScaling(&r, scaling, scaling, scaling);
    if (rotation) {
        D3DXMATRIX step;
        if (rotationCenter) {
            r *= *D3DXMatrixTranslation(&step, -rotationCenter->x, -rotationCenter->y, -rotationCenter->z);
        }
        r *= *D3DXMatrixRotationQuaternion(&step, rotation);
        if (rotationCenter) {
            r *= *D3DXMatrixTranslation(&step, rotationCenter->x, rotationCenter->y, rotationCenter->z);
        }
    }
    if (translation) {
        // Adding to the fourth row equals multiplying by a translation on the right, because the
        // fourth column is still (0, 0, 0, 1).
        r._41 += translation->x;
        r._42 += translation->y;
        r._43 += translation->z;
    }
    *out = r;
    return out;
}

// The camera axes form the columns and the fourth row moves eye to the origin. eye and at must
// differ and up must not be parallel to the view direction, or the axes have no direction. From
// eye (0, 0, -5) towards the origin the row is (0, 0, 5), putting the origin at depth 5.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
    D3DXVECTOR3 zaxis, xaxis, yaxis;
    const D3DXVECTOR3 forward = *at - *eye;
    D3DXVec3Normalize(&zaxis, &forward);
    D3DXVec3Cross(&xaxis, up, &zaxis);
    D3DXVec3Normalize(&xaxis, &xaxis);
    // Needs no normalizing: zaxis and xaxis are perpendicular unit vectors, so their cross product
    // has length 1.
    D3DXVec3Cross(&yaxis, &zaxis, &xaxis);
    *out = D3DXMATRIX(xaxis.x, yaxis.x, zaxis.x, 0, //
                      xaxis.y, yaxis.y, zaxis.y, 0, //
                      xaxis.z, yaxis.z, zaxis.z, 0, //
                      -D3DXVec3Dot(&xaxis, eye), -D3DXVec3Dot(&yaxis, eye), -D3DXVec3Dot(&zaxis, eye), 1);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zn, float zf) {
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    const float xScale = yScale / aspect;
    // Depth maps zn to 0 and zf to 1 after the division by w, which the 1 in the third row sets to
    // z. For zn = 1, zf = 5, q = 1.25: z = 5 gives (6.25 - 1.25) / 5 = 1. zn and zf must differ.
    const float q = zf / (zf - zn);
    *out = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zn, float zf) {
    *out =
        D3DXMATRIX(2 / width, 0, 0, 0, 0, 2 / height, 0, 0, 0, 0, 1 / (zf - zn), 0, 0, 0, zn / (zn - zf), 1);
    return out;
}

// Maps the box to -1..1 in x and y and 0..1 in depth. left = 0, right = 800 gives x / 400 - 1; a
// bottom larger than top flips y, as for pixel rows counted downwards.
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right, float bottom, float top,
                                       float zn, float zf) {
    *out = D3DXMATRIX(2 / (right - left), 0, 0, 0, //
                      0, 2 / (top - bottom), 0, 0, //
                      0, 0, 1 / (zf - zn), 0,      //
                      (left + right) / (left - right), (top + bottom) / (bottom - top), zn / (zn - zf), 1);
    return out;
}

D3DXMATRIX* D3DXMatrixShadow(D3DXMATRIX* out, const D3DXVECTOR4* light, const D3DXPLANE* plane) {
    D3DXPLANE p;
    D3DXPlaneNormalize(&p, plane);
    const float d = D3DXPlaneDot(&p, light);
    const float pl[4] = {p.a, p.b, p.c, p.d};
    const float li[4] = {light->x, light->y, light->z, light->w};
    D3DXMATRIX r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // A row vector v becomes d * v - (v . plane) * light, so points on the plane stay put
            // after the division by w. For plane (0, 1, 0, 0) and light (0, 1, 0, 0), d = 1 and
            // (3, 2, 5, 1) lands on (3, 0, 5, 1).
            r.m[i][j] = (i == j ? d : 0.0f) - pl[i] * li[j];
        }
    }
    *out = r;
    return out;
}
