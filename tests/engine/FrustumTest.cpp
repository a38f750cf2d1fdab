/*
 * Builds a frustum from a known view and projection and checks its six planes, then the box and
 * sphere tests that rest on them. With 90 degrees of width the side planes are simply x = z and x
 * = -z, so the expected results can be worked out by hand.
 */
#include "engine/Frustum.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <numbers>

namespace {

// Viewer at the origin looking down +z, 90 degrees wide, near 1, far 100.
CFrustum makeFrustum() {
    D3DXMATRIX view;
    D3DXMATRIX projection;
    D3DXMATRIX combined;
    const D3DXVECTOR3 eye{0.0f, 0.0f, 0.0f};
    const D3DXVECTOR3 at{0.0f, 0.0f, 1.0f};
    const D3DXVECTOR3 up{0.0f, 1.0f, 0.0f};
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, std::numbers::pi_v<float> / 2.0f, 1.0f, 1.0f, 100.0f);
    D3DXMatrixMultiply(&combined, &view, &projection);
    CFrustum frustum;
    frustum.Update(combined);
    return frustum;
}

// The plane behind the near plane: z = far near / (far - near) / (far / (far - near) + 1).
const float kSixthPlaneZ = (100.0f / 99.0f) / (100.0f / 99.0f + 1.0f);

TEST(Frustum, PlanesHaveUnitNormalsInTheirOrder) {
    const CFrustum frustum = makeFrustum();
    for (int i = 0; i < 6; ++i) {
        const D3DXPLANE& p = frustum.GetPlane(i);
        EXPECT_NEAR(std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c), 1.0f, 1e-5f) << i;
    }
    // Right keeps points left of x = z, left those right of x = -z, far those before z = 100.
    EXPECT_LT(frustum.GetPlane(0).a, 0.0f);
    EXPECT_GT(frustum.GetPlane(1).a, 0.0f);
    // The normals point inward, so plane 2 is the lower side and plane 3 the upper.
    EXPECT_GT(frustum.GetPlane(2).b, 0.0f);
    EXPECT_LT(frustum.GetPlane(3).b, 0.0f);
    EXPECT_NEAR(frustum.GetPlane(4).d / -frustum.GetPlane(4).c, 100.0f, 1e-3f);
    EXPECT_NEAR(-frustum.GetPlane(5).d / frustum.GetPlane(5).c, kSixthPlaneZ, 1e-5f);
}

// Dividing by a normal of length zero would give NaN, which fails every comparison below.
TEST(Frustum, PlaneWithoutNormalBecomesZero) {
    D3DXMATRIX zero;
    std::memset(&zero, 0, sizeof zero);
    CFrustum frustum;
    frustum.Update(zero);
    for (int i = 0; i < 6; ++i) {
        const D3DXPLANE& p = frustum.GetPlane(i);
        EXPECT_EQ(p.a, 0.0f);
        EXPECT_EQ(p.b, 0.0f);
        EXPECT_EQ(p.c, 0.0f);
        EXPECT_EQ(p.d, 0.0f);
    }
}

struct BoxCase {
    const char* name;
    D3DXVECTOR3 minimum;
    D3DXVECTOR3 maximum;
    int mask;
    int expected;
};

// Bit i of the mask selects plane i, so 16 is the far plane, 32 the sixth and 63 all. A box past
// any tested plane is outside. Inside needs all six tested and passed, so mask 31 yields only
// intersecting for a box that lies wholly in view.
TEST(Frustum, BoxesInsideOutsideAndCrossing) {
    const BoxCase cases[] = {
        {"inside", {-1, -1, 9}, {1, 1, 11}, 63, CFrustum::kInside},
        {"behind the viewer", {-1, -1, -11}, {1, 1, -9}, 63, CFrustum::kOutside},
        {"left of the view", {-40, -1, 9}, {-20, 1, 11}, 63, CFrustum::kOutside},
        {"above the view", {-1, 20, 9}, {1, 40, 11}, 63, CFrustum::kOutside},
        {"beyond the far plane", {-1, -1, 200}, {1, 1, 210}, 63, CFrustum::kOutside},
        {"crossing the left side", {-20, -1, 9}, {0, 1, 11}, 63, CFrustum::kIntersecting},
        {"crossing the far plane", {-1, -1, 90}, {1, 1, 110}, 63, CFrustum::kIntersecting},
        {"around the viewer", {-5, -5, -5}, {5, 5, 5}, 63, CFrustum::kIntersecting},
        {"between the sixth and the near plane",
         {-0.1f, -0.1f, 0.6f},
         {0.1f, 0.1f, 0.9f},
         63,
         CFrustum::kInside},
        {"no plane tested", {-1, -1, -11}, {1, 1, -9}, 0, CFrustum::kIntersecting},
        {"only the far plane tested", {-1, -1, -11}, {1, 1, -9}, 16, CFrustum::kIntersecting},
        {"only the sixth plane tested", {-1, -1, -11}, {1, 1, -9}, 32, CFrustum::kOutside},
        {"inside the tested planes only", {-1, -1, 9}, {1, 1, 11}, 31, CFrustum::kIntersecting},
    };
    const CFrustum frustum = makeFrustum();
    for (const BoxCase& c : cases) {
        EXPECT_EQ(frustum.TestBox(c.minimum, c.maximum, c.mask), c.expected) << c.name;
    }
}

struct SphereCase {
    const char* name;
    D3DXVECTOR3 centre;
    float radius;
    float expected;
};

// A sphere wholly past one plane gives 0; otherwise the result is the centre's distance from the
// sixth plane plus the radius. At z = 10 with radius 1 that is about 10.4975. At the eye, radius
// 0.3 falls short of 0.5025 and gives 0, while 0.8 leaves 0.2975.
TEST(Frustum, SpheresGiveTheirDistancePastThePlaneBehindTheViewer) {
    const SphereCase cases[] = {
        {"inside", {0, 0, 10}, 1.0f, 10.0f - kSixthPlaneZ + 1.0f},
        {"crossing the left side", {-10.5f, 0, 10}, 1.0f, 10.0f - kSixthPlaneZ + 1.0f},
        {"crossing the far plane", {0, 0, 100.5f}, 1.0f, 100.5f - kSixthPlaneZ + 1.0f},
        {"behind the far plane", {0, 0, 150}, 1.0f, 0.0f},
        {"left of the view", {-50, 0, 10}, 1.0f, 0.0f},
        {"below the view", {0, -50, 10}, 1.0f, 0.0f},
        {"behind the viewer", {0, 0, -5}, 1.0f, 0.0f},
        {"at the eye, short of the sixth plane", {0, 0, 0}, 0.3f, 0.0f},
        {"at the eye, reaching past the sixth plane", {0, 0, 0}, 0.8f, 0.8f - kSixthPlaneZ},
    };
    const CFrustum frustum = makeFrustum();
    for (const SphereCase& c : cases) {
        EXPECT_NEAR(frustum.SphereDistanceVec(c.centre, c.radius), c.expected, 1e-3f) << c.name;
        // Compared exactly, since both forms must give the same result for the same sphere.
        EXPECT_EQ(frustum.SphereDistance(c.centre.x, c.centre.y, c.centre.z, c.radius),
                  frustum.SphereDistanceVec(c.centre, c.radius))
            << c.name;
    }
}

} // namespace
