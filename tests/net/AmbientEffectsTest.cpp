// The player logic's ambient effects on a map with water, fire and poison faces (the generator
// seeded): each kind starts its effect and log line, finished effects leave the list, nothing starts
// while the log-in screens are up, and at most 16 run. Also the triangle test's push-out.

#include "engine/Log.h"
#include "engine/TextureManager.h"
#include "engine/ViewState.h"
#include "fx/FxAmbientEffect.h"
#include "fx/FxEmitter.h"
#include "fx/FxGameHooks.h"
#include "fx/FxManager.h"
#include "fx/FxPresets.h"
#include "logic/PlayerClient.h"
#include "net/PlayerLogic.h"
#include "platform/sys/CrtRand.h"
#include "tests/net/PlayerLogicScene.h"
#include "tests/world/GameMapTestDevice.h"
#include "tools/fxwriter/FxPresetsFile.h"
#include "tools/fxwriter/FxTypeFiles.h"
#include "tools/fxwriter/FxWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Holds the directory for the hook below, which is a plain function and so has no state of its
// own. SetUp fills it before the hook is installed, with a trailing slash because file names are
// appended directly to it.
std::string g_FxDirectory;

// Answers one key only. The size check leaves room for the terminating zero, so a 260-byte buffer
// takes at most 259 characters and snprintf can't cut the path short.
bool fxDirectory(const char* key, char* out, size_t size) {
    if (std::string(key) != FxPresets::kDirectoryKey || g_FxDirectory.size() >= size) {
        return false;
    }
    std::snprintf(out, size, "%s", g_FxDirectory.c_str());
    return true;
}

// The floors' heights tell the kinds apart.
constexpr float kWaterHeight = 1.0f;
constexpr float kFireHeight = 2.0f;
constexpr float kPoisonHeight = 3.0f;

// Kind 3 and everything outside 1 to 3 fall into the default, so the caller checks the range of
// the kind before relying on this height.
float heightOfKind(int32_t kind) {
    switch (kind) {
    case 1:
        return kWaterHeight;
    case 2:
        return kFireHeight;
    default:
        return kPoisonHeight;
    }
}

} // namespace

class AmbientEffectsTest : public GameMapTest {
protected:
    // Order matters here: the preset files and the directory hook, the view, the UI state and the
    // map are all in place before the PlayerLogic is constructed, and the player is moved only
    // after that.
    void SetUp() override {
        GameMapTest::SetUp();
        scene.Enter();
        // Presets 1, 2 and 3, one per ground kind, from our writer.
        g_FxDirectory = scene.game.path("fx") + "/";
        std::filesystem::create_directories(g_FxDirectory);
        for (const char* name : {"water.pep", "fire.pep", "poison.pep"}) {
            ASSERT_TRUE(saveFxFile(fxStreakFile(), g_FxDirectory + name));
        }
        const std::string text = fxPresetsText({{1, "water.pep"}, {2, "fire.pep"}, {3, "poison.pep"}});
        // The temporary stream closes at the end of this statement, so the whole preset text is
        // written out before the logic is created.
        std::ofstream(g_FxDirectory + FxPresets::kFileName) << text;
        FxGameHooks hooks;
        hooks.dataDirectory = fxDirectory;
        setFxGameHooks(hooks);
        D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        D3DXMatrixLookAtLH(&view, &eye, &lookAt, &up);
        effects.SetResourcePaths(&m_pDevice, &view, nullptr, &eye, &lookAt);
        // The UI state is a global shared with other tests, so the old value is kept for TearDown.
        // State 0 lets ambient effects start; with 1 none do.
        savedUIState = g_iUIState;
        g_iUIState = 0;
        BuildMap();
        logic = std::make_unique<PlayerLogic>(effects);
        // The middle of the water floor, which spans 50 to 100 in x and 0 to 50 in z. No point of
        // the three floors is more than 25 units away on either axis.
        logic->Player()->m_vPos = D3DXVECTOR3(75.0f, 0.0f, 25.0f);
    }

    // The logic goes first because it was built on the effects manager; emitters and textures
    // follow, and the base class is torn down last.
    void TearDown() override {
        logic.reset();
        ClearEffects();
        g_iUIState = savedUIState;
        setFxGameHooks(FxGameHooks{});
        scene.Leave();
        GameMapTest::TearDown();
    }

