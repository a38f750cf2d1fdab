/*
 * Exercises point bodies without a device: editing and selecting points, the kinds and their
 * surfaces, hit tests, copying, and the binding to bones of a posed skeleton. Points are held in
 * the body's own space, and GetWorldPoints carries them through the bone's matrix when there is
 * one. The kind decides how adding and removing behave, so many tests depend on the order in which
 * points and kind are set. The surface and the world point set are read after an edit and have to
 * show it.
 */
#include "models/PointBody.h"
#include "ModelFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Adds the points one by one, so the last one ends up selected. A body that already has a
// two-point kind ignores addPoint, so the kind must be set after this call.
CPointBody* makeBody(CPointBody& body, std::initializer_list<D3DXVECTOR3> points) {
    for (const D3DXVECTOR3& p : points) {
        body.addPoint(p.x, p.y, p.z);
    }
    return &body;
}

// Later tests lean on these values without setting them, above all the kind kBodySum, the
// threshold 1.5 and the level 4.
TEST(PointBody, ConstructionValues) {
    CPointBody body;
    EXPECT_STREQ(body.getName(), "");
    EXPECT_EQ(body.getVisible(), 1);
    EXPECT_EQ(body.getHighlight(), 0);
    EXPECT_EQ(body.getBone(), nullptr);
    EXPECT_EQ(body.getFlag(), 0);
    EXPECT_EQ(body.getValueC(), -1);
    EXPECT_EQ(body.getValueD(), -1);
    EXPECT_EQ(body.getKind(), kBodySum);
    EXPECT_EQ(body.getColourA(), D3DXVECTOR3(0, 1, 1));
    EXPECT_EQ(body.getColourB(), D3DXVECTOR3(1, 0, 0));
    EXPECT_EQ(body.getThreshold(), 1.5f);
    EXPECT_EQ(body.getLevel(), 4);
    EXPECT_EQ(body.getPointCount(), 0);
}

TEST(PointBody, SetKindTakesTwoPointKindsOnlyWithExactlyTwoPoints) {
    struct Case {
        int points;
        int32_t kind;
        bool accepted;
    };
    // One point and three points are both refused for the two-point kinds, so the test is for
    // exactly two and not for at least two. The other kinds are taken with three points or none.
    const Case cases[] = {{3, kBodySegment, false}, {1, kBodySegmentB, false}, {2, kBodySegment, true},
                          {2, kBodySegmentB, true}, {3, kBodyProduct, true},   {0, kBodySum, true}};
    for (const Case& c : cases) {
        CPointBody body;
        for (int i = 0; i < c.points; ++i) {
            body.addPoint(static_cast<float>(i), 0, 0);
        }
        EXPECT_EQ(body.setKind(c.kind), c.accepted) << c.points << " points, kind " << c.kind;
        // A refused kind must leave the body at the kBodySum it was constructed with.
        EXPECT_EQ(body.getKind(), c.accepted ? c.kind : kBodySum);
    }
}

TEST(PointBody, AddRemoveAndSelectOnShapeBodies) {
    CPointBody body;
    makeBody(body, {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(2, 0, 0), D3DXVECTOR3(3, 0, 0)});
    EXPECT_EQ(body.getSelectedIndex(), 3); // the new point is selected
    body.selectPoint(1);
    // With x values 0, 1, 2, 3 and index 1 selected, the removal leaves 0, 3, 2, and the selection
    // steps back from 1 to 0. Indices kept by a caller are therefore not stable over a removal.
    body.removeSelectedPoint(); // the last point moves into its place
    ASSERT_EQ(body.getPointCount(), 3);
    EXPECT_EQ(body.getPoints()[1], D3DXVECTOR3(3, 0, 0));
    EXPECT_EQ(body.getSelectedIndex(), 0);
    // Out of range indices are clamped: with three points, 99 becomes 2 and -4 becomes 0.
    body.selectPoint(99);
    EXPECT_EQ(body.getSelectedIndex(), 2);
    body.selectPoint(-4);
    EXPECT_EQ(body.getSelectedIndex(), 0);
    body.setSelectedPoint(7, 8, 9);
    EXPECT_EQ(body.getSelectedPoint(), D3DXVECTOR3(7, 8, 9));
    // Three steps over three points go 1, 2 and back to 0.
    body.selectNextPoint();
    body.selectNextPoint();
    body.selectNextPoint();
    EXPECT_EQ(body.getSelectedIndex(), 0); // wraps
    // This adds an offset to the point, while setSelectedPoint above replaced it: (7, 8, 9)
    // becomes (8, 9, 10).
    body.moveSelectedPoint(D3DXVECTOR3(1, 1, 1));
    EXPECT_EQ(body.getSelectedPoint(), D3DXVECTOR3(8, 9, 10));

    CPointBody single;
    makeBody(single, {D3DXVECTOR3(1, 2, 3)});
    single.removeSelectedPoint(); // never below one point
    EXPECT_EQ(single.getPointCount(), 1);
}

