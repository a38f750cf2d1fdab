// Collide and slide over maps from the segment builder: floors, stairs and ledges, ramps, walls along x
// and z, corridors and corners, the water states and lethal surfaces, with a test body of radius 0.5
// and step height 0.5.

#include "tests/world/FakeBody.h"
#include "tests/world/GameMapTestDevice.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

// Drives the grid's MoveObject with small displacements over maps built in code and checks the
// displacement it achieves, its result code and the ground, water and health state it leaves in
// the body. The fixture builds and loads a map, then Move makes one call, while Step feeds the
// achieved rise back into the next fall. Body state carries over from call to call, so table cases
// reset it and the water test relies on it. The last test runs eight bodies over a generated map
// and measures their distance to walls with a separate geometric helper.
constexpr float kDims[2] = {0.5f, 0.5f};
// No unit normal can equal this, so finding it still in the body shows that the call wrote no
// ground normal.
constexpr EMFVec3 kUnsetNormal{9.0f, 9.0f, 9.0f};
constexpr float kPi = 3.14159265f;

class MoveObjectTest : public GameMapTest {
protected:
    // A map of two segments, the first holding the base floor at 0 (unless baseFloor is false) and what
    // build adds; all loaded.
    void Build(const std::function<void(EMFSegmentBuilder&)>& build, bool baseFloor = true) {
        // Lets one test build several maps in turn: the previous one is closed before the next is
        // opened.
        m_Map.Close();
        EMFSegmentBuilder builder(0, 2);
        if (baseFloor) {
            builder.Floor(1, 1, 24, 24, 0.0f);
        }
        // Runs after the base floor is added, so the callback's faces share the first segment with
        // it.
        build(builder);
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_EQ(OpenFiles(builtMapFiles(2, 1, {builder})), EMF_OK) << m_Log;
        LoadAll();
    }

    // Gives the achieved displacement in out, not a position; the caller adds it to pos. Each call
    // works on the fixture's one body, so water state, ground face and health persist between
    // calls.
    int32_t Move(const EMFVec3& pos, const EMFVec3& delta, EMFVec3& out) {
        return Grid().MoveObject(body, pos, delta, out, kDims);
    }

    // A body walking with the creature's vertical rule: each step falls by (vy - 0.15) x 0.05 and the
    // achieved rise sets vy = rise x 20 - 0.3.
    struct Walker {
        // The feet, not the body's centre: the floor tests expect y to equal the surface height.
        EMFVec3 pos;
        // This is the resting value: a step without rise gives 0 x 20 - 0.3 = -0.3 again, so a
        // body on level ground asks for the same fall of 0.0225 each step.
        float vy = -0.3f;
    };
    // Advances the walker by what was achieved rather than by what was asked. In free fall each
    // step drops 0.0225 more than the last: -0.0225 gives vy = -0.75, and the next step asks for
    // -0.045. The clamp at -12 limits a fall to 0.6075 per step.
    int32_t Step(Walker& walker, float dx, float dz, EMFVec3& out) {
        const int32_t result = Move(walker.pos, {dx, (walker.vy - 0.15f) * 0.05f, dz}, out);
        walker.pos = {walker.pos.x + out.x, walker.pos.y + out.y, walker.pos.z + out.z};
        walker.vy = std::clamp(out.y * 20.0f - 0.3f, -12.0f, 12.0f);
        return result;
    }

    // Solves the face's plane for y. Multiplying by ny equals dividing by it only for level faces,
    // where ny is 1 or -1, so use it on flat floors and not on ramps. A floor at 0.3 facing up has
    // d = -0.3 and gives 0.3.
    static float HeightOf(const CollisionFace& face, float x, float z) {
        return -(face.nx * x + face.nz * z + face.d) * face.ny;
    }

    FakeBody body;
};

