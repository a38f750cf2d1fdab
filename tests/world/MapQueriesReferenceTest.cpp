// The grid's queries against a brute-force reference that tests every collision face of a generated map
// with all its segments loaded: plain planes from the corners, plain inside tests, no boxes.

#include "tests/world/GameMapTestDevice.h"
#include "tests/world/GroundReference.h"

#include <cmath>
#include <random>

namespace {

// Holds one generated map of 4 by 4 segments, 200 units a side, together with the reference built
// from it.
class QueriesAgainstReference : public GameMapTest {
protected:
    void SetUp() override {
        GameMapTest::SetUp();
        ASSERT_EQ(OpenFiles(emfGenerateMap(4, 4, 4)), EMF_OK) << m_Log;
        // The reference collects faces from loaded segments only, so everything has to be loaded
        // before it is built.
        LoadAll();
        m_Reference = std::make_unique<GroundReference>(m_Map);
        ASSERT_GT(m_Reference->FaceCount(), 500u);
    }

    double Nearest(const EMFVec3& origin, const EMFVec3& ray, double limit, uint32_t kinds,
                   const GroundReference::Face** hit = nullptr) {
        return m_Reference->Nearest(origin, ray, limit, kinds, hit);
    }

    // Points at the collision faces inside m_Map, so it can be queried only while those segments
    // stay loaded.
    std::unique_ptr<GroundReference> m_Reference;
    // A fixed seed repeats the same rays on each run, so a failure can be reproduced.
    std::mt19937 m_Random{20261215};
};

// The reference ray is the direction times 500, from y = 500 down to 0, so s is the fraction
// travelled: s = 0.9 means y = 50. The slanted direction also shifts 150 units along x and -100
// along z, so some rays leave the map, and there both sides must find nothing.
TEST_F(QueriesAgainstReference, GroundUnderStopsWhereThePlainRayStops) {
    std::uniform_real_distribution<float> across(0.5f, 199.5f);
    const EMFVec3 directions[2] = {{0.0f, -1.0f, 0.0f}, {0.3f, -1.0f, -0.2f}};
    int hits = 0;
    for (int i = 0; i < 10000; ++i) {
        const EMFVec3& direction = directions[i % 2];
        const EMFVec3 origin{across(m_Random), 500.0f, across(m_Random)};
        const EMFVec3 ray{direction.x * 500.0f, -500.0f, direction.z * 500.0f};
        const double s = Nearest(origin, ray, 1.0, GroundReference::kGroundKinds);
        EMFVec3 point = origin;
        const int32_t code = Grid().GroundUnder(point, direction);
        ASSERT_EQ(code, s > 0.0 ? 1 : 0) << origin.x << ", " << origin.z << " along " << direction.x;
        if (s > 0.0) {
            ASSERT_NEAR(point.y, origin.y + s * ray.y, 1e-3) << origin.x << ", " << origin.z;
            ++hits;
        }
    }
    // Guards against a run in which both sides agree merely because hardly any ray meets ground.
    EXPECT_GT(hits, 5000);
}

// A drop lands near the centre of the chosen floor, not under the given point, so its height
// cannot be compared with the reference crossing. The normal and the plane equation are compared
// instead, which shows that the same floor was picked.
TEST_F(QueriesAgainstReference, DropsPickTheFloorAPlainTestPicks) {
    std::uniform_real_distribution<float> across(0.5f, 199.5f);
    for (int i = 0; i < 10000; ++i) {
        const EMFVec3 origin{across(m_Random), 0.0f, across(m_Random)};
        const GroundReference::Face* floor = nullptr;
        Nearest({origin.x, 500.0f, origin.z}, {0.0f, -500.0f, 0.0f}, 1.0, GroundReference::kFloorKinds,
                &floor);
        ASSERT_NE(floor, nullptr);
        EMFVec3 point = origin;
        EMFVec3 normal{};
        // A constant random source gives each drop the same mix of corners.
        const int32_t flat = Grid().DropToGround(point, normal, [] { return 17000; });
        // 0.866 is the cosine of 30 degrees: the result is 0 on gentler floors and 1 on steeper
        // ones. The drop also returns 1 when it finds no floor, which the check above has ruled
        // out.
        EXPECT_EQ(flat, floor->n[1] > 0.866 ? 0 : 1);
        ASSERT_NEAR(normal.y, floor->n[1], 1e-4) << origin.x << ", " << origin.z;
        ASSERT_NEAR(normal.x, floor->n[0], 1e-4);
        const double onPlane =
            floor->n[0] * point.x + floor->n[1] * point.y + floor->n[2] * point.z + floor->d;
        ASSERT_NEAR(onPlane, 0.0, 1e-3) << "the drop lies on the floor the plain test picked";
    }
}

// TestLine searches only the boxes of its two ends and stops at the first face it finds there, not
// the nearest. Both ends therefore share one box, and only hit or no hit is compared.
TEST_F(QueriesAgainstReference, LineTestsInsideOneBoxAgreeWithAPlainTest) {
    std::uniform_int_distribution<int> box(0, 7);
    // Stays clear of the box borders, so rounding cannot move an end into a neighbouring box.
    std::uniform_real_distribution<float> within(0.01f, 24.99f);
    std::uniform_real_distribution<float> height(25.0f, 55.0f);
    int hits = 0;
    for (int i = 0; i < 10000; ++i) {
        const float x0 = 25.0f * static_cast<float>(box(m_Random));
        const float z0 = 25.0f * static_cast<float>(box(m_Random));
        const EMFVec3 a{x0 + within(m_Random), height(m_Random), z0 + within(m_Random)};
        const EMFVec3 b{x0 + within(m_Random), height(m_Random), z0 + within(m_Random)};
        const EMFVec3 along{b.x - a.x, b.y - a.y, b.z - a.z};
        const bool plain = Nearest(a, along, 1.0, GroundReference::kLineKinds) > 0.0;
        ASSERT_EQ(Grid().TestLine(a, b), plain ? 1 : 0) << a.x << ", " << a.y << ", " << a.z;
        hits += plain;
    }
    EXPECT_GT(hits, 1000);
}

} // namespace
// Slanted rays on a larger map where a face of the first box the ray crosses is met beyond that box, behind
// a nearer face of the next box: the ray stops at the nearer face.
class SlantedRaysAcrossBoxes : public GameMapTest {};

// Over its 500 units of descent each ray moves 100 along x and 50 along z, crossing four box
// borders one way and two the other. A search that ended at the first box with a hit could return
// the farther face.
TEST_F(SlantedRaysAcrossBoxes, StopAtTheNearestFaceEvenWhenAnEarlierBoxHasAFarther) {
    ASSERT_EQ(OpenFiles(emfGenerateMap(16, 16, 10)), EMF_OK) << m_Log;
    LoadAll();
    const GroundReference reference(m_Map);
    const EMFVec3 direction{0.2f, -1.0f, 0.1f};
    const EMFVec3 ray{direction.x * 500.0f, -500.0f, direction.z * 500.0f};
    const EMFVec3 origins[] = {
        {381.348572f, 500.0f, 337.757233f},
        {169.439026f, 500.0f, 383.856598f},
        {251.712204f, 500.0f, 380.161224f},
    };
    for (const EMFVec3& origin : origins) {
        const double s = reference.Nearest(origin, ray, 1.0, GroundReference::kGroundKinds);
        ASSERT_GT(s, 0.0);
        EMFVec3 point = origin;
        EXPECT_EQ(Grid().GroundUnder(point, direction), 1);
        EXPECT_NEAR(point.y, origin.y + s * ray.y, 1e-3) << origin.x << ", " << origin.z;
    }
}