TEST(PointBody, TwoPointBodiesIgnoreAddsAndLoseOnlyEndPointsDownToTwo) {
    CPointBody body;
    // storePoints can put more than two points into a two-point kind, and that is the only way
    // here to have something to remove.
    body.storePoints({D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 0, 0), D3DXVECTOR3(2, 0, 0), D3DXVECTOR3(3, 0, 0)},
                     kBodySegment);
    body.addPoint(9, 9, 9);
    EXPECT_EQ(body.getPointCount(), 4);
    body.selectPoint(1);
    body.removeSelectedPoint(); // an inner point stays
    EXPECT_EQ(body.getPointCount(), 4);
    // Removing the first point of x values 0, 1, 2, 3 leaves 1, 2, 3. The order matters because
    // the points are drawn as one line strip, so the last point must not be moved into the gap as
    // in shape bodies.
    body.selectPoint(0);
    body.removeSelectedPoint(); // the others keep their order
    ASSERT_EQ(body.getPointCount(), 3);
    EXPECT_EQ(body.getPoints()[0], D3DXVECTOR3(1, 0, 0));
    EXPECT_EQ(body.getPoints()[2], D3DXVECTOR3(3, 0, 0));
    body.selectPoint(2);
    body.removeSelectedPoint();
    ASSERT_EQ(body.getPointCount(), 2);
    // The removed point was the last one, so the selection falls back from 2 to the new last index
    // 1.
    EXPECT_EQ(body.getSelectedIndex(), 1);
    body.removeSelectedPoint(); // never below two
    EXPECT_EQ(body.getPointCount(), 2);
    EXPECT_EQ(body.getSurface().TriangleCount(), 0); // two-point bodies have no surface
}

TEST(PointBody, NameUpTo255Characters) {
    CPointBody body;
    const std::string fits(255, 'a');
    const std::string tooLong(256, 'b');
    EXPECT_TRUE(body.setName(fits.c_str()));
    EXPECT_EQ(body.getName(), fits);
    // The 256th character makes the name too long. It is refused whole, not cut, and the name set
    // before stays.
    EXPECT_FALSE(body.setName(tooLong.c_str()));
    EXPECT_EQ(body.getName(), fits);
}

TEST(PointBody, OneSumPointTessellatesToASphereOfTheThreshold) {
    CPointBody body;
    makeBody(body, {D3DXVECTOR3(1, -2, 3)});
    const PointBodySurface& surface = body.getSurface();
    // Four starting triangles, each split into four three times, give 4 * 4 * 4 * 4 = 256.
    EXPECT_EQ(surface.TriangleCount(), 4 * 4 * 4 * 4); // level 4: three subdivisions
    ASSERT_FALSE(surface.Vertices.empty());
    for (const D3DXVECTOR3& v : surface.Vertices) {
        const D3DXVECTOR3 d = v - D3DXVECTOR3(1, -2, 3);
        // For a single point the sum of distances is just the distance to it, so the surface is a
        // sphere whose radius is the default threshold 1.5 around (1, -2, 3).
        EXPECT_NEAR(D3DXVec3Length(&d), 1.5f, 0.01f);
    }
    // The line vertices are not shared between triangles: there are three for each.
    EXPECT_EQ(surface.LineVertices.size(), static_cast<size_t>(surface.TriangleCount()) * 3);
    EXPECT_EQ(surface.LineVertices[0].colour, 0xFFFFFFFFu);
}

