// The creature core: construction and destruction in order, the sound owner, the motion update, the
// animation start, the target direction and the two small position operations.

#include "logic/Model.h"
#include "engine/LittleEndian.h"
#include "logic/EffectEntry.h"
#include "logic/ItemHolder.h"
#include "logic/OptimizationPoints.h"
#include "logic/SnapshotWindow.h"
#include "logic/ThingPresetCache.h"
#include "sound/DirectSound3DManager.h"
#include "sound/SoundItemOwner.h"
#include "tests/logic/LogicFakes.h"
#include "tests/logic/LogicFiles.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoGameData.h"
#include "tools/logicprobe/OfflineWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

const D3DXVECTOR3 kHere{200.0f, 0.0f, 210.0f};

// A grid that lets every step through and adds a fixed vertical result.
class VerticalGrid : public MotionGrid {
public:
    explicit VerticalGrid(float y) : m_fY(y) {}
    // Reports the displacement reached: x and z as asked, y replaced by the fixed amount whatever
    // the creature wanted. A test can so choose the vertical motion of each sub-step.
    int MoveObject(Model&, const D3DXVECTOR3&, const D3DXVECTOR3& delta, D3DXVECTOR3& out,
                   const float*) override {
        out = D3DXVECTOR3(delta.x, m_fY, delta.z);
        return 0;
    }
    void SweepMove(Shoot&) override {}

private:
    float m_fY;
};

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.writeGameData(demoLogicInfo(), demoProfilesArchive());
        world = std::make_unique<OfflineWorld>(demo::kRaceHirudon, kHere);
        wolf = world->AddCreature(100, demo::kCreatureWolf, kHere);
        services.events.clear();
    }
    // Runs the motion update at a game time.
    void UpdateAt(Model& model, double now, float elapsed) {
        // The clock and the elapsed time are separate inputs: the clock decides when a series of
        // sub-steps starts, the elapsed time drives turning, regeneration and animation. Tests may
        // thus jump the clock by 10 s and still pass a step of 0.05 s.
        world->m_dGameTime = now;
        model.UpdateMotion(elapsed);
    }

    ScratchGameDir dir{"model"};
    FakeServices services;
    std::unique_ptr<OfflineWorld> world;
    ProbeCreature* wolf = nullptr;
};

