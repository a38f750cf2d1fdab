// The grid's queries against a brute-force reference that tests every collision face of a generated map
// with all its segments loaded: plain planes from the corners, plain inside tests, no boxes.

#include "tests/world/GameMapTestDevice.h"

#include <cmath>
#include <random>

namespace {

struct ReferenceFace {
    const CollisionFace* face;
    double n[3];
    double d;
    uint32_t kind;
};

class QueriesAgainstReference : public GameMapTest {
protected:
    void SetUp() override {
        GameMapTest::SetUp();
        ASSERT_EQ(OpenFiles(emfGenerateMap(4, 4, 4)), EMF_OK) << m_Log;
        LoadAll();
        for (CEMFSegment* loaded : m_Map.m_LoadedSegments) {
            for (const CollisionFace& face : static_cast<CGameSegment*>(loaded)->m_CollisionFaces) {
                if (face.p0) {
                    m_Faces.push_back(Plain(face));
                }
            }
        }
        ASSERT_GT(m_Faces.size(), 500u);
    }

    static ReferenceFace Plain(const CollisionFace& face) {
        const double e[3] = {face.p1->x - face.p0->x, face.p1->y - face.p0->y, face.p1->z - face.p0->z};
        const double f[3] = {face.p2->x - face.p0->x, face.p2->y - face.p0->y, face.p2->z - face.p0->z};
        double n[3] = {e[1] * f[2] - e[2] * f[1], e[2] * f[0] - e[0] * f[2], e[0] * f[1] - e[1] * f[0]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        ReferenceFace plain{&face, {n[0] / length, n[1] / length, n[2] / length}, 0.0, face.Kind()};
        plain.d = -(plain.n[0] * face.p0->x + plain.n[1] * face.p0->y + plain.n[2] * face.p0->z);
        return plain;
    }

    // Inside the triangle seen from above (every face of the generated map is a floor).
    static bool InsideFromAbove(const ReferenceFace& r, double x, double z) {
        const CollisionFace& f = *r.face;
        const double c[3][2] = {
            {f.p0->x - x, f.p0->z - z}, {f.p1->x - x, f.p1->z - z}, {f.p2->x - x, f.p2->z - z}};
        const double k01 = c[0][0] * c[1][1] - c[0][1] * c[1][0];
        const double k12 = c[1][0] * c[2][1] - c[1][1] * c[2][0];
        const double k20 = c[2][0] * c[0][1] - c[2][1] * c[0][0];
        return (k01 > 0 && k12 > 0 && k20 > 0) || (k01 < 0 && k12 < 0 && k20 < 0);
    }

    // The nearest crossing in (0, limit) of origin + s ray; -1 for none.
    double Nearest(const EMFVec3& origin, const EMFVec3& ray, double limit,
                   const ReferenceFace** hit = nullptr) {
        double best = limit;
        const ReferenceFace* found = nullptr;
        for (const ReferenceFace& r : m_Faces) {
            const double along = r.n[0] * ray.x + r.n[1] * ray.y + r.n[2] * ray.z;
            const double s = -(r.n[0] * origin.x + r.n[1] * origin.y + r.n[2] * origin.z + r.d) / along;
            if (s > 0.0 && s < best && InsideFromAbove(r, origin.x + s * ray.x, origin.z + s * ray.z)) {
                best = s;
                found = &r;
            }
        }
        if (hit) {
            *hit = found;
        }
        return found ? best : -1.0;
    }

    std::vector<ReferenceFace> m_Faces;
    std::mt19937 m_Random{20261215};
};

TEST_F(QueriesAgainstReference, GroundUnderStopsWhereThePlainRayStops) {
    std::uniform_real_distribution<float> across(0.5f, 199.5f);
    const EMFVec3 directions[2] = {{0.0f, -1.0f, 0.0f}, {0.3f, -1.0f, -0.2f}};
    int hits = 0;
    for (int i = 0; i < 10000; ++i) {
        const EMFVec3& direction = directions[i % 2];
        const EMFVec3 origin{across(m_Random), 500.0f, across(m_Random)};
        const EMFVec3 ray{direction.x * 500.0f, -500.0f, direction.z * 500.0f};
        const double s = Nearest(origin, ray, 1.0);
        EMFVec3 point = origin;
        const int32_t code = Grid().GroundUnder(point, direction);
        ASSERT_EQ(code, s > 0.0 ? 1 : 0) << origin.x << ", " << origin.z << " along " << direction.x;
        if (s > 0.0) {
            ASSERT_NEAR(point.y, origin.y + s * ray.y, 1e-3) << origin.x << ", " << origin.z;
            ++hits;
        }
    }
    EXPECT_GT(hits, 5000);
}

TEST_F(QueriesAgainstReference, DropsPickTheFloorAPlainTestPicks) {
    std::uniform_real_distribution<float> across(0.5f, 199.5f);
    for (int i = 0; i < 10000; ++i) {
        const EMFVec3 origin{across(m_Random), 0.0f, across(m_Random)};
        const ReferenceFace* floor = nullptr;
        Nearest({origin.x, 500.0f, origin.z}, {0.0f, -500.0f, 0.0f}, 1.0, &floor);
        ASSERT_NE(floor, nullptr);
        EMFVec3 point = origin;
        EMFVec3 normal{};
        const int32_t flat = Grid().DropToGround(point, normal, [] { return 17000; });
        EXPECT_EQ(flat, floor->n[1] > 0.866 ? 0 : 1);
        ASSERT_NEAR(normal.y, floor->n[1], 1e-4) << origin.x << ", " << origin.z;
        ASSERT_NEAR(normal.x, floor->n[0], 1e-4);
        const double onPlane =
            floor->n[0] * point.x + floor->n[1] * point.y + floor->n[2] * point.z + floor->d;
        ASSERT_NEAR(onPlane, 0.0, 1e-3) << "the drop lies on the floor the plain test picked";
    }
}

TEST_F(QueriesAgainstReference, LineTestsInsideOneBoxAgreeWithAPlainTest) {
    std::uniform_int_distribution<int> box(0, 7);
    std::uniform_real_distribution<float> within(0.01f, 24.99f);
    std::uniform_real_distribution<float> height(25.0f, 55.0f);
    int hits = 0;
    for (int i = 0; i < 10000; ++i) {
        const float x0 = 25.0f * static_cast<float>(box(m_Random));
        const float z0 = 25.0f * static_cast<float>(box(m_Random));
        const EMFVec3 a{x0 + within(m_Random), height(m_Random), z0 + within(m_Random)};
        const EMFVec3 b{x0 + within(m_Random), height(m_Random), z0 + within(m_Random)};
        const EMFVec3 along{b.x - a.x, b.y - a.y, b.z - a.z};
        const bool plain = Nearest(a, along, 1.0) > 0.0;
        ASSERT_EQ(Grid().TestLine(a, b), plain ? 1 : 0) << a.x << ", " << a.y << ", " << a.z;
        hits += plain;
    }
    EXPECT_GT(hits, 1000);
}

} // namespace