TEST(PointBody, ProductBodyRadiusMeetsItsBound) {
    CPointBody body;
    makeBody(body, {D3DXVECTOR3(-0.5f, 0, 0), D3DXVECTOR3(0.5f, 0, 0)});
    ASSERT_TRUE(body.setKind(kBodyProduct));
    // A product of two distances is held against 1.5 * 1.5 = 2.25, not against the threshold
    // itself. Each surface vertex must come close to that value when measured.
    EXPECT_FLOAT_EQ(body.bound(), 2.25f);
    for (const D3DXVECTOR3& v : body.getSurface().Vertices) {
        EXPECT_NEAR(body.measure(v), body.bound(), 0.05f);
    }
}

TEST(PointBody, LevelIsCappedAtSeven) {
    CPointBody body;
    body.setLevel(9);
    makeBody(body, {D3DXVECTOR3(0, 0, 0)});
    EXPECT_EQ(body.getLevel(), 7);
    // Level 7 means six subdivisions of the four starting triangles: 4 * 4096 = 16384. The 24576
    // vertices are one and a half for each triangle, where separate corners would need three.
    EXPECT_EQ(body.getSurface().TriangleCount(), 16384);
    EXPECT_EQ(body.getSurface().Vertices.size(), 24576u);
}

TEST(PointBody, WorldPointsWithAndWithoutABoneAfterAPose) {
    Skeleton skeleton;
    ASSERT_TRUE(loadSkeleton(skeleton, makeBnsChain(3, 30, 5)));
    skeleton.Pose(10);
    CPointBody loose;
    makeBody(loose, {D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(4, 5, 6)});
    loose.setValueD(2);
    // Without a bone the world points are the body's own points, unchanged. The set belongs to the
    // body, so the test does not free it.
    MeshPointSet* set = loose.GetWorldPoints();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->iPointCount, 2);
    EXPECT_EQ(set->iValueD, 2);
    EXPECT_EQ(set->pBody, &loose);
    EXPECT_EQ(set->Points[1], D3DXVECTOR3(4, 5, 6));

    CPointBody bound;
    makeBody(bound, {D3DXVECTOR3(0.5f, 0, 0)});
    // Setting the index alone binds nothing. attachPointBodies looks the index up and gives the
    // body its bone.
    bound.setBoneIndex(2);
    const std::vector<CPointBody*> bodies = {&bound};
    skeleton.attachPointBodies(bodies);
    ASSERT_EQ(bound.getBone(), skeleton.getBone(2));
    MeshPointSet* world = bound.GetWorldPoints();
    D3DXVECTOR3 expected;
    const D3DXVECTOR3 local(0.5f, 0, 0);
    // The expected point is worked out here from the bone's matrix of the same pose, so the pose
    // must not change between this and GetWorldPoints.
    D3DXVec3TransformCoord(&expected, &local, &skeleton.getBone(2)->getWorldMatrix());
    EXPECT_NEAR(world->Points[0].x, expected.x, 1e-5f);
    EXPECT_NEAR(world->Points[0].y, expected.y, 1e-5f);
    EXPECT_NEAR(world->Points[0].z, expected.z, 1e-5f);
    EXPECT_EQ(bound.GetWorldPoints(), world); // the same set every time
}

TEST(PointBody, WorldPointSetFollowsALaterChangeOfThePoints) {
    CPointBody body;
    makeBody(body, {D3DXVECTOR3(1, 0, 0)});
    // Asking for the set now creates it with one point, so the calls below test that an existing
    // set grows to three points and shrinks to two with the body.
    MeshPointSet* set = body.GetWorldPoints();
    ASSERT_EQ(set->iPointCount, 1);
    body.addPoint(2, 0, 0);
    body.addPoint(3, 0, 0);
    set = body.GetWorldPoints();
    EXPECT_EQ(set->iPointCount, 3);
    ASSERT_EQ(set->Points.size(), 3u);
    EXPECT_EQ(set->Points[2], D3DXVECTOR3(3, 0, 0));
    body.selectPoint(0);
    body.removeSelectedPoint();
    set = body.GetWorldPoints();
    EXPECT_EQ(set->iPointCount, 2);
    EXPECT_EQ(set->Points.size(), 2u);
}