TEST_F(ModelTest, ConstructsInOrderWithItsValues) {
    // The introductions are made before the type is set.
    // Type 40 has no race in the demo.
    auto model = std::make_unique<ProbeCreature>(world.get(), 40, 5, kHere);
    const EventList expected = {"create introductions 0", "create enemies 40", "init shadow"};
    EXPECT_EQ(services.events, expected);
    EXPECT_NE(model->m_pIntroductions, nullptr);
    EXPECT_NE(model->m_pEnemies, nullptr);
    ASSERT_NE(model->m_pSnapshots, nullptr);
    EXPECT_EQ(model->m_pSnapshots->Owner(), model.get());
    OptimizationPoint* point = g_pOptimizationPoints->Find("Model::Model");
    ASSERT_STREQ(point->szName, "Model::Model");
    EXPECT_EQ(point->iBeginCount, point->iEndCount);
    EXPECT_EQ(model->m_pOwner, world.get());
    EXPECT_EQ(model->m_pRace, nullptr);
    EXPECT_EQ(model->m_uClassBit, 0);
    // The level and the attributes start at 9 and the construction's level rule raises each by one;
    // the derived stats follow (the type has no race: coefficients 1), the pools are full.
    EXPECT_EQ(model->m_Level.fBase, 10.0f);
    EXPECT_EQ(model->m_aAttributes[6].fBase, 10.0f);
    EXPECT_EQ(model->m_aAttributes[6].fTotal, 10.0f);
    EXPECT_EQ(model->m_aiLevelRecord[1], 1000);
    EXPECT_EQ(model->m_aAttributeExperience[0].iLeft, 1000);
    EXPECT_FLOAT_EQ(model->m_Load.fBase, std::pow(25.0f, 0.65f) * 4.0f + 1.0f);
    EXPECT_GT(model->m_Health.Maximum(), 0.0f);
    EXPECT_EQ(model->m_Health.fCurrent, model->m_Health.Maximum());
    EXPECT_EQ(model->m_MentalFatigue.fCurrent, model->m_MentalFatigue.Maximum());
    EXPECT_EQ(model->m_fNeighbourRadiusSq, 10000.0f);
    EXPECT_EQ(model->m_fBodyRadius, 1.1f);
    EXPECT_EQ(model->m_fCloseRange, 3.0f);
    EXPECT_EQ(model->m_vRadius, D3DXVECTOR3(0.8f, 1.0f, 0.8f));
    EXPECT_EQ(model->m_fStepTimer, 1.0f);
    EXPECT_EQ(model->m_iPartState, -1);
    EXPECT_EQ(model->m_iPrevAnim, 1);
    EXPECT_EQ(model->m_iNextAnim, 1);
    EXPECT_EQ(model->m_bActive, 1);
    EXPECT_EQ(model->m_bCanRun, 1);
    EXPECT_EQ(model->m_aiCash[0], 0);
    EXPECT_EQ(model->m_aiCash[2], 0);
    EXPECT_EQ(model->m_BodyParts.aParts[0].iPartSlot, 16);
    EXPECT_EQ(model->m_BodyParts.aParts[21].iPartSlot, 11);
    EXPECT_EQ(model->m_BodyParts.aParts[5].fCondition, 1.0f);
    ASSERT_NE(model->m_TimedEffects.Sentinel(), nullptr);
    EXPECT_EQ(model->m_TimedEffects.Sentinel()->m_iKey, 0);
    ASSERT_NE(model->m_Effects.Sentinel(), nullptr);
    EXPECT_EQ(model->m_Effects.Sentinel()->m_bActive, 1);
    ASSERT_NE(model->m_pFxList, nullptr);
    EXPECT_EQ(model->m_pFxList->Count(), 0);
    EXPECT_EQ(model->m_amHeldWorld[2]._11, 1.0f);
    EXPECT_EQ(model->m_amHeldWorld[2]._12, 0.0f);
}

TEST_F(ModelTest, ClassBitKeepsEightBits) {
    // The results match 1 << type with the shift count taken modulo 32 and the result cut to a
    // byte. Type 7 gives 128; 8 gives 256, which is cut to 0; 33 shifts by 1 and gives 2; -1
    // shifts by 31 and leaves nothing.
    const struct {
        int32_t type;
        uint8_t bit;
    } cases[] = {{0, 1}, {7, 128}, {8, 0}, {16, 0}, {33, 2}, {-1, 0}};
    for (const auto& c : cases) {
        ProbeCreature model(world.get(), c.type, 9, kHere);
        EXPECT_EQ(model.m_uClassBit, c.bit) << c.type;
    }
}

TEST_F(ModelTest, DestroysInOrder) {
    FakeCreatureMesh mesh(services.events, "body");
    // A race type is used because it detaches its mesh on destruction; a creature type doesn't, as
    // the next test checks.
    auto model = std::make_unique<ProbeCreature>(world.get(), demo::kRaceHumanM, 6, kHere);
    model->m_pMesh = &mesh;
    model->m_pFxList->Append(new FakeCreatureEffect(services.events, "bone effect 1"));
    model->m_pFxList->Append(new FakeCreatureEffect(services.events, "bone effect 2"));
    model->m_pCfxManager = new FakeCompoundEffects(services.events, "compound effects");
    ASSERT_NE(model->m_pHolder, nullptr);
    model->m_TimedEffects.Insert(new TimedEffect{4, 9.0f, {}, {}, 1.0f});
    model->m_Worn.Insert(new Thing(*world->m_pThingPresetCache->Get(demo::kPresetSword), 44));
    services.events.clear();
    model.reset();
    // The bone effects go last first, after the mesh is detached; the enemies go before the
    // introductions, the reverse of their creation.
    const EventList expected = {"release shadow",       "null mesh body",          "delete bone effect 2",
                                "delete bone effect 1", "delete compound effects", "delete enemies",
                                "delete introductions"};
    EXPECT_EQ(services.events, expected);
}

