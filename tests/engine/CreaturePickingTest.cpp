// Creature picking on an 800 x 600 screen with a camera at (0, 1.5, -10) looking at (0, 1, 0): boxes
// projected and tested against the pointer, the on-screen rule for the position, the nearest in x-z
// winning whatever the height, the dead never picked, world things only when no creature is hit, a thing
// without a marker mesh as a small box with its log line, and no pick without a viewport.

#include "engine/CreaturePicking.h"
#include "engine/Log.h"
#include "tests/support/PickingCamera.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <vector>

namespace {

struct Creature {
    PickCandidate candidate;
    bool alive = true;
};
std::vector<Creature> g_Creatures;
std::vector<PickCandidate> g_Things;

int g_Objects[8]; // what the candidates stand for

// What logDebug writes while it lives.
class CapturedDebugLog {
public:
    CapturedDebugLog() { setDebugLogPath(m_Path.c_str()); }
    ~CapturedDebugLog() {
        setDebugLogPath("");
        std::filesystem::remove(m_Path);
    }
    std::string text() const {
        std::ifstream in(m_Path);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    std::string m_Path =
        (std::filesystem::temp_directory_path() / ("vr_picking_" + std::to_string(::getpid()) + ".log"))
            .string();
};

class Picking : public ::testing::Test {
protected:
    void SetUp() override {
        setPickingCamera(eye, D3DXVECTOR3(0.0f, 1.0f, 0.0f), 100.0f);
        g_Creatures.clear();
        g_Things.clear();
        PickHooks hooks;
        hooks.creature = [](int i, PickCandidate* out, bool* alive) {
            if (i >= static_cast<int>(g_Creatures.size())) {
                return false;
            }
            *out = g_Creatures[static_cast<size_t>(i)].candidate;
            *alive = g_Creatures[static_cast<size_t>(i)].alive;
            return true;
        };
        hooks.thing = [](int i, PickCandidate* out) {
            if (i >= static_cast<int>(g_Things.size())) {
                return false;
            }
            *out = g_Things[static_cast<size_t>(i)];
            return true;
        };
        setPickHooks(hooks);
    }
    void TearDown() override {
        setPickHooks({});
        clearPickingCamera();
    }
    static PickCandidate body(int object, D3DXVECTOR3 position, float height = 2.0f) {
        PickCandidate c;
        c.pObject = &g_Objects[object];
        c.vPosition = position;
        c.vMin = D3DXVECTOR3(-0.4f, 0.0f, -0.3f);
        c.vMax = D3DXVECTOR3(0.4f, height, 0.3f);
        return c;
    }
    // The screen pixel of a world point.
    void* pick(POINT at, bool* isThing) {
        void* object = nullptr;
        const bool picked = pickCreature(eye, at.x, at.y, &object, isThing);
        EXPECT_EQ(picked, object != nullptr);
        return object;
    }

