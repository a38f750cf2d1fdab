/*
 * Tests a segment that is carried by an owner and checked against sets of points. Update places
 * the segment in the world from the owner's position and heading, and TestPoints then looks for a
 * spot on it that is near enough to the whole set. TestPoints also moves the segment's local start
 * to the spot it tried, so the tests build a new segment for each check.
 */
#include "models/CollisionSegment.h"
#include "models/PointBody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

struct FakeOwner : CollisionSegmentOwner {
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    float heading = 0.0f;
    D3DXVECTOR3 GetSegmentPosition() const override { return position; }
    float GetHeadingSin() const override { return std::sin(heading); }
    float GetHeadingCos() const override { return std::cos(heading); }
};

MeshPointSet pointSet(int32_t kind, float threshold, std::vector<D3DXVECTOR3> points) {
    MeshPointSet set;
    set.iKind = kind;
    set.fThreshold = threshold;
    // The count is taken before the vector is moved into the set, because the moved-from vector
    // can no longer be relied on for its size.
    set.iPointCount = static_cast<int32_t>(points.size());
    set.Points = std::move(points);
    return set;
}

// The tolerance absorbs float rounding, such as the cosine of pi / 2, which does not come out as
// exactly 0.
void expectNearVector(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(CollisionSegment, EdgeCases) {
    struct Case {
        const char* what;
        D3DXVECTOR3 start;
        D3DXVECTOR3 end;
        MeshPointSet set;
        int hit;
        // Where the local start lies after TestPoints: the foot of the last point or mean tried,
        // or the old start if none fell on the segment.
        D3DXVECTOR3 localStartAfter;
    };
    const D3DXVECTOR3 origin(0, 0, 0);
    const D3DXVECTOR3 ten(10, 0, 0);
    // A sum body adds up the distances from the foot to all points. The mean of (12, 0, 4) and
    // (-10, 0, -4) has its foot at (1, 0, 0), 11.7 from each, so the sum 23.4 passes a bound of 24
    // and fails one of 23. A product body multiplies them: from (5, 0, 0) to (4, 1, 0) and (6, 1,
    // 0) it is 1.41 * 1.41 = 2, within 2.1, while the foot (4, 0, 0) gives 1 * 2.24.
    const Case cases[] = {
        {"points and mean beyond the end", origin, ten,
         pointSet(kBodySum, 100.0f, {D3DXVECTOR3(12, 0, 1), D3DXVECTOR3(12, 0, -1)}), 0, origin},
        {"sum body 1 unit from the middle", origin, ten, pointSet(kBodySum, 1.5f, {D3DXVECTOR3(5, 1, 0)}), 1,
         D3DXVECTOR3(5, 0, 0)},
        {"sum body 2 units from the middle", origin, ten, pointSet(kBodySum, 1.5f, {D3DXVECTOR3(5, 2, 0)}), 0,
         D3DXVECTOR3(5, 0, 0)},
        {"zero length", D3DXVECTOR3(3, 0, 0), D3DXVECTOR3(3, 0, 0),
         pointSet(kBodySum, 100.0f, {D3DXVECTOR3(3, 0, 0.5f)}), 0, D3DXVECTOR3(3, 0, 0)},
        {"the first hit ends the test", origin, ten,
         pointSet(kBodySum, 100.0f, {D3DXVECTOR3(2, 1, 0), D3DXVECTOR3(8, 1, 0)}), 1, D3DXVECTOR3(2, 0, 0)},
        {"a point before the start counts as after it", origin, ten,
         pointSet(kBodySum, 7.0f, {D3DXVECTOR3(-3, 1, 0)}), 1, D3DXVECTOR3(3, 0, 0)},
        {"only the mean projects onto the segment", origin, ten,
         pointSet(kBodySum, 24.0f, {D3DXVECTOR3(12, 0, 4), D3DXVECTOR3(-10, 0, -4)}), 1,
         D3DXVECTOR3(1, 0, 0)},
        {"the mean too far", origin, ten,
         pointSet(kBodySum, 23.0f, {D3DXVECTOR3(12, 0, 4), D3DXVECTOR3(-10, 0, -4)}), 0,
         D3DXVECTOR3(1, 0, 0)},
        {"product body: only the mean inside its bound", origin, ten,
         pointSet(kBodyProduct, 2.1f, {D3DXVECTOR3(4, 1, 0), D3DXVECTOR3(6, 1, 0)}), 1, D3DXVECTOR3(5, 0, 0)},
        {"product body outside its bound", origin, ten,
         pointSet(kBodyProduct, 1.0f, {D3DXVECTOR3(4, 1, 0), D3DXVECTOR3(6, 1, 0)}), 0, D3DXVECTOR3(5, 0, 0)},
        {"no points", origin, ten, pointSet(kBodySum, 100.0f, {}), 0, origin},
    };
    for (const Case& c : cases) {
        // An owner at the origin with heading 0 makes local and world coordinates equal, so the
        // table needs only one set of numbers.
        FakeOwner owner;
        CCollisionSegment segment(&owner, c.start.x, c.start.y, c.start.z, c.end.x, c.end.y, c.end.z);
        segment.Update();
        EXPECT_EQ(segment.TestPoints(&c.set), c.hit) << c.what;
        expectNearVector(segment.getLocalStart(), c.localStartAfter);
    }
}

TEST(CollisionSegment, RoundingNeverTurnsTheAlongDistanceIntoNaN) {
    // Points almost on the perpendicular through the start: |w|^2 - h^2 may round below zero.
    FakeOwner owner;
    CCollisionSegment segment(&owner, 0.1f, 0.7f, -0.3f, 3.1f, -2.9f, 4.7f);
    segment.Update();
    const D3DXVECTOR3 d = segment.getDirection();
    for (int i = 1; i < 200; ++i) {
        // Perpendicular to d through the start, scaled by i.
        D3DXVECTOR3 side;
        const D3DXVECTOR3 up(0, 0, 1);
        // The cross product with the z axis is (-3.6, -3, 0) for the direction (3, -3.6, 5), at a
        // right angle to it, so the true distance along the segment is 0 for every i.
        D3DXVec3Cross(&side, &d, &up);
        const D3DXVECTOR3 p = segment.getWorldStart() + side * (0.37f * static_cast<float>(i));
        MeshPointSet set = pointSet(kBodySum, 1e9f, {p});
        segment.TestPoints(&set);
        EXPECT_FALSE(std::isnan(segment.getParameter())) << i;
        EXPECT_GE(segment.getParameter(), 0.0f);
    }
}

TEST(CollisionSegment, PlacedByHeadingAndPosition) {
    struct Case {
        float heading;
        D3DXVECTOR3 start;
        D3DXVECTOR3 end;
    };
    const float pi = std::numbers::pi_v<float>;
    // The heading turns about y: at pi / 2 the local start (1, 0, 0) becomes (0, 0, -1) and the
    // local end (0, 2, 3) becomes (3, 2, 0), before the owner's (100, 5, 200) is added.
    const Case cases[] = {{0.0f, D3DXVECTOR3(101, 5, 200), D3DXVECTOR3(100, 7, 203)},
                          {pi / 2, D3DXVECTOR3(100, 5, 199), D3DXVECTOR3(103, 7, 200)},
                          {pi, D3DXVECTOR3(99, 5, 200), D3DXVECTOR3(100, 7, 197)}};
    for (const Case& c : cases) {
        FakeOwner owner;
        owner.position = D3DXVECTOR3(100, 5, 200);
        owner.heading = c.heading;
        CCollisionSegment segment(&owner, 1, 0, 0, 0, 2, 3);
        segment.Update();
        expectNearVector(segment.getWorldStart(), c.start);
        expectNearVector(segment.getWorldEnd(), c.end);
        expectNearVector(segment.getDirection(), c.end - c.start);
    }
}

TEST(CollisionSegment, HitsTheWorldPointsOfAPointBody) {
    FakeOwner owner;
    owner.position = D3DXVECTOR3(10, 0, 10);
    CCollisionSegment segment(&owner, 0, 1, -2, 0, 1, 2); // crosses the owner's z axis at height 1
    segment.Update();
    CPointBody body;
    // The segment runs from (10, 1, 8) to (10, 1, 12), so this point is 0.5 away from it and the
    // later one is 4 away.
    body.addPoint(10.5f, 1, 10);
    EXPECT_EQ(segment.TestPoints(body.GetWorldPoints()), 1);
    CPointBody away;
    away.addPoint(14, 1, 10);
    CCollisionSegment again(&owner, 0, 1, -2, 0, 1, 2);
    again.Update();
    EXPECT_EQ(again.TestPoints(away.GetWorldPoints()), 0);
}

} // namespace