    // One segment of a 4 x 1 map holds a water floor with a fire floor and a poison floor on it.
    void BuildMap() {
        EMFSegmentBuilder builder(1, 4);
        builder.Floor(50, 0, 100, 50, kWaterHeight, EMF_FACE_SOLID | FACE_FLAG_WATER);
        // Fire and poison share the lethal flag and differ in one high bit: 0x10000000 comes back
        // as kind 2, and 0x02000000 on the next floor as kind 3.
        builder.Floor(60, 10, 70, 20, kFireHeight, EMF_FACE_SOLID | FACE_FLAG_LETHAL | 0x10000000u);
        builder.Floor(80, 30, 90, 40, kPoisonHeight, EMF_FACE_SOLID | FACE_FLAG_LETHAL | 0x02000000u);
        // A failure here leaves BuildMap only. SetUp still runs to its end, and googletest then
        // skips the test body.
        ASSERT_EQ(OpenFiles(builtMapFiles(4, 1, {builder})), EMF_OK) << m_Log;
        LoadAll();
    }

    // The particle manager let go of every emitter (as the shut-down does).
    void ClearEffects() {
        effects.ReleaseAllEmitters();
        g_TextureManager.releaseAll();
    }

    std::string DebugLog() const { return scene.DebugLog(); }

    // Counts effects that are neither stopped nor finished. It can be lower than the list's size,
    // since a finished effect stays listed until a later step removes it.
    int Running() const {
        int running = 0;
        for (const auto& effect : logic->AmbientEffects()) {
            running += effect->m_bStop == 0 && effect->m_bFinished == 0 ? 1 : 0;
        }
        return running;
    }

    PlayerLogicScene scene{"ambient"};
    FxManager effects;
    D3DXVECTOR3 eye{0.0f, 10.0f, -10.0f};
    D3DXVECTOR3 lookAt{75.0f, 0.0f, 25.0f};
    D3DXMATRIX view;
    int savedUIState = 1;
    std::unique_ptr<PlayerLogic> logic;
};

TEST_F(AmbientEffectsTest, EachGroundKindStartsItsEffectWithItsLine) {
    // A fixed seed makes the random choices the same on every run.
    crtSrand(77);
    // Indexed directly by kind, so entry 0 stays unused.
    int kinds[4] = {};
    size_t seen = 0;
    for (int frame = 0; frame < 5000 && (kinds[1] == 0 || kinds[2] == 0 || kinds[3] == 0); ++frame) {
        // No time passes, so no effect reaches the end of its duration. New effects are appended,
        // and only the entries from "seen" onwards are checked and counted.
        logic->StepAmbientEffects(0.0f);
        for (size_t i = seen; i < logic->AmbientEffects().size(); ++i) {
            const FxAmbientEffect& effect = *logic->AmbientEffects()[i];
            // The shot's id equals the ground kind because SetUp numbers the presets 1 to 3. The
            // two asserts must come before the count, as the kind is an index into a four-element
            // array.
            const int32_t kind = effect.m_Shot.m_iId;
            ASSERT_GE(kind, 1);
            ASSERT_LE(kind, 3);
            ++kinds[kind];
            EXPECT_NEAR(effect.m_Shot.m_vPosition.y, heightOfKind(kind), 1e-3f);
            ASSERT_NE(effect.m_Shot.m_pEmitter, nullptr);
            EXPECT_EQ(effect.m_Shot.m_fRate, 10.0f);
            // Within 60 units of the player.
            EXPECT_LE(std::abs(effect.m_Shot.m_vPosition.x - 75.0f), 60.0f);
            EXPECT_LE(std::abs(effect.m_Shot.m_vPosition.z - 25.0f), 60.0f);
        }
        seen = logic->AmbientEffects().size();
    }
    EXPECT_GT(kinds[1], 0);
    EXPECT_GT(kinds[2], 0);
    EXPECT_GT(kinds[3], 0);
    const std::string log = DebugLog();
    const auto count = [&](const std::string& prefix) {
        int n = 0;
        for (size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1)) {
            ++n;
        }
        return n;
    };
    // Comparing for equality catches a missing line as well as one written twice for the same
    // effect.
    EXPECT_EQ(count("Water FX    "), kinds[1]);
    EXPECT_EQ(count("Fire FX    "), kinds[2]);
    EXPECT_EQ(count("Poison FX    "), kinds[3]);
    // The line gives the point as the effect has it.
    const FxAmbientEffect& first = *logic->AmbientEffects().front();
    const char* names[] = {"", "Water", "Fire", "Poison"};
    char line[128];
    // Formatted with two decimals like the log line, so the text can be compared exactly; a water
    // effect's height appears as 1.00.
    std::snprintf(line, sizeof(line), "%s FX    %.2f  %.2f  %.2f\n", names[first.m_Shot.m_iId],
                  static_cast<double>(first.m_Shot.m_vPosition.x),
                  static_cast<double>(first.m_Shot.m_vPosition.y),
                  static_cast<double>(first.m_Shot.m_vPosition.z));
    EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST_F(AmbientEffectsTest, FinishedEffectsLeaveTheList) {
    crtSrand(5);
    while (logic->AmbientEffects().empty()) {
        logic->StepAmbientEffects(0.0f);
    }
    FxEmitter* emitter = logic->AmbientEffects().front()->m_Shot.m_pEmitter;
    ASSERT_NE(emitter, nullptr);
    EXPECT_TRUE(emitter->m_bRegistered);
    // Off the map no new effect starts; the running ones end after their 5 seconds.
    logic->Player()->m_vPos = D3DXVECTOR3(-5000.0f, 0.0f, -5000.0f);
    // 4.9 seconds leave 0.1 of the five. The next step brings the total to 5.1, which finishes the
    // effects and frees their emitters but keeps them listed; the third step takes them out.
    logic->StepAmbientEffects(4.9f);
    EXPECT_FALSE(logic->AmbientEffects().empty());
    for (const auto& effect : logic->AmbientEffects()) {
        EXPECT_EQ(effect->m_bFinished, 0);
    }
    logic->StepAmbientEffects(0.2f);
    for (const auto& effect : logic->AmbientEffects()) {
        EXPECT_EQ(effect->m_bFinished, 1);
        EXPECT_EQ(effect->m_Shot.m_pEmitter, nullptr) << "a finished effect lets its emitter go";
    }
    logic->StepAmbientEffects(0.1f);
    EXPECT_TRUE(logic->AmbientEffects().empty());
}