TEST_F(ModelTest, CreatureTypesKeepTheirSharedMesh) {
    FakeCreatureMesh mesh(services.events, "wolf body");
    auto model = std::make_unique<ProbeCreature>(world.get(), demo::kCreatureWolf, 7, kHere);
    model->m_pMesh = &mesh;
    services.events.clear();
    model.reset();
    for (const std::string& event : services.events) {
        EXPECT_NE(event, "null mesh wolf body");
    }
}

TEST_F(ModelTest, RegistersAndReleasesItsSoundOwner) {
    // The manager has to be running before the creature is built: the owner is made in the
    // constructor, and the next test shows that none is made without it.
    ASSERT_TRUE(g_SoundManager.init(nullptr, DSSCL_PRIORITY, 2, 22050, 16));
    const uint32_t owners = g_SoundOwners.Count();
    auto model = std::make_unique<ProbeCreature>(world.get(), demo::kCreatureWolf, 8, kHere);
    ASSERT_NE(model->m_pSoundOwner, nullptr);
    EXPECT_EQ(g_SoundOwners.Count(), owners + 1);
    EXPECT_GE(g_SoundOwners.Find(model->m_pSoundOwner), 0);
    model.reset();
    EXPECT_EQ(g_SoundOwners.Count(), owners);
    g_SoundManager.destroy();
}

TEST_F(ModelTest, WithoutSoundTheCreatureHasNoOwner) {
    ProbeCreature model(world.get(), demo::kCreatureWolf, 8, kHere);
    EXPECT_EQ(model.m_pSoundOwner, nullptr);
}

TEST_F(ModelTest, HeadingIsResetAndWrapped) {
    // The heading grows by turn rate x elapsed x pi. From 3.1, a rate of 1 over 0.05 s adds 0.157;
    // 3.257 lies past pi, so 2 pi is taken off and -3.026 remains. A heading beyond two pi either
    // way isn't wrapped but set to 0.
    const struct {
        const char* name;
        float heading;
        float turnRate;
        float expected;
    } cases[] = {
        {"outside two pi", 7.0f, 0.0f, 0.0f},
        {"below minus two pi", -6.5f, 0.0f, 0.0f},
        {"crossing pi", 3.1f, 1.0f,
         3.1f + 0.05f * std::numbers::pi_v<float> - 2.0f * std::numbers::pi_v<float>},
        {"crossing minus pi", -3.1f, -1.0f,
         -3.1f - 0.05f * std::numbers::pi_v<float> + 2.0f * std::numbers::pi_v<float>},
        {"inside", 1.0f, 0.5f, 1.0f + 0.025f * std::numbers::pi_v<float>},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wolf->m_fHeading = c.heading;
        wolf->m_fTurnRate = c.turnRate;
        UpdateAt(*wolf, 1.0, 0.05f);
        EXPECT_NEAR(wolf->m_fHeading, c.expected, 1e-5f);
        EXPECT_FLOAT_EQ(wolf->m_fSin, std::sin(wolf->m_fHeading));
        EXPECT_FLOAT_EQ(wolf->m_fCos, std::cos(wolf->m_fHeading));
    }
}

TEST_F(ModelTest, NearRangeFollowsTheNeighbourCount) {
    // At 29 and 30 neighbours the squared radius shrinks by 2 percent, 5000 to 4900; at 20 and 0
    // it grows by 5 percent, 9000 to 9450; the counts tested between change nothing. A radius
    // already at 10000 doesn't grow, but 9600 may pass that limit and become 10080.
    const struct {
        int count;
        float radius;
        float expected;
    } cases[] = {{30, 10000.0f, 9800.0f}, {29, 5000.0f, 4900.0f}, {28, 5000.0f, 5000.0f},
                 {23, 5000.0f, 5000.0f},  {20, 9000.0f, 9450.0f}, {20, 10000.0f, 10000.0f},
                 {0, 9600.0f, 10080.0f}};
    for (const auto& c : cases) {
        wolf->m_iNearCount = c.count;
        wolf->m_fNeighbourRadiusSq = c.radius;
        UpdateAt(*wolf, 1.0, 0.05f);
        EXPECT_FLOAT_EQ(wolf->m_fNeighbourRadiusSq, c.expected) << c.count;
        EXPECT_EQ(wolf->m_iNearCount, 0);
    }
}