TEST(PointBody, IdsAndLinksStayUnique) {
    CPointBody body;
    CPointBody other;
    // Repeats are dropped and the order of first adding is kept: 5, 7, 5, 9, 7 becomes 5, 7, 9.
    for (int32_t id : {5, 7, 5, 9, 7}) {
        body.addId(id);
    }
    EXPECT_EQ(body.getIds(), (std::vector<int32_t>{5, 7, 9}));
    body.addLink(&other);
    body.addLink(&other);
    // A body may be linked to itself, and this link is as good as one to another body.
    body.addLink(&body);
    EXPECT_EQ(body.getLinks(), (std::vector<CPointBody*>{&other, &body}));
    body.removeId(7);
    body.removeLink(&other);
    EXPECT_EQ(body.getIds(), (std::vector<int32_t>{5, 9}));
    EXPECT_EQ(body.getLinks(), (std::vector<CPointBody*>{&body}));
}

TEST(PointBody, BodyAgainstBody) {
    struct Case {
        D3DXVECTOR3 a;
        D3DXVECTOR3 b;
        float hit;
    };
    // Single sum points of threshold 1.5: inside both means within 1.5 of each.
    const Case cases[] = {{D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(2, 0, 0), 1.0f},
                          {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(3.5f, 0, 0), 0.0f},
                          {D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 2.9f), 1.0f}};
    // The middle of the pair decides these cases: 2 apart puts it 1 from each point, inside the
    // 1.5; 3.5 apart puts it 1.75 away, outside; 2.9 apart puts it 1.45 away, just inside.
    for (const Case& c : cases) {
        CPointBody a;
        CPointBody b;
        makeBody(a, {c.a});
        makeBody(b, {c.b});
        a.testAgainst(b);
        EXPECT_EQ(a.getHitValue(), c.hit);
    }
    // Two points each: the common mean (5.05) lies outside the left body, the weighted mean of the pair
    // (0, 0.2) inside both.
    CPointBody left;
    CPointBody right;
    makeBody(left, {D3DXVECTOR3(-10, 0, 0), D3DXVECTOR3(0, 0, 0)});
    makeBody(right, {D3DXVECTOR3(0.2f, 0, 0), D3DXVECTOR3(30, 0, 0)});
    // Anywhere between x = 0 and 0.2 the distances sum to at most 10.4 for the left body and 30.2
    // for the right, below both thresholds. At the common mean of 5.05 the left sum is 20.1, far
    // above its 10.5.
    left.setThreshold(10.5f);
    right.setThreshold(30.5f);
    left.testAgainst(right);
    EXPECT_EQ(left.getHitValue(), 1.0f);
    left.setThreshold(10.0f); // no point lies below a sum of 10 for two points 10 apart
    // The hit value is still 1 from the test before, so reading 0 shows that each test writes the
    // value anew.
    left.testAgainst(right);
    EXPECT_EQ(left.getHitValue(), 0.0f);
}