TEST_F(AmbientEffectsTest, NothingStartsWhileTheLogInScreensAreUp) {
    crtSrand(9);
    g_iUIState = 1;
    for (int frame = 0; frame < 300; ++frame) {
        // Goes through the whole Step, 300 times 0.033 or about 9.9 seconds, rather than calling
        // the ambient part directly.
        logic->Step(0.033f, 0, 0, 0, 0, 0, 0);
    }
    EXPECT_TRUE(logic->AmbientEffects().empty());
    EXPECT_EQ(DebugLog().find(" FX    "), std::string::npos);
    g_iUIState = 0;
    // The same player position now yields an effect, which shows that the UI state, not the place,
    // kept the list empty before.
    for (int frame = 0; frame < 300 && logic->AmbientEffects().empty(); ++frame) {
        logic->Step(0.033f, 0, 0, 0, 0, 0, 0);
    }
    EXPECT_FALSE(logic->AmbientEffects().empty());
}

TEST_F(AmbientEffectsTest, AtMostSixteenRunTheOldestStopFirst) {
    crtSrand(21);
    // The longest list seen, stopped effects included, so it may exceed the limit that Running
    // must keep to.
    size_t most = 0;
    for (int frame = 0; frame < 2000 && most < 24; ++frame) {
        logic->StepAmbientEffects(0.0f);
        most = std::max(most, logic->AmbientEffects().size());
        ASSERT_LE(Running(), PlayerLogic::kMaxAmbientEffects);
        // The stopped effects are the oldest ones.
        bool runningSeen = false;
        for (const auto& effect : logic->AmbientEffects()) {
            const bool running = effect->m_bStop == 0;
            EXPECT_FALSE(runningSeen && !running) << "a newer effect stopped before an older one";
            runningSeen = runningSeen || running;
            if (!running) {
                EXPECT_EQ(effect->m_bFinished, 1) << "a stopped effect ends at its update";
                EXPECT_EQ(effect->m_Shot.m_pEmitter, nullptr);
            }
        }
    }
    // With at most sixteen running, a list of 17 must contain one that was stopped to make room.
    ASSERT_GE(most, 17u) << "the limit was never reached";
    EXPECT_EQ(Running(), PlayerLogic::kMaxAmbientEffects);
}