TEST_F(ModelTest, SeriesLengthFollowsTheStepTimer) {
    // A sub-step lasts 0.05 s and the timer is divided by it, rounding up: 0.12 gives 2.4, so 3. A
    // timer of 0 means a series of 5, a negative one gives none, and 19 is the ceiling: 1.0 would
    // need 20.
    const struct {
        float timer;
        int subSteps;
    } cases[] = {{0.0f, 5}, {0.1f, 2}, {0.12f, 3}, {1.0f, 19}, {5.0f, 19}, {-0.5f, 0}};
    double now = 1.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timer);
        wolf->m_fStepTimer = c.timer;
        world->Ground().ResetCounts();
        UpdateAt(*wolf, now, 0.05f);
        EXPECT_EQ(world->Ground().Moves(), c.subSteps);
        EXPECT_EQ(wolf->m_iRingIndex, c.subSteps);
        EXPECT_EQ(wolf->m_fStepTimer, c.timer);
        EXPECT_EQ(wolf->m_dStepStart, now);
        EXPECT_NEAR(wolf->m_dSimTime, now + 0.05 * c.subSteps, 1e-9);
        now += 10.0;
    }
}

TEST_F(ModelTest, NoNewSeriesBeforeTheLastOneEnds) {
    // Five sub-steps from 1.0 reach 1.25. The update at 1.2 therefore computes nothing new, and
    // the one at 1.26 starts the next series.
    wolf->m_fStepTimer = 0.0f;
    UpdateAt(*wolf, 1.0, 0.05f);
    world->Ground().ResetCounts();
    UpdateAt(*wolf, 1.2, 0.05f);
    EXPECT_EQ(world->Ground().Moves(), 0);
    UpdateAt(*wolf, 1.26, 0.05f);
    EXPECT_EQ(world->Ground().Moves(), 5);
}

TEST_F(ModelTest, VerticalVelocityIsClampedAndFallTimeGrows) {
    // Velocity is the achieved y divided by 0.05, less 0.3, then held within 12 either way: -0.2
    // gives -4 - 0.3 = -4.3, and 5 gives 99.7, cut to 12. Fall time gathers 5 x 0.05 = 0.25 s at
    // -4.3 but none at -3.9.
    const struct {
        float achievedY;
        float velocity;
        float fallTime;
    } cases[] = {{5.0f, 12.0f, 0.0f},
                 {-5.0f, -12.0f, 0.25f},
                 {-0.2f, -4.3f, 0.25f},
                 {-0.18f, -3.9f, 0.0f},
                 {0.0f, -0.3f, 0.0f}};
    double now = 1.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.achievedY);
        VerticalGrid grid(c.achievedY);
        world->m_pMapBoxes = &grid;
        wolf->m_fFallTime = 0.0f;
        wolf->m_fStepTimer = 0.0f;
        UpdateAt(*wolf, now, 0.05f);
        EXPECT_NEAR(wolf->m_vVelocity.y, c.velocity, 1e-5f);
        EXPECT_NEAR(wolf->m_fFallTime, c.fallTime, 1e-6f);
        // The grid is local to this pass of the loop, so the world gets its own ground back before
        // the grid is destroyed.
        world->m_pMapBoxes = &world->Ground();
        now += 10.0;
    }
}

TEST_F(ModelTest, StandingStillKeepsThePosition) {
    // Steps of 0.033 s fall between the ring's 0.05 s entries, so positions are interpolated; the
    // exact comparison catches a drift from that or from the downward pull on a standing creature.
    for (double now = 1.0; now < 3.0; now += 0.033) {
        UpdateAt(*wolf, now, 0.033f);
        EXPECT_EQ(wolf->m_vPos, kHere);
    }
    for (int i = 0; i <= wolf->m_iRingIndex; ++i) {
        EXPECT_EQ(wolf->m_avPosRing[i], kHere);
    }
}

