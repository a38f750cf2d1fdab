#include "world/StackedFloors.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Floors from corner positions, each floor three positions in a row.
struct Floors {
    std::vector<CollisionFace> faces;
    std::vector<CollisionFace*> pointers;

    explicit Floors(const std::vector<const EMFVec3*>& corners) {
        for (size_t i = 0; i + 2 < corners.size(); i += 3) {
            CollisionFace face;
            face.Set(corners[i], corners[i + 1], corners[i + 2], 0);
            faces.push_back(face);
        }
        for (CollisionFace& face : faces) {
            pointers.push_back(&face);
        }
    }
};

// A floor over a path: the upper floor's corners lie inside the path's square, and a neighbour that
// only shares an edge with the path; the corners either in one array or far apart in two, which makes
// the search find each corner once by sorting instead of marking.
TEST(StackedFloorsTest, ACornerStrictlyInsideAnotherFloorStacks) {
    std::vector<EMFVec3> near(8);
    std::vector<EMFVec3> far(1 << 20);
    const EMFVec3 path[4] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    const EMFVec3 bridge[3] = {{3, 5, 3}, {7, 5, 3}, {5, 5, 7}};
    const EMFVec3 beside[2] = {{20, 0, 0}, {20, 0, 10}};
    struct Case {
        const char* name;
        bool farApart;
        bool withBridge;
        bool stacked;
    };
    const Case cases[] = {
        {"bridge, one array", false, true, true},
        {"edge neighbours, one array", false, false, false},
        {"bridge, two arrays", true, true, true},
        {"edge neighbours, two arrays", true, false, false},
    };
    StackedFloors stackedFloors;
    for (int pass = 0; pass < 2; ++pass) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            EMFVec3* p = near.data();
            EMFVec3* second = c.farApart ? &far.back() - 4 : near.data() + 4;
            p[0] = path[0], p[1] = path[1], p[2] = path[2], p[3] = path[3];
            second[0] = c.withBridge ? bridge[0] : beside[0];
            second[1] = c.withBridge ? bridge[1] : beside[1];
            second[2] = bridge[2];
            std::vector<const EMFVec3*> corners = {&p[0], &p[1], &p[2], &p[0], &p[2], &p[3]};
            if (c.withBridge) {
                corners.insert(corners.end(), {&second[0], &second[1], &second[2]});
            } else {
                corners.insert(corners.end(), {&p[1], &second[0], &second[1], &p[1], &second[1], &p[2]});
            }
            Floors floors(corners);
            EXPECT_EQ(
                stackedFloors.Any(floors.pointers.data(), static_cast<uint32_t>(floors.pointers.size())),
                c.stacked);
        }
    }
    EXPECT_FALSE(stackedFloors.Any(nullptr, 0));
}

} // namespace
