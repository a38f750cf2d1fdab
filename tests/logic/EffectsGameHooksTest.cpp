// The client's hooks of the effects: the directory table's paths by key and the world logic's
// projectiles by id.

#include "client/EffectsGameHooks.h"
#include "LogicFiles.h"
#include "fx/FxGameHooks.h"
#include "logic/Model.h"
#include "logic/Shoot.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoGameData.h"
#include "tools/logicprobe/OfflineWorld.h"

#include <gtest/gtest.h>

// Hooks live in one process-wide table, so the test ends by storing an empty set and the next test
// does not inherit these.
TEST(EffectsGameHooksTest, DataDirectoriesComeFromTheDirectoryTable) {
    ScratchGameDir dir("fx_hooks");
    char out[256] = "untouched";
    // No directory table is open yet, so the lookup has to answer false.
    EXPECT_FALSE(effectsDataDirectory("FXDirectory", out, sizeof(out)));
    // FXDirectory is given relative to MainDirectory, hence the expected path: the game directory,
    // then data\, then fx\.
    dir.writeText("logicinfo2.txt", "MainDirectory data\\\nFXDirectory fx\\\nend\n");
    dir.openTables();
    wireEffectsGameHooks();
    const auto hook = fxGameHooks().dataDirectory;
    ASSERT_EQ(hook, &effectsDataDirectory);
    ASSERT_TRUE(hook("FXDirectory", out, sizeof(out)));
    EXPECT_EQ(std::string(out), dir.gameDir() + "data\\fx\\");
    EXPECT_FALSE(hook("NoSuchDirectory", out, sizeof(out)));
    // A path that does not fit the caller's buffer is not cut.
    char small[8] = "small";
    EXPECT_FALSE(hook("FXDirectory", small, sizeof(small)));
    EXPECT_STREQ(small, "small");
    setFxGameHooks(FxGameHooks{});
}

namespace {

FxProjectileView g_StandIn;

const FxProjectileView* standIn(int32_t id) {
    return id == 7 ? &g_StandIn : nullptr;
}

} // namespace

TEST(EffectsGameHooksTest, ProjectilesComeFromTheWorldLogicsShotMap) {
    setFxGameHooks(FxGameHooks{});
    FxGameHooks earlier;
    earlier.projectileById = standIn;
    // Wiring keeps the hook it replaces as its fallback, so this one has to be installed before
    // the call below.
    setFxGameHooks(earlier);
    wireEffectsGameHooks();
    const auto hook = fxGameHooks().projectileById;
    ASSERT_EQ(hook, &gameProjectileById);
    // No world logic: the hook asks what it replaced.
    EXPECT_EQ(hook(7), &g_StandIn);
    EXPECT_EQ(hook(8), nullptr);

    ScratchGameDir dir("fx_shots");
    dir.writeGameData(demoLogicInfo(), demoProfilesArchive());
    {
        OfflineWorld world(demo::kRaceHirudon, D3DXVECTOR3(100.0f, 0.0f, 100.0f));
        // The test never clears g_pPlayer itself; the check after the block expects the end of the
        // world to have done it.
        g_pPlayer = world.Local();
        world.m_dGameTime = 5.0;
        auto* shot = new Shoot(world.Local(), 10.0f, 1.0f, 2.0, 0.5);
        world.AddShoot(shot);
        const FxProjectileView* view = hook(shot->m_iId);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->id, shot->m_iId);
        EXPECT_EQ(view->owner, static_cast<const FxModelView*>(world.Local()));
        EXPECT_EQ(view->started, 0) << "still in the hand";
        world.Advance(0.6f);
        view = hook(shot->m_iId);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->started, 1);
        EXPECT_EQ(view->position, shot->m_vPos);
        // The path starts at the thrower's position (100, 0, 100) raised by 1.2 and ends where the
        // shot is now.
        EXPECT_EQ(view->pathPoints[0], D3DXVECTOR3(100.0f, 1.2f, 100.0f));
        EXPECT_EQ(view->pathPoints[1], shot->m_vPos);
        EXPECT_NE(shot->m_vPos, shot->m_vStartPos);
        EXPECT_EQ(hook(shot->m_iId + 1), nullptr);
        EXPECT_EQ(hook(0), nullptr);
        // standIn would answer id 7, so null shows that the fallback is no longer asked.
        EXPECT_EQ(hook(7), nullptr) << "the world logic's map answers now";
    }
    EXPECT_EQ(g_pPlayer, nullptr);
    // The fallback is kept apart from the hook table, so resetting the table alone would leave
    // standIn behind.
    setProjectileFallback(nullptr);
    setFxGameHooks(FxGameHooks{});
}