TEST_F(ModelTest, DisplayedPositionInterpolatesTheRing) {
    // At 2 units per second a 0.05 s sub-step covers 0.1. The update at 1.0 computes the whole
    // series yet shows its start; the five sub-steps end 0.5 away.
    wolf->m_vVelocity = D3DXVECTOR3(2.0f, 0.0f, 0.0f);
    wolf->m_fStepTimer = 0.0f;
    UpdateAt(*wolf, 1.0, 0.05f);
    EXPECT_EQ(wolf->m_vPos, kHere);
    // 0.075 s into the series: one whole sub-step of 0.1 units and half of the next.
    UpdateAt(*wolf, 1.075, 0.025f);
    EXPECT_NEAR(wolf->m_fSubStep, 0.5f, 1e-4f);
    EXPECT_NEAR(wolf->m_vPos.x, kHere.x + 0.15f, 1e-4f);
    // The previous position is the one shown before this update, not the previous ring entry,
    // which lies 0.1 further on.
    EXPECT_EQ(wolf->m_vPrevPos, kHere);
    // Past the last computed entry the creature stays on it.
    UpdateAt(*wolf, 1.25, 0.05f);
    EXPECT_NEAR(wolf->m_vPos.x, kHere.x + 0.5f, 1e-4f);
}

TEST_F(ModelTest, LocalCreatureContinuesFromItsLastSeries) {
    ProbeCreature* local = world->Local();
    local->m_vVelocity = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    local->m_fStepTimer = 0.0f;
    UpdateAt(*local, 1.0, 0.05f);
    // Overwriting the shown position doesn't affect the local creature: its next series starts at
    // the end of the last one, 5 x 0.05 x 1 = 0.25 along z. The wolf below starts from its
    // position instead, so a position set from outside takes hold there.
    local->m_vPos = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    UpdateAt(*local, 2.0, 0.05f);
    EXPECT_NEAR(local->m_avPosRing[0].z, kHere.z + 0.25f, 1e-4f);
    wolf->m_vVelocity = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    wolf->m_fStepTimer = 0.0f;
    UpdateAt(*wolf, 1.0, 0.05f);
    wolf->m_vPos = D3DXVECTOR3(3.0f, 0.0f, 3.0f);
    UpdateAt(*wolf, 2.0, 0.05f);
    EXPECT_EQ(wolf->m_avPosRing[0], D3DXVECTOR3(3.0f, 0.0f, 3.0f));
}

TEST_F(ModelTest, InactiveCreatureMovesOneSubStepWithItsPosedExtents) {
    FakeCreatureMesh mesh(services.events, "wolf body");
    // The extents give the sweep its size: half of the z extent is (1.0 + 1.2) / 2 = 1.1, where x
    // would give 0.4, and half the height is 0.8. Without a mesh the creature's own radius of 0.8
    // and 1.0 is used.
    mesh.boundsMin = D3DXVECTOR3(-0.4f, 0.0f, -1.2f);
    mesh.boundsMax = D3DXVECTOR3(0.4f, 1.6f, 1.0f);
    wolf->m_bActive = 0;
    const LentMesh lent(*wolf, mesh);
    UpdateAt(*wolf, 1.0, 0.05f);
    EXPECT_EQ(world->Ground().Moves(), 1);
    EXPECT_EQ(wolf->m_iRingIndex, 1);
    EXPECT_FLOAT_EQ(world->Ground().LastRadius(), 1.1f);
    EXPECT_FLOAT_EQ(world->Ground().LastStepHeight(), 0.8f);
    wolf->m_pMesh = nullptr;
    UpdateAt(*wolf, 2.0, 0.05f);
    EXPECT_FLOAT_EQ(world->Ground().LastRadius(), 0.8f);
    EXPECT_FLOAT_EQ(world->Ground().LastStepHeight(), 1.0f);
}

