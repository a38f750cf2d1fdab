#include "platform/sys/CrtRand.h"
#include "tests/world/GameMapTestDevice.h"
#include "world/MapGeometry.h"

#include <cmath>

namespace {

// A random source that hands out the given numbers in turn.
RandomSource sequence(std::vector<int> numbers) {
    auto next = std::make_shared<size_t>(0);
    return [numbers, next] { return numbers[(*next)++ % numbers.size()]; };
}

class MapQueries : public GameMapTest {
protected:
    // A map of columns x 1 segments, the given ones built, all loaded.
    void Build(const std::vector<EMFSegmentBuilder>& built, int columns = 4) {
        ASSERT_EQ(OpenFiles(builtMapFiles(columns, 1, built)), EMF_OK) << m_Log;
        LoadAll();
    }

    int32_t Ground(EMFVec3& point, const EMFVec3& direction = {0.0f, -1.0f, 0.0f}) {
        return Grid().GroundUnder(point, direction);
    }
};

TEST_F(MapQueries, GroundCodesByTheNearestFace) {
    struct Case {
        const char* name;
        uint32_t flags;
        int32_t code;
    };
    const Case cases[] = {
        {"floor", EMF_FACE_SOLID, 1},
        {"floor with heat", EMF_FACE_SOLID | 0x08000000u, 0x11},
        {"floor with gas level 2", EMF_FACE_SOLID | 0x01000000u, 0x21},
        {"floor with radiation", EMF_FACE_SOLID | 0x00100000u, 0x41},
        {"lethal", EMF_FACE_SOLID | FACE_FLAG_LETHAL, 2},
        {"lethal with heat", EMF_FACE_SOLID | FACE_FLAG_LETHAL | 0x10000000u, 0x10},
        {"lethal with gas", EMF_FACE_SOLID | FACE_FLAG_LETHAL | 0x00800000u, 0x22},
        {"lethal with radiation", EMF_FACE_SOLID | FACE_FLAG_LETHAL | 0x00400000u, 0x42},
        {"water", EMF_FACE_SOLID | FACE_FLAG_WATER, 4},
        {"water with heat", EMF_FACE_SOLID | FACE_FLAG_WATER | 0x04000000u, 0x10},
        {"water with gas", EMF_FACE_SOLID | FACE_FLAG_WATER | 0x02000000u, 0x24},
        {"heat then radiation: the later wins", EMF_FACE_SOLID | 0x10000000u | 0x00100000u, 0x41},
        {"trace-only is not ground", EMF_FACE_SOLID | FACE_FLAG_TRACE_ONLY, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Map.Close();
        EMFSegmentBuilder builder(1, 4);
        builder.Floor(50, 0, 100, 50, 10.0f, c.flags);
        Build({builder});
        EMFVec3 point{70.0f, 500.0f, 20.0f};
        EXPECT_EQ(Ground(point), c.code);
        EXPECT_NEAR(point.y, c.code ? 10.0f : 0.0f, 1e-3f);
        EXPECT_FLOAT_EQ(point.x, 70.0f);
    }
}

TEST_F(MapQueries, GroundUnderNothingAndSlantedRays) {
    EMFSegmentBuilder builder(9, 10);
    builder.Floor(450, 0, 500, 50, 10.0f);
    Build({builder}, 10);
    EMFVec3 over{20.0f, 500.0f, 20.0f};
    EXPECT_EQ(Ground(over), GROUND_NOTHING);
    EXPECT_FLOAT_EQ(over.y, 0.0f);
    // A direction with |y| below 1 counts as y = -1: 500 down and 500 along x, crossing the boxes on the
    // way to the floor.
    EMFVec3 along{5.0f, 500.0f, 20.0f};
    EXPECT_EQ(Ground(along, {1.0f, 0.0f, 0.0f}), 1);
    EXPECT_NEAR(along.x, 495.0f, 1e-2f);
    EXPECT_NEAR(along.y, 10.0f, 1e-2f);
    EMFVec3 steep{5.0f, 500.0f, 20.0f};
    EXPECT_EQ(Ground(steep, {1.0f, -1.0f, 0.0f}), 1);
    EXPECT_NEAR(steep.x, 495.0f, 1e-2f);
}

TEST_F(MapQueries, LineTestsSearchTheEndBoxesOnly) {
    EMFSegmentBuilder builder(0, 4);
    builder.WallX(10.0f, 0.0f, 20.0f, 0.0f, 20.0f); // in box 0
    builder.WallX(15.0f, 0.0f, 20.0f, 0.0f, 20.0f); // behind it, filed after it
    EMFSegmentBuilder middle(1, 4);
    middle.WallX(62.0f, 0.0f, 20.0f, 0.0f, 20.0f); // box 2, between boxes 1 and 3
    Build({builder, middle});
    EXPECT_EQ(Grid().TestLine({5, 5, 5}, {5, 5, 5}), 0);
    EXPECT_EQ(Grid().TestLine({5, 5, 5}, {20, 5, 5}), 1);
    // The first face in box order wins, not the nearest to the start.
    EXPECT_EQ(Grid().TestLine({20, 5, 5}, {5, 5, 5}), 1);
    EXPECT_NEAR(Grid().m_vHitPoint.x, 10.0f, 1e-3f);
    // Ending exactly on the wall does not hit it.
    EXPECT_EQ(Grid().TestLine({5, 5, 5}, {10, 5, 5}), 0);
    EXPECT_EQ(Grid().TestLine({10, 5, 5}, {12, 5, 5}), 0);
    // A wall in a middle box that neither end lies in.
    EXPECT_EQ(Grid().TestLine({45, 5, 5}, {80, 5, 5}), 0);
    EXPECT_EQ(Grid().TestLine({55, 5, 5}, {70, 5, 5}), 1);
}

TEST_F(MapQueries, DropsLandOnTheFloorWithBothMixes) {
    EMFSegmentBuilder builder(1, 4);
    // A 40-degree slope rising along x (ny = cos 40 = 0.766).
    const float rise = 20.0f * std::tan(40.0f * 3.14159265f / 180.0f);
    builder.RampX(55, 5, 75, 20, 0.0f, rise);
    Build({builder});
    for (int parity : {0, 1}) {
        SCOPED_TRACE(parity);
        EMFVec3 point{65.0f, 0.0f, 15.0f};
        EMFVec3 normal{};
        EXPECT_EQ(Grid().DropToGround(point, normal, sequence({16000 + 2000, parity})), 1);
        EXPECT_NEAR(normal.y, 0.766f, 2e-3f);
        // On the slope's plane: y = (x - 55) tan 40.
        EXPECT_NEAR(point.y, (point.x - 55.0f) * std::tan(40.0f * 3.14159265f / 180.0f), 0.02f);
        EXPECT_NE(point.x, 65.0f) << "near the floor's centre, not under the given point";
    }
    // The two mixes of corners p0, p1, p2 with g = 0.1.
    const CollisionFace* floor = nullptr;
    for (const CollisionFace* face : Grid().m_Boxes[2]->Sorted()) {
        EMFVec3 probe{65.0f, 0.0f, 15.0f};
        if (face->Kind() == FACE_KIND_FLOOR && CMapBoxes::Inside(*face, probe, -0.0001f)) {
            floor = face;
        }
    }
    ASSERT_NE(floor, nullptr);
    EMFVec3 first{65.0f, 0.0f, 15.0f};
    EMFVec3 normal{};
    Grid().DropToGround(first, normal, sequence({18000, 2}));
    EXPECT_NEAR(first.x, (0.9f * floor->p2->x + 1.1f * floor->p0->x + floor->p1->x) / 3.0f, 1e-3f);
    EMFVec3 second{65.0f, 0.0f, 15.0f};
    Grid().DropToGround(second, normal, sequence({18000, 3}));
    EXPECT_NEAR(second.x, (1.1f * floor->p0->x + 0.9f * floor->p1->x + floor->p2->x) / 3.0f, 1e-3f);
    // No floor under the point: 1 with y at 500.
    EMFVec3 nothing{90.0f, 0.0f, 40.0f};
    EXPECT_EQ(Grid().DropToGround(nothing, normal, sequence({0, 0})), 1);
    EXPECT_FLOAT_EQ(nothing.y, 500.0f);
}

TEST_F(MapQueries, RandomGroundPointsLieOnFacesOfTheirKind) {
    EMFSegmentBuilder builder(1, 4);
    builder.Floor(50, 0, 100, 50, 1.0f, EMF_FACE_SOLID | FACE_FLAG_WATER);
    builder.Floor(60, 10, 70, 20, 2.0f, EMF_FACE_SOLID | FACE_FLAG_LETHAL | 0x10000000u);
    builder.Floor(80, 30, 90, 40, 3.0f, EMF_FACE_SOLID | FACE_FLAG_LETHAL | 0x02000000u);
    Build({builder});
    struct Case {
        const char* name;
        std::vector<int> numbers; // x and z offsets (60: none), chance, g, set, face
        int32_t kind;
        float y;
    };
    const Case cases[] = {
        {"water", {60, 60, 0, 50, 0, 1}, RANDOM_POINT_WATER, 1.0f},
        {"heat", {60, 60, 0, 50, 1, 1}, RANDOM_POINT_HEAT, 2.0f},
        {"gas, which this box lacks", {60, 60, 0, 50, 2, 0}, RANDOM_POINT_NONE, 0.0f},
        {"three times in four nothing", {60, 60, 1, 50, 0, 0}, RANDOM_POINT_NONE, 0.0f},
        {"off the map", {0, 60, 0, 50, 0, 0}, RANDOM_POINT_NONE, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EMFVec3 point{55.0f, 0.0f, 5.0f};
        int32_t kind = -1;
        Grid().RandomGroundPoint(point, kind, sequence(c.numbers));
        EXPECT_EQ(kind, c.kind);
        EXPECT_NEAR(point.y, c.y, 1e-3f);
    }
    // The game's generator, seeded: nothing about three times in four, and every point on a face of its
    // kind (the gas floor lies in another box than most points).
    crtSrand(1234);
    int kinds[4] = {};
    const float heights[4] = {0.0f, 1.0f, 2.0f, 3.0f};
    for (int i = 0; i < 2000; ++i) {
        EMFVec3 point{75.0f, 0.0f, 25.0f};
        int32_t kind = -1;
        Grid().RandomGroundPoint(point, kind);
        ASSERT_GE(kind, 0);
        ASSERT_LE(kind, 3);
        ++kinds[kind];
        EXPECT_NEAR(point.y, heights[kind], 1e-3f) << i;
    }
    EXPECT_GE(kinds[0], 1500);
    EXPECT_GT(kinds[1], 0);
    EXPECT_GT(kinds[2], 0);
}

TEST_F(MapQueries, SweepsFindTheEarliestCrossing) {
    EMFSegmentBuilder builder(1, 4);
    builder.WallX(70.0f, 0.0f, 20.0f, 0.0f, 30.0f, false); // filed first, crossed second
    builder.WallX(60.0f, 0.0f, 20.0f, 0.0f, 30.0f, false);
    Build({builder});
    TrajectoryRecord record;
    record.start = {52.0f, 10.0f, 10.0f};
    record.velocity = {10.0f, 0.0f, 0.0f};
    record.gravity = 0.1f;
    record.timeLimit = 5.0;
    Grid().SweepMove(record);
    ASSERT_NE(record.hitFace, nullptr);
    EXPECT_NEAR(record.timeLimit, 0.8, 1e-4);
    EXPECT_NEAR(record.hitPoint.x, 60.0f, 1e-3f);
    EXPECT_NEAR(record.hitNormal.x, -1.0f, 1e-3f);
    // Leaving the map: time 0 and no face.
    TrajectoryRecord away;
    away.start = {10.0f, 10.0f, 10.0f};
    away.velocity = {-10.0f, 0.0f, 0.0f};
    away.gravity = 0.1f;
    away.timeLimit = 5.0;
    Grid().SweepMove(away);
    EXPECT_EQ(away.hitFace, nullptr);
    EXPECT_EQ(away.timeLimit, 0.0);
    // Without horizontal motion only the first box is searched: the wall 8 units away is never reached.
    float limit = 100.0f;
    float normal[3] = {};
    Grid().SweepRadius({45.0f, 10.0f, 10.0f}, {0.09f, 0.0f, 0.0f}, -1.0f, &limit, normal);
    EXPECT_EQ(limit, 100.0f);
    limit = 5.0f;
    Grid().SweepRadius({45.0f, 10.0f, 10.0f}, {10.0f, 0.0f, 0.0f}, -1.0f, &limit, normal);
    EXPECT_NEAR(limit, 1.5f, 1e-4f);
    EXPECT_NEAR(normal[0], -1.0f, 1e-3f);
}

TEST(EdgeDistance, AgainstHandWorkedValues) {
    const EMFVec3 a{0, 0, 0}, b{10, 0, 0}, c{0, 0, 10};
    const EMFVec3* triangle[3] = {&a, &b, &c};
    float distances[3];
    EMFVec3 directions[3];
    edgeDistance(triangle, {5.0f, 0.0f, -3.0f}, distances, directions);
    EXPECT_NEAR(distances[0], 3.0f, 1e-5f);
    EXPECT_NEAR(directions[0].z, -1.0f, 1e-5f);
    EXPECT_NEAR(directions[0].x, 0.0f, 1e-5f);
    // Edge 1 (b to c): the line x + z = 10; (5, -3) lies 8 / sqrt(2) from it.
    EXPECT_NEAR(distances[1], 8.0f / std::sqrt(2.0f), 1e-4f);
    // Edge 2 (c to a): the line x = 0. The foot is taken on c's side of a, at (0, 0, 3), although p
    // projects to z = -3: the push-out direction is (5, 0, -6) / |(5, 0, -6)|.
    EXPECT_NEAR(distances[2], 5.0f, 1e-5f);
    EXPECT_NEAR(directions[2].x, 5.0f / std::sqrt(61.0f), 1e-5f);
    EXPECT_NEAR(directions[2].z, -6.0f / std::sqrt(61.0f), 1e-5f);
}

} // namespace

namespace {

TEST(MapGeometry, SmallHelpers) {
    EXPECT_EQ(g_avMapDirections[0].y, -1.0f);
    EXPECT_EQ(g_avMapDirections[3].x, -1.0f);
    EXPECT_EQ(g_avMapDirections[6].y, 1.0f);
    const EMFVec3 p0{0, 0, 0}, p1{0, 0, 10}, p2{10, 0, 0};
    const EMFVec3 down{0, -1, 0};
    // (p1 - p0) x (p2 - p0) points up: along +y every edge's sign is positive inside, along -y negative.
    const EMFVec3 upwards{0, 1, 0};
    EXPECT_TRUE(pointInTrianglePositive(p0, p1, p2, {2, 5, 2}, upwards));
    EXPECT_FALSE(pointInTrianglePositive(p0, p1, p2, {9, 5, 9}, upwards));
    EXPECT_FALSE(pointInTriangleNegative(p0, p1, p2, {2, 5, 2}, upwards));
    EXPECT_TRUE(pointInTriangleNegative(p0, p1, p2, {2, 5, 2}, down));
    const float nine[9] = {0, 0, 0, 0, 0, 10, 10, 0, 0};
    EXPECT_TRUE(pointInTrianglePositive(nine, {2, 5, 2}, upwards));
    EXPECT_TRUE(pointInTriangleNegative(nine, {2, 5, 2}, down));
    const float plane[7] = {0, 1, 0, 0, 0, 0, -4};
    const EMFVec3 crossing = segmentPlanePoint(plane, {1, 0, 1}, {1, 10, 3});
    EXPECT_NEAR(crossing.y, 4.0f, 1e-5f);
    EXPECT_NEAR(crossing.z, 1.8f, 1e-5f);
    const std::vector<double> coefficients = polynomialThrough({0, 1, 2}, {1, 3, 7}); // 1 + x + x^2
    ASSERT_EQ(coefficients.size(), 3u);
    EXPECT_NEAR(coefficients[0], 1.0, 1e-9);
    EXPECT_NEAR(coefficients[1], 1.0, 1e-9);
    EXPECT_NEAR(coefficients[2], 1.0, 1e-9);
    EXPECT_TRUE(polynomialThrough({1, 1}, {2, 3}).empty());
}

} // namespace

namespace {

TEST_F(GameMapTest, TheDemoCourtyardIsSolid) {
    ASSERT_EQ(OpenFiles(emfGenerateMap(16, 16, 4)), EMF_OK) << m_Log;
    // Segment (9, 7): x from 450, z from 350.
    ASSERT_NE(Logged([&] { return m_Map.LoadSegment(9 + 7 * 16); }), nullptr) << m_Log;
    EMFVec3 plaza{470.0f, 500.0f, 360.0f};
    EXPECT_EQ(Grid().GroundUnder(plaza, {0.0f, -1.0f, 0.0f}), 1);
    EXPECT_NEAR(plaza.y, 39.0f, 1e-2f);
    EMFVec3 bridge{465.0f, 500.0f, 384.0f};
    EXPECT_EQ(Grid().GroundUnder(bridge, {0.0f, -1.0f, 0.0f}), 1);
    EXPECT_NEAR(bridge.y, 41.1f, 1e-2f);
    EXPECT_TRUE(Grid().Box(Grid().getBoxNumber({465.0f, 0.0f, 384.0f}))->flags & BOX_STACKED);
    // The western wall stops a line across it; the gate in the southern wall lets one through.
    EXPECT_EQ(Grid().TestLine({450.0f + 2.0f, 41.0f, 360.0f}, {450.0f + 8.0f, 41.0f, 360.0f}), 1);
    EXPECT_EQ(Grid().TestLine({474.0f, 41.0f, 352.0f}, {474.0f, 41.0f, 358.0f}), 0);
    EXPECT_EQ(Grid().TestLine({462.0f, 41.0f, 352.0f}, {462.0f, 41.0f, 358.0f}), 1);
}

} // namespace