// Compares each component on its own, so the tolerance is per axis and not a distance; 0 demands
// equality.
void expectNear(const EMFVec3& actual, const EMFVec3& expected, float tolerance = 2e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST_F(MoveObjectTest, WallsStepsAndLedges) {
    using Builder = std::function<void(EMFSegmentBuilder&)>;
    // One call to MoveObject: out is the expected displacement, and result is 1 where the step is
    // refused. An empty groundHeight means that the body must hold no ground face afterwards.
    struct Case {
        const char* name;
        Builder build;
        EMFVec3 pos;
        EMFVec3 delta;
        int32_t result;
        EMFVec3 out;
        bool onGround;
        std::optional<float> groundHeight; // the ground face's height at the target, when there is one
        EMFVec3 normal;
    };
    const Builder nothing = [](EMFSegmentBuilder&) {};
    // The wall cases keep the centre 0.51 away, the radius plus 0.01. A target of 11.45 + 0.25 =
    // 11.70 is 0.30 from the wall at 12, so it is pushed back 0.21 and x gains 0.04, while the
    // motion along the wall stays whole.
    const Case cases[] = {
        {"flat ground", nothing, {10, 0, 10}, {0.1f, 0, 0}, 0, {0.1f, 0, 0}, false, {}, kUnsetNormal},
        {"a stair of 0.3 with its riser",
         [](EMFSegmentBuilder& b) {
             // The target x of 10.1 lies just past the edge at 10.05. A rise of 0.3 is within the
             // step height of 0.5, so the body is lifted; the next two cases raise the same edge
             // to 0.8, which blocks, and to 1.2, which is passed beneath.
             b.Floor(10.05f, 1, 20, 24, 0.3f);
             b.WallX(10.05f, 1, 24, 0.0f, 0.3f, false);
         },
         {9.9f, 0, 10},
         {0.2f, 0, 0},
         0,
         {0.2f, 0.3f, 0},
         true,
         0.3f,
         {0, 1, 0}},
        {"a ledge of 0.8 is refused",
         [](EMFSegmentBuilder& b) { b.Floor(10.05f, 1, 20, 24, 0.8f); },
         {9.9f, 0, 10},
         {0.2f, 0, 0},
         1,
         {0, 0, 0},
         true,
         {},
         kUnsetNormal},
        {"a ledge of 1.2 is overhead",
         [](EMFSegmentBuilder& b) { b.Floor(10.05f, 1, 20, 24, 1.2f); },
         {9.9f, 0, 10},
         {0.2f, 0, 0},
         0,
         {0.2f, 0, 0},
         false,
         {},
         kUnsetNormal},
        {"a wall along x pushes 0.21 and the body slides",
         [](EMFSegmentBuilder& b) { b.WallX(12, 1, 24, 0, 3, false); },
         {11.45f, 0, 10},
         {0.25f, 0, 0.3f},
         0,
         {0.04f, 0, 0.3f},
         false,
         {},
         kUnsetNormal},
        {"a wall along z pushes 0.21 and the body slides",
         [](EMFSegmentBuilder& b) { b.WallZ(12, 1, 24, 0, 3, false); },
         {10, 0, 11.45f},
         {0.3f, 0, 0.25f},
         0,
         {0.3f, 0, 0.04f},
         false,
         {},
         kUnsetNormal},
        {"a corridor 0.9 wide: the pushes cancel",
         [](EMFSegmentBuilder& b) {
             // The centre is 0.45 from both walls, so each pushes 0.06 in opposite directions and
             // only the motion along z remains.
             b.WallX(10, 1, 24, 0, 3, true);
             b.WallX(10.9f, 1, 24, 0, 3, false);
         },
         {10.45f, 0, 10},
         {0, 0, 0.2f},
         0,
         {0, 0, 0.2f},
         false,
         {},
         kUnsetNormal},
        {"boxed in on four sides",
         [](EMFSegmentBuilder& b) {
             // The target 10.46 is 0.46 from one wall and 0.44 from the other on both axes, all
             // under the radius. Unlike in the corridor no axis is free, and the step is refused
             // with no displacement.
             b.WallX(10, 8, 13, 0, 3, true);
             b.WallX(10.9f, 8, 13, 0, 3, false);
             b.WallZ(10, 8, 13, 0, 3, true);
             b.WallZ(10.9f, 8, 13, 0, 3, false);
         },
         {10.45f, 0, 10.45f},
         {0.01f, 0, 0.01f},
         1,
         {0, 0, 0},
         true,
         {},
         kUnsetNormal},
        {"a push longer than the step is scaled back to its length",
         [](EMFSegmentBuilder& b) { b.WallX(12, 1, 24, 0, 3, false); },
         {11.8f, 0, 10},
         {0.05f, 0, 0},
         0,
         {-0.05f, 0, 0},
         false,
         {},
         kUnsetNormal},
        {"a step across a wall's line goes back to its side",
         [](EMFSegmentBuilder& b) { b.WallX(12, 1, 24, 0, 3, false); },
         {11.5f, 0, 10},
         {0.55f, 0, 0},
         0,
         {-0.0275f, 0, 0},
         false,
         {},
         kUnsetNormal},
        {"a push out of the map is refused",
         [](EMFSegmentBuilder& b) { b.WallX(0.45f, 1, 24, 0, 3, false); },
         {0.05f, 0, 10},
         {0, 0, 0.3f},
         1,
         {0, 0, 0},
         false,
         {},
         kUnsetNormal},
        {"the second pass lifts the pushed body onto a floor",
         [](EMFSegmentBuilder& b) {
             // The target 11.8 lies beyond the strip of floor from 11.3 to 11.6. Only the
             // pushed-back place, 11.485, is over it, so the lift of 0.3 can be found only after
             // the wall has acted.
             b.WallX(12, 1, 24, 0, 3, false);
             b.Floor(11.3f, 1, 11.6f, 24, 0.3f);
         },
         {11, 0, 10},
         {0.8f, 0, 0},
         0,
         {0.485f, 0.3f, 0},
         true,
         0.3f,
         {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.build);
        body = FakeBody{};
        // The body starts with a sentinel normal and on the ground, so an expected onGround of
        // false shows that the call cleared the flag.
        body.m_vGroundNormal = kUnsetNormal;
        body.m_bOnGround = 1;
        EMFVec3 out{};
        EXPECT_EQ(Move(c.pos, c.delta, out), c.result);
        expectNear(out, c.out);
        EXPECT_EQ(body.m_bOnGround != 0, c.onGround);
        const CollisionFace* ground = body.m_pGroundFace.Get();
        // Must be an ASSERT: the lines below dereference groundHeight whenever there is a ground
        // face.
        ASSERT_EQ(ground != nullptr, c.groundHeight.has_value());
        if (ground) {
            EXPECT_EQ(ground->Kind(), FACE_KIND_FLOOR);
            EXPECT_NEAR(HeightOf(*ground, c.pos.x + out.x, c.pos.z + out.z), *c.groundHeight, 1e-3f);
        }
        expectNear(body.m_vGroundNormal, c.normal, 1e-3f);
        EXPECT_FLOAT_EQ(body.health, 100.0f);
    }
}

// Walks 190 steps of 0.05 from x = 8 to 17.5, so the body ends on the ramp short of its top at 20,
// then takes the same steps back. Going up it must follow the surface closely; going down it may
// hang above it.
TEST_F(MoveObjectTest, RampsAreClimbedInSmallStepsAndWalkedDown) {
    for (float degrees : {20.0f, 35.0f, 45.0f}) {
        SCOPED_TRACE(degrees);
        const float slope = std::tan(degrees * kPi / 180.0f);
        // Floors of one box that do not overlap: the ground, the ramp and the top.
        Build(
            [&](EMFSegmentBuilder& b) {
                b.Floor(1, 1, 10, 24, 0.0f);
                b.RampX(10, 1, 20, 24, 0.0f, 10.0f * slope);
                b.Floor(20, 1, 24, 24, 10.0f * slope);
            },
            false);
        // The expected height at x: 0 before the ramp, rising by slope per unit to x = 20, then
        // level. At 45 degrees x = 17.5 gives 7.5.
        auto surface = [&](float x) { return std::clamp(x - 10.0f, 0.0f, 10.0f) * slope; };
        Walker walker{{8.0f, 0.0f, 10.0f}};
        EMFVec3 out{};
        for (int i = 0; i < 190; ++i) {
            ASSERT_EQ(Step(walker, 0.05f, 0.0f, out), 0);
            EXPECT_NEAR(walker.pos.y, surface(walker.pos.x), 2e-3f) << walker.pos.x;
            // Leaves out the first steps at the foot of the ramp, where the body may still stand
            // on the level floor.
            if (walker.pos.x > 10.05f) {
                EXPECT_GT(out.y, 0.0f) << "lifted at every step up";
                ASSERT_NE(body.m_pGroundFace.Get(), nullptr);
                // A ramp that rises towards +x has a normal leaning towards -x, about (-0.707,
                // 0.707, 0) at 45 degrees.
                expectNear(body.m_vGroundNormal,
                           {-std::sin(degrees * kPi / 180.0f), std::cos(degrees * kPi / 180.0f), 0}, 1e-3f);
            }
        }
        // The climb's speed carries over. At 45 degrees vy is 0.05 x 20 - 0.3 = 0.7, so the first
        // step back still rises by 0.0275 while the ramp drops 0.05. The gap grows to about 0.175
        // before the fall catches up, hence the wide upper bound.
        for (int i = 0; i < 190; ++i) {
            ASSERT_EQ(Step(walker, -0.05f, 0.0f, out), 0);
            EXPECT_GE(walker.pos.y, surface(walker.pos.x) - 2e-3f) << "never below the ramp";
            EXPECT_LE(walker.pos.y, surface(walker.pos.x) + 0.5f) << "falls back onto it";
        }
        EXPECT_NEAR(walker.pos.x, 8.0f, 1e-3f);
        EXPECT_NEAR(walker.pos.y, 0.0f, 2e-3f);
    }
}

TEST_F(MoveObjectTest, ATargetOverASegmentThatFailedToLoad) {
    ASSERT_EQ(OpenFiles(builtMapFiles(2, 1, {})), EMF_OK) << m_Log;
    // Fills the second segment with bytes that do not form a segment, then writes and reopens the
    // map so that they are read. Opening still succeeds; the failure shows only when a step
    // targets that segment.
    m_Files.segments[1] = std::vector<uint8_t>(40, 0x11);
    ASSERT_TRUE(emfWriteMap(m_Base, m_Files));
    m_Map.Close();
    ASSERT_EQ(Logged([&] { return m_Map.Open(m_Base.c_str()); }), EMF_OK);
    EMFVec3 out{};
    // Result 1 does not imply a cancelled step: here the whole displacement comes back, the fall
    // included. The step out of the map below also returns 1 but with zero, so callers must read
    // out as well.
    EXPECT_EQ(Logged([&] { return Move({60, 0, 10}, {0.2f, -0.1f, 0}, out); }), 1);
    expectNear(out, {0.2f, -0.1f, 0});
    // Outside the map the step is cancelled.
    EXPECT_EQ(Move({1, 0, 10}, {-1.5f, 0, 0}, out), 1);
    expectNear(out, {0, 0, 0});
}

TEST_F(MoveObjectTest, StepsThatAreNotFiniteChangeNothing) {
    Build([](EMFSegmentBuilder&) {});
    const float nan = std::nanf("");
    const float inf = INFINITY;
    const EMFVec3 starts[][2] = {
        {{nan, 0, 10}, {0.1f, 0, 0}}, {{10, 0, 10}, {0.1f, inf, 0}}, {{10, 0, 10}, {nan, 0, 0}}};
    for (const auto& start : starts) {
        body.m_bOnGround = 1;
        body.m_cWaterState = 2;
        // Starts at ones so that the zeros expected below prove that out was written, while the
        // flag and the water state must keep their preset values.
        EMFVec3 out{1, 1, 1};
        EXPECT_EQ(Move(start[0], start[1], out), 1);
        expectNear(out, {0, 0, 0}, 0.0f);
        EXPECT_EQ(body.m_bOnGround, 1);
        EXPECT_EQ(body.m_cWaterState, 2);
    }
    const float badDims[2] = {nan, 0.5f};
    EMFVec3 out{};
    EXPECT_EQ(Grid().MoveObject(body, {10, 0, 10}, {0.1f, 0, 0}, out, badDims), 1);
}

TEST_F(MoveObjectTest, WadingSwimmingAndDrowning) {
    // Water at 0.7 over a floor at 0 that steps down to -0.5 beyond x = 15; a shallow pool at 0.3 in
    // the south.
    Build([](EMFSegmentBuilder& b) {
        // The feet stand at -0.5 here, which puts the water at 0.7 a full 1.2 above them.
        b.Floor(15, 12, 24, 24, -0.5f);
        b.Floor(2, 12, 24, 24, 0.7f, EMF_FACE_SOLID | FACE_FLAG_WATER);
        b.Floor(2, 2, 12, 10, 0.3f, EMF_FACE_SOLID | FACE_FLAG_WATER);
    });
    // The calls below form one sequence on one body; each expected state depends on the ones
    // before, so their order matters.
    EMFVec3 out{};
    // Wading: 0.3 above the feet, then out of the pool.
    Move({5, 0, 5}, {0.05f, 0, 0}, out);
    EXPECT_EQ(body.m_cWaterState, 1);
    ASSERT_NE(body.m_pWaterFace.Get(), nullptr);
    Move({20, 0, 5}, {0.05f, 0, 0}, out);
    EXPECT_EQ(body.m_cWaterState, 0);
    EXPECT_EQ(body.m_pWaterFace.Get(), nullptr);
    // Swimming: 0.7 above the feet, every call, without a drain.
    for (int i = 0; i < 3; ++i) {
        Move({5, 0, 20}, {0.05f, 0, 0}, out);
        EXPECT_EQ(body.m_cWaterState, 2);
    }
    EXPECT_FLOAT_EQ(body.health, 100.0f);
    // 1.2 above the feet after swimming: under water, draining rate x 0.05 + 0.1 per call.
    Move({20, -0.5f, 20}, {0.05f, 0, 0}, out);
    EXPECT_EQ(body.m_cWaterState, 3);
    EXPECT_FLOAT_EQ(body.health, 100.0f) << "the drain starts with the next call";
    Move({20, -0.5f, 20}, {0.05f, 0, 0}, out);
    EXPECT_EQ(body.m_cWaterState, 3);
    EXPECT_NEAR(body.health, 99.8f, 1e-4f);
    // The drain follows the state in which the call begins: this one starts under water and still
    // costs 0.2, although it ends swimming. The next starts swimming and costs nothing.
    Move({5, 0, 20}, {0.05f, 0, 0}, out);
    EXPECT_EQ(body.m_cWaterState, 2) << "swimming again";
    EXPECT_NEAR(body.health, 99.6f, 1e-4f);
    Move({5, 0, 20}, {0.05f, 0, 0}, out);
    EXPECT_NEAR(body.health, 99.6f, 1e-4f);
}

TEST_F(MoveObjectTest, LeavingTheWaterIntoABoxWithoutWaterEndsTheWaterState) {
    Build([](EMFSegmentBuilder& b) {
        b.Floor(2, 12, 20, 24, 1.2f, EMF_FACE_SOLID | FACE_FLAG_WATER);
        b.Floor(26, 1, 48, 24, 0.0f);
    });
    // Set by hand, as if the last call had ended under water. Health must stay at 100, so in a box
    // without water the old state is cleared without a last drain.
    body.m_cWaterState = 3;
    EMFVec3 out{};
    Move({30, 0, 10}, {0.05f, 0, 0}, out);
    EXPECT_EQ(body.m_cWaterState, 0);
    EXPECT_FLOAT_EQ(body.health, 100.0f);
}

// Lava up to 0.7 above the feet kills and 1.2 does not, but only the deeper of the two lethal
// heights also returns 1. A fire needs the heat bit on both the lava and the ground face, and lava
// shallow enough not to refuse the step.
TEST_F(MoveObjectTest, LethalSurfacesKill) {
    const uint32_t lava = EMF_FACE_SOLID | FACE_FLAG_LETHAL;
    const uint32_t heat = 0x10000000u;
    struct Case {
        const char* name;
        float lavaHeight;
        uint32_t lavaFlags;
        uint32_t floorFlags;
        int32_t result;
        size_t fires;
    };
    const Case cases[] = {
        {"0.2 above the feet: dead", 0.2f, lava, EMF_FACE_SOLID, 0, 0},
        {"0.7 above the feet: dead, refused", 0.7f, lava, EMF_FACE_SOLID, 1, 0},
        {"1.2 above the feet: nothing", 1.2f, lava, EMF_FACE_SOLID, 0, 0},
        {"hot lava over hot ground burns", 0.2f, lava | heat, EMF_FACE_SOLID | heat, 0, 1},
        {"hot lava over cold ground: the fire follows the ground face", 0.2f, lava | heat, EMF_FACE_SOLID, 0,
         0},
        {"deep hot lava starts no fire", 0.7f, lava | heat, EMF_FACE_SOLID | heat, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Map.Close();
        EMFSegmentBuilder builder(0, 2);
        builder.Floor(1, 1, 24, 24, 0.0f, c.floorFlags);
        builder.Floor(5, 5, 15, 15, c.lavaHeight, c.lavaFlags);
        ASSERT_EQ(OpenFiles(builtMapFiles(2, 1, {builder})), EMF_OK) << m_Log;
        LoadAll();
        body = FakeBody{};
        // Even this much resistance must not spare the body: the lethal cases still expect health
        // at -100.
        body.resistances[MovingBody::kFireResistance] = 1e6f;
        EMFVec3 out{};
        // Splits the table's heights, with 0.2 and 0.7 on the lethal side and 1.2 on the other.
        const bool dies = c.lavaHeight < 1.0f;
        testing::internal::CaptureStderr();
        // The fall of 0.0225 is a resting walker's first step, (-0.3 - 0.15) x 0.05. A survivor
        // gets y = 0 back because the floor holds it; a dead body gets no displacement at all,
        // even when the result is 0.
        EXPECT_EQ(Move({10, 0, 10}, {0.05f, -0.0225f, 0}, out), c.result);
        const std::string log = testing::internal::GetCapturedStderr();
        expectNear(out, dies ? EMFVec3{0, 0, 0} : EMFVec3{0.05f, 0.0f, 0}, 1e-3f);
        EXPECT_NEAR(body.health, dies ? -100.0f : 100.0f, 1e-3f);
        EXPECT_EQ(body.fireStarts.size(), c.fires);
        EXPECT_EQ(log.find("Set FX \n") != std::string::npos, c.fires > 0);
        if (dies) {
            EXPECT_TRUE(body.m_bOnGround);
            expectNear(body.m_vGroundNormal, {0, 1, 0}, 0.0f);
        }
    }
}

} // namespace

namespace {

// The horizontal distance from (x, z) to the wall's cut at height y, or a large value when the height
// does not cut it.
float distanceToWallCut(const CollisionFace& wall, float y, float x, float z) {
    EMFVec3 ends[2];
    int found = 0;
    for (int i = 0; i < 3 && found < 2; ++i) {
        const EMFVec3& a = wall.Corner(i);
        const EMFVec3& b = wall.Corner((i + 1) % 3);
        // An edge with both corners on one side of y does not reach it, and a level edge is
        // skipped because the division below would be by zero. A corner exactly at y counts as a
        // crossing.
        if ((a.y - y) * (b.y - y) > 0.0f || a.y == b.y) {
            continue;
        }
        // Interpolates along the edge: from a corner at 0 to one at 3, the height 0.7 gives t =
        // 0.233.
        const float t = (y - a.y) / (b.y - a.y);
        ends[found++] = {a.x + t * (b.x - a.x), y, a.z + t * (b.z - a.z)};
    }
    if (found < 2) {
        // Large enough not to win the caller's minimum, so walls above or below the slice drop
        // out.
        return 1e9f;
    }
    const float dx = ends[1].x - ends[0].x;
    const float dz = ends[1].z - ends[0].z;
    const float lengthSq = dx * dx + dz * dz;
    // Projects the point onto the cut and clamps it to the ends, so past an end the distance is to
    // that end. For a cut from (0, 0) to (4, 0) and the point (6, 1), t is 1.5, clamped to 1, and
    // the distance is hypot(2, 1). A cut shrunk to one point uses t = 0 instead of dividing by
    // zero.
    const float t = lengthSq > 0.0f
                        ? std::clamp(((x - ends[0].x) * dx + (z - ends[0].z) * dz) / lengthSq, 0.0f, 1.0f)
                        : 0.0f;
    return std::hypot(x - (ends[0].x + t * dx), z - (ends[0].z + t * dz));
}

} // namespace

TEST_F(MoveObjectTest, RandomWalksOverTheDemoMapStayInsideItAndOutOfWalls) {
    ASSERT_EQ(OpenFiles(emfGenerateMap(16, 16, 10)), EMF_OK) << m_Log;
    // Courtyard (450..500, 350..400), lava and gas (350..400, 350..400), the lake's shore (350, 400).
    const EMFVec3 starts[] = {{470, 0, 360}, {460, 0, 390}, {478, 0, 378}, {474, 0, 352},
                              {366, 0, 372}, {362, 0, 392}, {352, 0, 400}, {340, 0, 420}};
    std::vector<EMFVec3> grounds;
    std::vector<Walker> walkers;
    // One body per walker, since water state and health carry over between that walker's calls.
    std::vector<FakeBody> bodies(std::size(starts));
    for (const EMFVec3& start : starts) {
        // Casts straight down from 500 and keeps the height found, so the zeros in starts are only
        // placeholders. The result is also the place where a dead body starts again.
        EMFVec3 ground{start.x, 500.0f, start.z};
        Logged([&] { return Grid().GroundUnder(ground, {0.0f, -1.0f, 0.0f}); });
        grounds.push_back(ground);
        walkers.push_back({ground});
    }
    uint32_t seed = 12345;
    // A fixed seed and unsigned wrap-around repeat the same walk on each run. The top 24 bits
    // divided by 2^24 fit a float exactly and give values from 0 up to but not including 1. An
    // added or removed call shifts all later steps.
    auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    std::vector<float> headings(walkers.size(), 0.0f);
    float closest = 1e9f;
    int pushed = 0;
    testing::internal::CaptureStderr();
    for (int step = 0; step < 10000; ++step) {
        const size_t n = static_cast<size_t>(step) % walkers.size();
        Walker& walker = walkers[n];
        // Each body keeps a heading for a while, so that it runs into walls and slides along them.
        if (step % 320 < static_cast<int>(walkers.size())) {
            headings[n] = random() * 2.0f * kPi;
        }
        // Sways up to 0.25 radians to either side of the heading; the length stays below 0.5, the
        // body's radius.
        const float angle = headings[n] + (random() - 0.5f) * 0.5f;
        const float length = 0.5f * random();
        const EMFVec3 from = walker.pos;
        EMFVec3 out{};
        const int32_t result = Grid().MoveObject(
            bodies[n], walker.pos,
            {std::cos(angle) * length, (walker.vy - 0.15f) * 0.05f, std::sin(angle) * length}, out, kDims);
        ASSERT_TRUE(result == 0 || result == 1);
        const float wanted = std::hypot(std::cos(angle) * length, std::sin(angle) * length);
        // Counts moves whose horizontal length differs from the one asked for, which covers
        // refused steps as well as pushed ones.
        pushed += std::fabs(std::hypot(out.x, out.z) - wanted) > 1e-3f ? 1 : 0;
        walker.pos = {walker.pos.x + out.x, walker.pos.y + out.y, walker.pos.z + out.z};
        walker.vy = std::clamp(out.y * 20.0f - 0.3f, -12.0f, 12.0f);
        ASSERT_TRUE(std::isfinite(walker.pos.x) && std::isfinite(walker.pos.y) &&
                    std::isfinite(walker.pos.z));
        ASSERT_GE(walker.pos.x, 0.0f);
        // The map is 16 segments of 50 units a side.
        ASSERT_LT(walker.pos.x, 800.0f);
        ASSERT_GE(walker.pos.z, 0.0f);
        ASSERT_LT(walker.pos.z, 800.0f);
        // Never through a wall: the line between the two places, 0.7 above the feet, crosses nothing; and
        // the centre stays away from every wall of its box in the three slices.
        ASSERT_EQ(Grid().TestLine({from.x, from.y + 0.7f, from.z},
                                  {walker.pos.x, walker.pos.y + 0.7f, walker.pos.z}),
                  0)
            << "step " << step << " of body " << n << " from " << from.x << ", " << from.z;
        const CollisionBox* box = Grid().Box(Grid().getBoxNumber(walker.pos));
        // The sorted faces before endWallZ are the box's walls. Without a box the loop does not
        // run.
        for (uint32_t i = 0; box && i < box->endWallZ; ++i) {
            for (float slice : {0.4f, 0.7f, 1.6f}) {
                const float d =
                    distanceToWallCut(*box->Sorted()[i], walker.pos.y + slice, walker.pos.x, walker.pos.z);
                closest = std::min(closest, d);
            }
        }
        // A body killed by lava, gas or water is replaced, which also clears its water state, and
        // its walker returns to its starting ground with vy back at -0.3. This happens after the
        // checks, so the fatal step is checked too.
        if (bodies[n].health <= 0.0f) {
            bodies[n] = FakeBody{};
            walker = {grounds[n]};
        }
    }
    // Ends the capture begun before the loop and drops the text, which this test does not examine.
    testing::internal::GetCapturedStderr();
    // Guards against a walk that passes by meeting no walls: more than a tenth of the 10000 steps
    // must have been altered.
    EXPECT_GT(pushed, 1000) << "the bodies ran into walls";
    // A circle may overlap the end of a wall, never sit on a wall of its box.
    EXPECT_GT(closest, 0.2f);
}
