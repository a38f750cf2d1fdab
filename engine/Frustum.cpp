/*
 * Extracts six planes from a matrix and tests boxes and spheres against them. Update must run
 * first and again whenever the matrix changes, because the tests read only the stored planes. The
 * normals point into the volume, so a positive plane distance means the inner side.
 */
#include "engine/Frustum.h"

#include <cmath>

CFrustum g_Frustum;

namespace {

// Normal of unit length; a plane without a normal becomes all zeros.
D3DXPLANE normalisedPlane(float a, float b, float c, float d) {
    const float length = std::sqrt(a * a + b * b + c * c);
    // Without this test the division would give infinities or NaN. An all-zero plane puts every
    // point at distance 0, which TestBox does not count as inside.
    if (length == 0.0f) {
        return {0.0f, 0.0f, 0.0f, 0.0f};
    }
    return {a / length, b / length, c / length, d / length};
}

float planeDistance(const D3DXPLANE& plane, float x, float y, float z) {
    return plane.a * x + plane.b * y + plane.c * z + plane.d;
}

} // namespace

void CFrustum::Update(const D3DXMATRIX& m) {
    // Each plane combines the fourth column with one of the first three: right, left, bottom, top,
    // far, and last z = -w, which lies behind the near plane.
    const float sign[6] = {-1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f};
    // Entries of sign and column pair up by plane index: plane 3 (top) is the fourth column minus
    // column 1. Mask bits and SphereDistance rely on this order.
    const int column[6] = {0, 0, 1, 1, 2, 2};
    for (int i = 0; i < 6; ++i) {
        const int c = column[i];
        const float s = sign[i];
        m_planes[i] = normalisedPlane(m(0, 3) + s * m(0, c), m(1, 3) + s * m(1, c), m(2, 3) + s * m(2, c),
                                      m(3, 3) + s * m(3, c));
    }
}

int CFrustum::TestBox(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum, int planeMask) const {
    int containing = 0;
    for (int i = 0; i < 6; ++i) {
        if ((planeMask & (1 << i)) == 0) {
            continue;
        }
        int inside = 0;
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of corner pick the sides: corner 5 (binary 101) is maximum x, minimum
            // y, maximum z.
            const float x = (corner & 1) ? maximum.x : minimum.x;
            const float y = (corner & 2) ? maximum.y : minimum.y;
            const float z = (corner & 4) ? maximum.z : minimum.z;
            if (planeDistance(m_planes[i], x, y, z) > 0.0f) {
                ++inside;
            }
        }
        // One plane with all eight corners behind it settles the result. A box beyond an edge of
        // the volume may pass every plane and still count as intersecting.
        if (inside == 0) {
            return kOutside;
        }
        if (inside == 8) {
            ++containing;
        }
    }
    // Skipped planes are not counted, so a partial mask never gives kInside.
    return containing == 6 ? kInside : kIntersecting;
}

float CFrustum::SphereDistanceVec(const D3DXVECTOR3& centre, float radius) const {
    return SphereDistance(centre.x, centre.y, centre.z, radius);
}

float CFrustum::SphereDistance(float x, float y, float z, float radius) const {
    // Plane 5 is left out because its distance is the result. A sphere just touching a plane from
    // outside (distance -2, radius 2) gives 0.
    for (int i = 0; i < 5; ++i) {
        if (planeDistance(m_planes[i], x, y, z) + radius <= 0.0f) {
            return 0.0f;
        }
    }
    const float distance = planeDistance(m_planes[5], x, y, z) + radius;
    return distance > 0.0f ? distance : 0.0f;
}