TEST_F(ModelTest, RunningNeedsPhysicalFatigue) {
    // Two limits keep running from flickering: below 3 it is taken away, above 20 it is given
    // back, and from 3 to 20 the earlier answer stands.
    const struct {
        float fatigue;
        int before;
        int after;
    } cases[] = {{2.9f, 1, 0}, {3.0f, 1, 1}, {3.0f, 0, 0}, {20.0f, 0, 0}, {20.5f, 0, 1}};
    for (const auto& c : cases) {
        wolf->m_PhysicalFatigue.maximum.fTotal = 100.0f;
        wolf->m_PhysicalFatigue.regeneration.fTotal = 0.0f;
        wolf->m_PhysicalFatigue.fCurrent = c.fatigue;
        wolf->m_bCanRun = c.before;
        UpdateAt(*wolf, 1.0, 0.05f);
        EXPECT_EQ(wolf->m_bCanRun, c.after) << c.fatigue;
    }
}

TEST_F(ModelTest, PoolsRegenerateByTheirRules) {
    for (StatPool* pool : {&wolf->m_Health, &wolf->m_PhysicalFatigue, &wolf->m_MentalFatigue}) {
        pool->maximum.fTotal = 100.0f;
        pool->regeneration.fTotal = 2.0f;
        pool->fCurrent = 10.0f;
    }
    wolf->m_iPhysicalRegenFactor = 3;
    UpdateAt(*wolf, 1.0, 0.5f);
    // Physical fatigue carries its own factor, halved: 0.5 s x 3 x 0.5 x 2 = 1.5, giving 11.5. The
    // other pools simply gain 0.5 x 2 = 1.
    EXPECT_FLOAT_EQ(wolf->m_PhysicalFatigue.fCurrent, 10.0f + 0.5f * 3 * 0.5f * 2.0f);
    EXPECT_FLOAT_EQ(wolf->m_MentalFatigue.fCurrent, 11.0f);
    EXPECT_FLOAT_EQ(wolf->m_Health.fCurrent, 11.0f);
    wolf->m_bRegenMental = 0;
    // A health of 0 doesn't regenerate, so the update can't bring a dead creature back.
    wolf->m_Health.fCurrent = 0.0f;
    UpdateAt(*wolf, 2.0, 0.5f);
    EXPECT_FLOAT_EQ(wolf->m_MentalFatigue.fCurrent, 11.0f);
    EXPECT_FLOAT_EQ(wolf->m_Health.fCurrent, 0.0f);
}

TEST_F(ModelTest, AnimationTimeAdvancesAndHoldsInClampMode) {
    FakeCreatureMesh mesh(services.events, "wolf body");
    mesh.lengths[demo::kAnimDie] = 500;
    const LentMesh lent(*wolf, mesh);
    wolf->m_iAnim = demo::kAnimDie;
    wolf->m_fAnimTime = 480.0f;
    UpdateAt(*wolf, 1.0, 0.05f);
    // 0.05 s is 50 ms: 480 + 50 = 530 runs past the length of 500 and is kept as it is. In mode 1
    // below, the time stops at 500.
    EXPECT_FLOAT_EQ(wolf->m_fAnimTime, 530.0f);
    EXPECT_EQ(mesh.frameStep, 50);
    wolf->m_iAnimMode = 1;
    wolf->m_fAnimTime = 480.0f;
    UpdateAt(*wolf, 2.0, 0.05f);
    EXPECT_FLOAT_EQ(wolf->m_fAnimTime, 500.0f);
    wolf->m_pMesh = nullptr;
    UpdateAt(*wolf, 3.0, 0.05f);
    EXPECT_FLOAT_EQ(wolf->m_fAnimTime, 0.0f);
}

