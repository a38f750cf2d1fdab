/*
 * Checks the vector helpers on inputs whose results can be worked out by hand.
 */
#include "engine/Vector3.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(Vector3, NormalizeLeavesZeroAndScalesOthersToUnitLength) {
    D3DXVECTOR3 zero(0, 0, 0);
    normalizeVector3(zero);
    EXPECT_EQ(zero, D3DXVECTOR3(0, 0, 0));
    // The length is 5, so 3 and 4 become 0.6 and 0.8.
    D3DXVECTOR3 v(3, 0, 4);
    normalizeVector3(v);
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
}

TEST(Vector3, DirectionFromAnglesAndMemberOperations) {
    D3DXVECTOR3 d = directionFromAngles(static_cast<float>(M_PI / 2), 0.0f);
    EXPECT_NEAR(d.x, 0.0f, 1e-6f);
    EXPECT_NEAR(d.z, 1.0f, 1e-6f);
    D3DXVECTOR3 up = directionFromAngles(0.0f, static_cast<float>(M_PI / 2));
    EXPECT_NEAR(up.y, 1.0f, 1e-6f);
    D3DXVECTOR3 v(1, 2, 3);
    // Self-assignment must keep (1, 2, 3); the steps then give (2, 3, 4), (2, 2, 4) and (4, 4, 8).
    assignVector3(v, v);
    addVector3(v, D3DXVECTOR3(1, 1, 1));
    subtractVector3(v, D3DXVECTOR3(0, 1, 0));
    scaleVector3(v, 2.0f);
    EXPECT_EQ(v, D3DXVECTOR3(4, 4, 8));
}

TEST(Vector3, PointInTriangleByAngleSum) {
    // The slanted edge is x + z = 10: 2 + 2 lies inside, 8 + 8 beyond it.
    const D3DXVECTOR3 a(0, 0, 0), b(10, 0, 0), c(0, 0, 10);
    EXPECT_TRUE(isPointInTriangle(D3DXVECTOR3(2, 0, 2), a, b, c));
    EXPECT_FALSE(isPointInTriangle(D3DXVECTOR3(8, 0, 8), a, b, c));
    EXPECT_FALSE(isPointInTriangle(D3DXVECTOR3(-1, 0, 1), a, b, c));
}