    D3DXVECTOR3 eye{0.0f, 1.5f, -10.0f};
};

TEST_F(Picking, TheCreatureUnderThePointer) {
    g_Creatures.push_back({body(0, D3DXVECTOR3(0, 0, 0))});
    bool isThing = true;
    EXPECT_EQ(pick(pickingPixel(D3DXVECTOR3(0, 1, 0)), &isThing), &g_Objects[0]);
    EXPECT_FALSE(isThing);
    EXPECT_EQ(pick(pickingPixel(D3DXVECTOR3(2, 1, 0)), &isThing), nullptr);
    EXPECT_FALSE(isThing);
}

TEST_F(Picking, TheNearestInXZWinsWhateverTheHeight) {
    // The far one stands higher (its box covers the pointer too), the near one is small.
    g_Creatures.push_back({body(0, D3DXVECTOR3(0, 0.5f, 4), 3.0f)});
    g_Creatures.push_back({body(1, D3DXVECTOR3(0.2f, 0, -2), 1.2f)});
    bool isThing = true;
    EXPECT_EQ(pick(pickingPixel(D3DXVECTOR3(0.2f, 0.6f, -2)), &isThing), &g_Objects[1]);
    // Listed the other way round: the same.
    std::swap(g_Creatures[0], g_Creatures[1]);
    EXPECT_EQ(pick(pickingPixel(D3DXVECTOR3(0.2f, 0.6f, -2)), &isThing), &g_Objects[1]);
}

TEST_F(Picking, DeadCreaturesAndThingsUnderTheLiving) {
    g_Creatures.push_back({body(0, D3DXVECTOR3(0, 0, 0))});
    PickCandidate pile = body(5, D3DXVECTOR3(0, 0, 0.1f), 0.5f);
    g_Things.push_back(pile);
    const POINT at = pickingPixel(D3DXVECTOR3(0, 0.2f, 0));
    bool isThing = true;
    EXPECT_EQ(pick(at, &isThing), &g_Objects[0]);
    EXPECT_FALSE(isThing);
    g_Creatures[0].alive = false;
    EXPECT_EQ(pick(at, &isThing), &g_Objects[5]);
    EXPECT_TRUE(isThing);
}

TEST_F(Picking, AThingWithoutAMarkerIsASmallBox) {
    PickCandidate thing;
    thing.pObject = &g_Objects[6];
    thing.vPosition = D3DXVECTOR3(1, 0, 0);
    thing.vMin = D3DXVECTOR3(-5, -5, -5); // not used without a marker mesh
    thing.vMax = D3DXVECTOR3(5, 5, 5);
    thing.bHasBox = false;
    g_Things.push_back(thing);
    CapturedDebugLog log;
    bool isThing = false;
    EXPECT_EQ(pick(pickingPixel(D3DXVECTOR3(1, 0, 0)), &isThing), &g_Objects[6]);
    EXPECT_TRUE(isThing);
    EXPECT_NE(log.text().find("---------------------m_pMarker is NULL!!!!!!!!!!!!!!!!!"), std::string::npos);
    EXPECT_EQ(pick(pickingPixel(D3DXVECTOR3(1.5f, 0, 0)), &isThing), nullptr);
    D3DXVECTOR3 minimum, maximum;
    pickCandidateBox(thing, kPickThing, &minimum, &maximum);
    EXPECT_FLOAT_EQ(minimum.x, 0.9f);
    EXPECT_FLOAT_EQ(maximum.y, 0.1f);
}

TEST_F(Picking, ACreaturesBoxTurnsWithItsHeading) {
    PickCandidate c = body(0, D3DXVECTOR3(3, 0, 0));
    c.vMin = D3DXVECTOR3(0, 0, -0.2f);
    c.vMax = D3DXVECTOR3(2, 2, 0.2f);
    c.fHeading = std::numbers::pi_v<float> / 2.0f;
    D3DXVECTOR3 minimum, maximum;
    pickCandidateBox(c, kPickCreature, &minimum, &maximum);
    EXPECT_NEAR(minimum.x, 2.8f, 1e-5f);
    EXPECT_NEAR(maximum.x, 3.2f, 1e-5f); // the two corners turned: x from -0.2 to 0.2
    EXPECT_NEAR(minimum.z, -2.0f, 1e-5f);
    EXPECT_NEAR(maximum.z, 0.0f, 1e-5f);
    // The same box unturned covers x from 3 to 5: a pointer there misses the turned creature.
    g_Creatures.push_back({c});
    bool isThing = false;
    EXPECT_EQ(pick(pickingPixel(D3DXVECTOR3(4.5f, 1, 0)), &isThing), nullptr);
}

TEST_F(Picking, APositionOffTheScreenIsNeverPicked) {
    // The box reaches far into the picture, the position lies left of the screen.
    PickCandidate c = body(0, D3DXVECTOR3(-12, 0, 0));
    c.vMax = D3DXVECTOR3(20, 2, 0.3f);
    void* picked = nullptr;
    float best = 1e37f;
    EXPECT_FALSE(testPickCandidate(c, &picked, &best, eye, 400, 300, kPickCreature));
    EXPECT_EQ(picked, nullptr);
    // On the screen the same box is hit, and the distance becomes the best.
    c.vPosition = D3DXVECTOR3(-1, 0, 0);
    c.vMin = D3DXVECTOR3(-1, 0, -0.3f);
    EXPECT_TRUE(testPickCandidate(c, &picked, &best, eye, 400, 300, kPickCreature));
    EXPECT_EQ(picked, &g_Objects[0]);
    EXPECT_FLOAT_EQ(best, 1.0f + 100.0f);
    // A farther hit does not replace it.
    PickCandidate far = body(1, D3DXVECTOR3(0, 0, 5));
    EXPECT_FALSE(testPickCandidate(far, &picked, &best, eye, 400, 300, kPickCreature));
    EXPECT_EQ(picked, &g_Objects[0]);
}

TEST_F(Picking, NothingWithoutAViewportOrAProjection) {
    g_Creatures.push_back({body(0, D3DXVECTOR3(0, 0, 0))});
    const POINT at = pickingPixel(D3DXVECTOR3(0, 1, 0));
    bool isThing = false;
    g_D3DWrapper.viewport.Width = 0;
    EXPECT_EQ(pick(at, &isThing), nullptr);
    g_D3DWrapper.viewport.Width = 800;
    g_D3DWrapper.m_matProj = {};
    EXPECT_EQ(pick(at, &isThing), nullptr);
    setPickHooks({});
    g_D3DWrapper.m_matProj = D3DXMATRIX(); // restored by SetUp of the next test
    EXPECT_EQ(pick(at, &isThing), nullptr);
}

} // namespace
