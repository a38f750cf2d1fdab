// The client's wiring of the terrain movement: the game model's creatures move through the MotionGrid
// adapter over the game map's grid, projectiles sweep through it, the game model's setDangerousFaceFX
// service reaches the terrain's, and hazard texts take the chat output (the debug output while there is
// no chat window).

#include "client/LogicWiring.h"
#include "client/MapMotionGrid.h"
#include "logic/LogicServices.h"
#include "logic/Shoot.h"
#include "tests/logic/LogicFakes.h"
#include "tests/logic/LogicFiles.h"
#include "tests/world/GameMapTestDevice.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoGameData.h"
#include "tools/logicprobe/OfflineWorld.h"
#include "world/DangerousGround.h"

#include <algorithm>
#include <memory>

using testing::HasSubstr;

namespace {

// Joins the segment grid of GameMapTest to an offline logic world, so that each test can move real
// creatures and shots over generated faces. The logic tables, the hazard sink and the world's box
// pointer outlive a single call, so whatever a test hooks up has to be unhooked before the next
// one runs.
class MovementWiringTest : public GameMapTest {
protected:
    void SetUp() override {
        GameMapTest::SetUp();
        dir.writeGameData(demoLogicInfo(), demoProfilesArchive());
        world = std::make_unique<OfflineWorld>(demo::kRaceHirudon, D3DXVECTOR3(8.0f, 0.0f, 10.0f));
    }
    void TearDown() override {
        // The creatures give their companions back through the table that made them.
        setLogicServices(services.Table());
        // The world goes while the fake table is in force; only then is the table emptied. The
        // hazard sink is cleared as well, or the next test would inherit what wireLogicServices
        // set up.
        world.reset();
        setLogicServices(LogicServices{});
        setHazardTextSink(nullptr);
        GameMapTest::TearDown();
    }

    // A floor at 0 with a stair of 0.3 at x = 10 and a wall at x = 15, hot or not.
    void BuildYard(uint32_t floorFlags = EMF_FACE_SOLID) {
        // The lower floor spans x 1 to 10 and the upper one x 10 to 24, with the riser closing the
        // 0.3 gap between them. A failed open returns from this helper alone, and the calling test
        // carries on.
        EMFSegmentBuilder builder(0, 2);
        builder.Floor(1, 1, 10, 24, 0.0f, floorFlags);
        builder.WallX(10, 1, 24, 0.0f, 0.3f, false);
        builder.Floor(10, 1, 24, 24, 0.3f, floorFlags);
        builder.WallX(15, 1, 24, 0.0f, 3.0f, false);
        ASSERT_EQ(OpenFiles(builtMapFiles(2, 1, {builder})), EMF_OK) << m_Log;
        LoadAll();
    }