TEST_F(AmbientEffectsTest, ThePresetsAreTheGameModelsAndTheSharedShotIsLoaded) {
    ASSERT_NE(logic->Presets(), nullptr);
    EXPECT_EQ(logic->Presets()->PresetCount(), 3);
    FxShot* shared = logic->Presets()->Find(PlayerLogic::kSharedShotPreset);
    EXPECT_EQ(shared->m_iId, PlayerLogic::kSharedShotPreset);
    EXPECT_NE(shared->m_pEmitter, nullptr);
    ASSERT_NE(logic->m_pEffectPresets, nullptr);
    // Started through m_pEffectPresets but counted through Presets(), so the count of 1 shows that
    // both lead to the same presets.
    logic->m_pEffectPresets->StartOnModel(1, 0, 0, 2.0f);
    EXPECT_EQ(logic->Presets()->StartedCount(), 1);
    // The step runs the started shots too: the 2 seconds end it.
    logic->StepAmbientEffects(2.1f);
    EXPECT_EQ(logic->Presets()->StartedCount(), 0);
}

TEST(TriangleTest, PushesThePointOutOfTheEdgesItsBodyReachesOver) {
    const D3DXVECTOR3 triangle[3] = {{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f}};
    // Its legs are only 0.01 long, so a point inside is closer than 0.05 to all three edges at
    // once.
    const D3DXVECTOR3 tiny[3] = {{0.0f, 0.0f, 0.0f}, {0.01f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.01f}};
    struct Case {
        const char* name;
        const D3DXVECTOR3* corners;
        D3DXVECTOR3 point;
        D3DXVECTOR3 motion;
        float radius;
        bool moved;
        int penetrating;
        D3DXVECTOR3 result;
    };
    // The expected points follow two scales of 0.05. Motion is multiplied by it: from (3, 0, 3)
    // with motion (1, 0, 2) to (3.05, 0, 3.1). The distance kept from an edge is 0.05 times the
    // radius: z goes from 0.02 to 0.05 for radius 1 and to 0.2 for radius 4. In the corner, edge 0
    // pushes z and edge 2 pushes x, giving 0.05 for both.
    const Case cases[] = {
        {"clear of every edge: only the motion",
         triangle,
         {3, 0, 3},
         {1, 0, 2},
         1.0f,
         true,
         0,
         {3.05f, 0, 3.1f}},
        {"near edge 0: out along +z", triangle, {5, 0, 0.02f}, {1, 0, 0}, 1.0f, true, 1, {5.05f, 0, 0.05f}},
        {"in the corner of edges 0 and 2",
         triangle,
         {0.02f, 0, 0.02f},
         {0, 0, 0},
         1.0f,
         true,
         2,
         {0.05f, 0, 0.05f}},
        {"a larger body reaches further", triangle, {5, 0, 0.02f}, {0, 0, 0}, 4.0f, true, 1, {5, 0, 0.2f}},
        {"over all three edges: no push", tiny, {0.002f, 0, 0.002f}, {1, 0, 0}, 1.0f, false, 3, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TrianglePush push = pushOutOfTriangle(c.corners, c.point, c.motion, c.radius);
        EXPECT_EQ(push.moved, c.moved);
        EXPECT_EQ(push.penetrating, c.penetrating);
        // Without a move the point isn't compared, so the last row's result plays no part.
        if (c.moved) {
            EXPECT_NEAR(push.point.x, c.result.x, 1e-4f);
            EXPECT_NEAR(push.point.y, c.result.y, 1e-4f);
            EXPECT_NEAR(push.point.z, c.result.z, 1e-4f);
        }
    }
}

TEST_F(AmbientEffectsTest, TheTriangleTestKeepsItsPush) {
    const D3DXVECTOR3 triangle[3] = {{0.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f}};
    // No radius is passed, and the expected z of 0.05 matches the table's rows for radius 1. The
    // result is read back afterwards through LastTrianglePush.
    logic->TestTriangle(triangle, D3DXVECTOR3(5.0f, 0.0f, 0.02f), D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(logic->LastTrianglePush().moved);
    EXPECT_NEAR(logic->LastTrianglePush().point.z, 0.05f, 1e-4f);
    EXPECT_TRUE(logic->AmbientEffects().empty()) << "no test object, no effect";
}