TEST_F(ModelTest, TargetDirectionPointsAtTheTarget) {
    ProbeCreature* other =
        world->AddCreature(101, demo::kCreatureGreyWolf, kHere + D3DXVECTOR3(3.0f, 0.0f, 4.0f));
    services.creatures[101] = other;
    services.creatures[102] = world->Local(); // a sentinel-like answer: another id
    wolf->m_iTargetId = 101;
    UpdateAt(*wolf, 1.0, 0.05f);
    EXPECT_NEAR(wolf->m_vTargetDir.x, 0.6f, 1e-5f);
    EXPECT_NEAR(wolf->m_vTargetDir.z, 0.8f, 1e-5f);
    // With both creatures at one spot the offset has no length to divide by, so the last direction
    // is kept.
    other->m_vPos = wolf->m_vPos;
    other->m_avPosRing[0] = wolf->m_vPos;
    UpdateAt(*wolf, 1.0, 0.05f);
    EXPECT_NEAR(wolf->m_vTargetDir.x, 0.6f, 1e-5f);
    // The lookup answers with a creature whose id isn't 102, which counts as no target, and the
    // direction again stays.
    wolf->m_iTargetId = 102;
    UpdateAt(*wolf, 1.0, 0.05f);
    EXPECT_NEAR(wolf->m_vTargetDir.z, 0.8f, 1e-5f);
}

TEST_F(ModelTest, DueTimedEffectsAllExpire) {
    for (int key : {10, 11, 12, 13}) {
        // Three effects fall due together at 4.0, so one update has to remove them all and not
        // stop after the first.
        wolf->m_TimedEffects.Insert(new TimedEffect{key, key == 13 ? 9.0f : 4.0f, {}, {}, 1.0f});
    }
    UpdateAt(*wolf, 5.0, 0.05f);
    ASSERT_EQ(wolf->m_TimedEffects.Count(), 1);
    EXPECT_EQ(wolf->m_TimedEffects.First()->Value()->m_iKey, 13);
    UpdateAt(*wolf, 9.5, 0.05f);
    EXPECT_EQ(wolf->m_TimedEffects.Count(), 0);
}

TEST_F(ModelTest, PlayAnimationStartsOrBlends) {
    wolf->m_iAnim = 7;
    wolf->m_fAnimTime = 40.0f;
    wolf->PlayAnimation(0.0f, 300);
    EXPECT_EQ(wolf->m_iAnim, 7);
    EXPECT_EQ(wolf->m_fAnimTime, 40.0f);
    FakeCreatureMesh mesh(services.events, "wolf body");
    const LentMesh lent(*wolf, mesh);
    // The numbers 300 and -1 are not accepted and become animation 0. With 0 seconds the animation
    // starts at time 0; with 0.25 s the mesh is asked for a blend of 250 ms, the animation time is
    // left alone and previous and next are noted.
    const struct {
        float seconds;
        int32_t animation;
        int32_t expected;
        const char* event;
    } cases[] = {{0.0f, 300, 0, nullptr},
                 {0.0f, -1, 0, nullptr},
                 {0.0f, 240, 240, nullptr},
                 {0.25f, 5, 5, "blend 250"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.animation);
        services.events.clear();
        const int32_t previous = wolf->m_iAnim;
        wolf->m_fAnimTime = 77.0f;
        wolf->m_bBlend = 0;
        wolf->PlayAnimation(c.seconds, c.animation);
        EXPECT_EQ(wolf->m_iAnim, c.expected);
        if (c.event == nullptr) {
            EXPECT_EQ(wolf->m_fAnimTime, 0.0f);
            EXPECT_TRUE(services.events.empty());
        } else {
            EXPECT_EQ(wolf->m_fAnimTime, 77.0f);
            EXPECT_EQ(wolf->m_bBlend, 1);
            EXPECT_EQ(wolf->m_iPrevAnim, previous);
            EXPECT_EQ(wolf->m_iNextAnim, c.expected);
            EXPECT_EQ(services.events, EventList{c.event});
        }
    }
}