    ScratchGameDir dir{"movement"};
    FakeServices services;
    std::unique_ptr<OfflineWorld> world;
};

TEST_F(MovementWiringTest, ACreatureClimbsTheStairAndStopsAtTheWall) {
    BuildYard();
    MapMotionGrid grid(Grid());
    world->m_pMapBoxes = &grid;
    ProbeCreature* wolf = world->AddCreature(100, demo::kCreatureWolf, D3DXVECTOR3(8.0f, 0.0f, 10.0f));
    wolf->m_vRadius = D3DXVECTOR3(0.5f, 0.5f, 0.5f);
    wolf->m_vVelocity = D3DXVECTOR3(4.0f, 0.0f, 0.0f);
    float lowest = 0.0f;
    // About 60 steps of 0.05 seconds: at 4 units a second the wolf would get from x = 8 to about
    // 20 if nothing stood in its way, so the wall at 15 has to be what ends the walk.
    for (double now = 1.0; now < 4.0; now += 0.05) {
        world->m_dGameTime = now;
        wolf->m_fStepTimer = 0.0f;
        Logged([&] {
            wolf->UpdateMotion(0.05f);
            return 0;
        });
        // Starts from 0, so it records only dips below the lower floor, even one that a later step
        // corrects.
        lowest = std::min(lowest, wolf->m_vPos.y);
    }
    EXPECT_NEAR(wolf->m_vPos.y, 0.3f, 1e-2f) << "on the stair";
    EXPECT_GT(lowest, -0.01f) << "never under the floor";
    // The wall at 15 less the radius of 0.5 gives 14.5; the lower bound of 14.4 shows that the
    // wolf really reached the wall and was not held at the stair.
    EXPECT_GT(wolf->m_vPos.x, 14.4f);
    EXPECT_LT(wolf->m_vPos.x, 14.5f) << "the wall stops its circle";
    EXPECT_NEAR(wolf->m_vPos.z, 10.0f, 1e-3f);
    EXPECT_TRUE(wolf->m_bOnGround);
    // The adapter is a local of this test while the world lives on until TearDown, so the pointer
    // must not outlast it.
    world->m_pMapBoxes = nullptr;
}

TEST_F(MovementWiringTest, AShotSweepsThroughTheGrid) {
    BuildYard();
    MapMotionGrid grid(Grid());
    Shoot shot;
    shot.m_vPos = D3DXVECTOR3(5.0f, 5.0f, 10.0f);
    shot.m_vVelocity = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    shot.m_fGravityFactor = 0.5f; // falls at 3 units per second squared
    shot.m_dLifeTime = 10.0;
    grid.SweepMove(shot);
    // The sweep cuts the lifetime of 10 down to the time of contact. A fall of 5 units at 1.5 t
    // squared takes about 1.83 seconds, in which the shot drifts from x = 5 to about 6.8, well
    // short of the stair at 10.
    EXPECT_NEAR(shot.m_dLifeTime, std::sqrt(5.0 / 1.5), 1e-3);
    EXPECT_NEAR(shot.m_vContactPoint.y, 0.0f, 1e-3f);
    EXPECT_NEAR(shot.m_vContactNormal.y, 1.0f, 1e-5f);
    EXPECT_NE(shot.m_pContactSurface, nullptr);

    Shoot away;
    away.m_vPos = D3DXVECTOR3(5.0f, 5.0f, 10.0f);
    away.m_vVelocity = D3DXVECTOR3(-20.0f, 0.0f, 0.0f);
    away.m_dLifeTime = 10.0;
    grid.SweepMove(away);
    // At 20 units a second the shot passes the yard's edge at x = 1 after 0.2 seconds, and no wall
    // stands on that side. A lifetime of zero without a surface tells leaving the grid apart from
    // a hit, which keeps its time and its face.
    EXPECT_EQ(away.m_dLifeTime, 0.0) << "left the grid";
    EXPECT_EQ(away.m_pContactSurface, nullptr);
}

TEST_F(MovementWiringTest, DeathOnHotGroundStartsTheFireEffectsThroughTheServices) {
    BuildYard(EMF_FACE_SOLID | 0x10000000u);
    wireLogicServices();
    ProbeCreature* local = world->Local();
    local->m_pFxList->Append(new FakeCreatureEffect(services.events, "flames", CreatureEffect::kFire));
    local->m_pFxList->Append(new FakeCreatureEffect(services.events, "trail", CreatureEffect::kTrail));
    EMFVec3 out{};
    const float dims[2] = {0.5f, 0.5f};
    // The small step points 0.02 down from a floor at 0, so the creature presses on the hot face
    // and keeps it as its ground face, which the assertion below requires before the death is
    // staged.
    Logged([&] { return Grid().MoveObject(*local, {5, 0, 5}, {0.05f, -0.02f, 0}, out, dims); });
    ASSERT_NE(local->m_pGroundFace.Get(), nullptr);
    // Drops whatever the move itself reported, so the list compared below holds only what the
    // service call starts: the fire effect, and not the trail.
    services.events.clear();
    local->m_Health.fCurrent = -5.0f;
    Logged([&] {
        logicServices().setDangerousFaceFX(local);
        return 0;
    });
    EXPECT_EQ(services.events, (EventList{"start flames 10000"}));
    EXPECT_EQ(m_Log, "Set FX \n");
}

TEST_F(MovementWiringTest, HazardTextsGoToTheDebugOutputWithoutAChatWindow) {
    BuildYard(EMF_FACE_SOLID | 0x01000000u);
    wireLogicServices();
    ProbeCreature* local = world->Local();
    EMFVec3 out{};
    const float dims[2] = {0.5f, 0.5f};
    // The same short downward step as in the test above, here on a living creature: the move alone
    // must both write the text and take health.
    Logged([&] { return Grid().MoveObject(*local, {5, 0, 5}, {0.05f, -0.02f, 0}, out, dims); });
    EXPECT_THAT(m_Log, HasSubstr("Dangerous Face\nchat [13 0] Your mouth has dried up."));
    EXPECT_LT(local->m_Health.fCurrent, local->m_Health.Maximum());
}

} // namespace