TEST(PointBody, CopyTakesEverySettingPointAndList) {
    CPointBody source;
    CPointBody link;
    source.setName("hand");
    makeBody(source, {D3DXVECTOR3(1, 1, 1), D3DXVECTOR3(2, 2, 2)});
    // Has to follow makeBody: the kind is accepted only once the two points are there, and points
    // added after it would be ignored.
    source.setKind(kBodySegmentB);
    source.setValueA(0x400);
    source.setValueB(1);
    source.setValueC(4);
    source.setValueD(1);
    source.setBoneIndex(3);
    source.addId(12);
    source.addLink(&link);
    source.setColourA(0.25f, 0.5f, 0.75f);
    CPointBody copy;
    copy.copyFrom(source);
    EXPECT_STREQ(copy.getName(), "hand");
    EXPECT_EQ(copy.getKind(), kBodySegmentB);
    EXPECT_EQ(copy.getPoints(), source.getPoints());
    EXPECT_EQ(copy.getValueA(), 0x400);
    EXPECT_EQ(copy.getValueB(), 1);
    EXPECT_EQ(copy.getValueC(), 4);
    EXPECT_EQ(copy.getValueD(), 1);
    EXPECT_EQ(copy.getBoneIndex(), 3);
    EXPECT_EQ(copy.getIds(), source.getIds());
    // Links are copied as pointers, so source and copy refer to the same linked body.
    EXPECT_EQ(copy.getLinks(), source.getLinks());
    EXPECT_EQ(copy.getColourA(), D3DXVECTOR3(0.25f, 0.5f, 0.75f));
}

TEST(PointBody, RebindKeepsWorldPositions) {
    Skeleton skeleton;
    ASSERT_TRUE(loadSkeleton(skeleton, makeBnsChain(3, 30, 5)));
    skeleton.Pose(7);
    CPointBody body;
    makeBody(body, {D3DXVECTOR3(0.25f, 0.5f, 0)});
    body.setBone(skeleton.getBone(1));
    // Taken by value on purpose. GetWorldPoints hands out the same set each time, so a reference
    // would read the new points after the next call and the comparison could not fail.
    const D3DXVECTOR3 before = body.GetWorldPoints()->Points[0];
    // The stored point has to be converted from the space of bone 1 to that of bone 2. A plain
    // setBone would keep the local numbers and let the point jump in the world.
    body.rebindKeepingWorld(skeleton.getBone(2));
    EXPECT_EQ(body.getBone(), skeleton.getBone(2));
    const D3DXVECTOR3 after = body.GetWorldPoints()->Points[0];
    EXPECT_NEAR(after.x, before.x, 1e-4f);
    EXPECT_NEAR(after.y, before.y, 1e-4f);
    EXPECT_NEAR(after.z, before.z, 1e-4f);
}

TEST(PointBody, SkeletonBindsByBoneIndexAndUnbindsOutsideTheBones) {
    Skeleton skeleton;
    ASSERT_TRUE(loadSkeleton(skeleton, makeBnsTree()));
    struct Case {
        int32_t index;
        BoneNode* bone;
    };
    // The first, an inner and the last bone, then one index below the range and one just past its
    // end. The last two must end without a bone.
    const Case cases[] = {{0, skeleton.getBone(0)},
                          {4, skeleton.getBone(4)},
                          {skeleton.GetBoneCount() - 1, skeleton.getBone(skeleton.GetBoneCount() - 1)},
                          {-1, nullptr},
                          {skeleton.GetBoneCount(), nullptr}};
    // The skeleton keeps only raw pointers to the bodies, so this vector must hold them for as
    // long as the skeleton lists them.
    std::vector<std::unique_ptr<CPointBody>> owned;
    std::vector<CPointBody*> bodies;
    for (const Case& c : cases) {
        owned.push_back(std::make_unique<CPointBody>());
        owned.back()->setBone(skeleton.getBone(1)); // stale binding to be replaced
        owned.back()->setBoneIndex(c.index);
        bodies.push_back(owned.back().get());
    }
    skeleton.attachPointBodies(bodies);
    EXPECT_EQ(skeleton.getPointBodies(), bodies);
    for (size_t i = 0; i < bodies.size(); ++i) {
        EXPECT_EQ(bodies[i]->getBone(), cases[i].bone) << "index " << cases[i].index;
    }
    EXPECT_EQ(bodies[3]->getBoneIndex(), -1); // the index stays
    skeleton.attachPointBodies({bodies[0]});
    EXPECT_EQ(skeleton.getPointBodies().size(), 1u); // the list was emptied first
    skeleton.Release();
    EXPECT_TRUE(skeleton.getPointBodies().empty());
}

} // namespace