TEST_F(ModelTest, ClampPutsTheCreatureBackAtItsStart) {
    // The borders belong to the allowed area: x = 10 and z = 10250 stay, 9.9 and 10250.1 don't.
    // One coordinate outside is enough to send the creature back to its start, with its velocity
    // cleared.
    const struct {
        D3DXVECTOR3 position;
        bool moved;
    } cases[] = {{{10.0f, -100.0f, 10250.0f}, false},
                 {{9.9f, 0.0f, 50.0f}, true},
                 {{50.0f, 511.5f, 50.0f}, true},
                 {{50.0f, 0.0f, 10250.1f}, true}};
    for (const auto& c : cases) {
        wolf->m_vStartPos = D3DXVECTOR3(20.0f, 1.0f, 30.0f);
        wolf->m_vPos = c.position;
        wolf->m_vVelocity = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
        wolf->ClampToStart();
        EXPECT_EQ(wolf->m_vPos, c.moved ? wolf->m_vStartPos : c.position);
        EXPECT_EQ(wolf->m_vVelocity, c.moved ? D3DXVECTOR3(0.0f, 0.0f, 0.0f) : D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    }
}

TEST_F(ModelTest, PositionRecordHas29Bytes) {
    wolf->m_vPos = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    wolf->m_vVelocity = D3DXVECTOR3(-1.0f, 0.5f, 0.0f);
    wolf->m_fHeading = std::numbers::pi_v<float> / 2.0f;
    uint8_t buffer[40] = {};
    uint8_t* cursor = buffer;
    // The record holds the id (4 bytes), position (12), velocity (12) and heading (1), 29 in all.
    // The checks below therefore find the position's y at 8, the velocity's x at 16 and the
    // heading at 28.
    ASSERT_TRUE(wolf->WritePositionRecord(cursor, buffer + 40));
    EXPECT_EQ(cursor, buffer + 29);
    EXPECT_EQ(readLeI32(buffer), 100);
    EXPECT_EQ(readLeF32(buffer + 8), 2.0f);
    EXPECT_EQ(readLeF32(buffer + 16), -1.0f);
    // Half a turn is 128 steps of the signed byte, so pi / 2 gives 64 and -pi / 4 gives -32.
    EXPECT_EQ(buffer[28], 64);
    wolf->m_fHeading = -std::numbers::pi_v<float> / 4.0f;
    cursor = buffer;
    ASSERT_TRUE(wolf->WritePositionRecord(cursor, buffer + 29));
    EXPECT_EQ(static_cast<int8_t>(buffer[28]), -32);
    cursor = buffer;
    // One byte short: the call refuses and leaves the cursor where it was, so a caller can tell
    // that no space was used.
    EXPECT_FALSE(wolf->WritePositionRecord(cursor, buffer + 28));
    EXPECT_EQ(cursor, buffer);
}

TEST_F(ModelTest, CameraReadsTheCreature) {
    // The camera's view goes through this interface, whose names differ from the fields behind
    // them: the lag answers as the bob divisor and the height factor as the size factor.
    CameraSubject& subject = *wolf;
    wolf->m_fCameraLag = 1.5f;
    wolf->m_fHeightFactor = 1.1f;
    EXPECT_EQ(subject.GetPosition(), kHere);
    EXPECT_EQ(subject.GetBobDivisor(), 1.5f);
    EXPECT_EQ(subject.GetSizeFactor(), 1.1f);
    subject.SetHeading(0.7f);
    EXPECT_EQ(wolf->m_fHeading, 0.7f);
}

} // namespace

TEST_F(ModelTest, TheEffectsSeeItsIdPositionAndActionDelay) {
    ProbeCreature* other = world->AddCreature(700, demo::kCreatureWolf, D3DXVECTOR3(3.0f, 0.0f, 4.0f));
    ASSERT_NE(other, nullptr);
    for (Model* model : {static_cast<Model*>(world->Local()), static_cast<Model*>(other)}) {
        const FxModelView& view = *model;
        EXPECT_EQ(view.ModelId(), model->m_iId);
        EXPECT_EQ(view.ModelPosition(), model->m_vPos);
        model->m_fStepTimer = 0.4f;
        EXPECT_FLOAT_EQ(view.ActionDelay(), 0.4f);
        // No marker points before the posed mesh gives them.
        D3DXVECTOR3 points[10];
        EXPECT_EQ(view.MarkerPoints(points, 10), 0);
    }
    EXPECT_EQ(static_cast<const FxModelView*>(world->Local())->ModelId(), Model::kLocalPlayerId);
    // After the world has moved on, the view must give the creature's current position, not one
    // copied earlier.
    world->Advance(0.5f);
    EXPECT_EQ(static_cast<const FxModelView*>(other)->ModelPosition(), other->m_vPos);
}
