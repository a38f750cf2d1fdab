// The stance and life-cycle handlers as rows of the handler harness: the idle and combat stances with
// and without a queued step, entering and leaving combat mode, dying and lying dead.

#include "logic/StanceHandlers.h"
#include "logic/ActionInstance.h"
#include "logic/Model.h"
#include "tests/logic/HandlerHarness.h"

namespace {

constexpr int32_t kIdle = 0;
// Written out as a number but built like the others: action 18 times 16. The stop step below is 20
// * 16 = 320.
constexpr int32_t kTurnToFace = 288;
constexpr int32_t kStop = 320;
// 476 * 16 = 7616. The product is the step id, while SetUp loads the plain action number.
constexpr int32_t kCombatIdle = 476 * 16;
constexpr int32_t kLeaveCombat = 478 * 16;
constexpr int32_t kEnterCombat = 480 * 16;
constexpr int32_t kDie = 26 * 16;
constexpr int32_t kDead = 28 * 16;
constexpr int32_t kRespawn = 27 * 16;

// Loads the one-step actions behind the constants above, so that each test can prepare a creature
// and execute a step by its id.
class StanceHandlersTest : public HandlerHarness {
protected:
    void SetUp() override {
        std::vector<ActionFile> actions;
        for (int32_t number : {0, 18, 20, 26, 27, 28, 476, 478, 479, 480}) {
            // Number 18 becomes step 288, the one the rows queue as kTurnToFace. A step that is
            // queued has to be loaded as well as the one being run.
            actions.push_back(OneStepAction(number));
        }
        LoadActions(actions);
    }
};

TEST_F(StanceHandlersTest, IdleAndCombatStances) {
    // Idling stops movement along x and z but keeps the vertical speed: -2 stays -2, so a fall
    // goes on. A queued step waits until the timer is below 0.1: at 0.05 it runs and the timer
    // becomes 0.1, at 0.5 it stays queued. The combat stance ignores the timer and runs the queued
    // step even at 0.5. It also sets the regen factor to 1 where idling sets 2.
    const HandlerRow rows[] = {
        // The idle stance answers 1, so the default instance reports 500 and records no use.
        HandlerRow("idle", CreatureStart().Moving({1.0f, -2.0f, 2.0f}).Pending(96).Current(96), kIdle)
            .Answer(500)
            .Fields({{"regen factor", 2},
                     {"regen mental", 1},
                     {"camera factor", 0.0},
                     {"velocity x", 0.0},
                     {"velocity y", -2.0},
                     {"velocity z", 0.0},
                     {"pending step", 0},
                     {"current step", 0},
                     {"anim mode", 0},
                     {"param 0", -1}}),
        HandlerRow("idle runs the queued step below 0.1",
                   CreatureStart().Queued(kTurnToFace).Timer(0.05f).Knows({kTurnToFace}), kIdle)
            .Answer(500)
            .Fields({{"queued step", 0}, {"step timer", 0.1}, {"current step", kTurnToFace}}),
        HandlerRow("idle keeps the queued step while the timer runs",
                   CreatureStart().Queued(kTurnToFace).Timer(0.5f).Knows({kTurnToFace}), kIdle)
            .Answer(500)
            .Fields({{"queued step", kTurnToFace}, {"step timer", 0.5}}),
        HandlerRow("the combat stance runs the queued step at once",
                   CreatureStart().InCombat().Queued(kTurnToFace).Timer(0.5f).Knows({kTurnToFace}),
                   kCombatIdle)
            .Fields({{"queued step", 0}, {"regen factor", 1}, {"step timer", 0.1}}),
        HandlerRow("the combat stance without a queued step",
                   CreatureStart().InCombat().Moving({3.0f, 0.0f, 3.0f}), kCombatIdle)
            .Fields({{"velocity x", 0.0}, {"current step", 0}, {"regen factor", 1}, {"param 0", -1}}),
    };
    for (const HandlerRow& row : rows) {
        RunRow(row);
    }
}

TEST_F(StanceHandlersTest, AFallOrDeathStepLeavesTheHoldMode) {
    Model& model = Prepare(CreatureStart().Queued(kStop).Timer(0.05f).Knows({kStop}), kIdle);
    // Set before the step runs, because the point is that this mode is still 1 afterwards, even
    // though the idle stance was what got executed.
    model.m_iAnimMode = 1;
    world->m_dGameTime = 10.0;
    int32_t params[3] = {};
    // The queued stop step does run, but the answer is still the idle stance's own 500.
    EXPECT_EQ(model.m_Steps.Find(kIdle)->Execute(10.0, params), 500);
    EXPECT_EQ(model.m_iAnimMode, 1);
    // The start value 0.05 is below 0.1, so the queued step is taken. The stop step leaves 0.2,
    // where turning to face left 0.1 in the rows above.
    EXPECT_FLOAT_EQ(model.m_fStepTimer, 0.2f);
    EXPECT_EQ(model.m_iCurrentStep, kStop);
}

TEST_F(StanceHandlersTest, EnteringAndLeavingCombat) {
    // The combat flag and the queued step change together: entering queues the drawing of weapons,
    // leaving queues putting them away and sets weapon state 5. While the timer runs neither
    // changes, so a refused request leaves nothing queued. Since an answer of 500 covers both
    // outcomes, the fields are what tell them apart.
    const HandlerRow rows[] = {
        // Both answer 1 also when they act: no use is recorded.
        HandlerRow("enter combat while the timer runs", CreatureStart().Timer(0.3f), kEnterCombat)
            .Answer(500)
            .Fields({{"queued step", 0}, {"combat", 0}}),
        HandlerRow("enter combat", CreatureStart().Moving({1.0f, 0.0f, 1.0f}), kEnterCombat)
            .Answer(500)
            .Fields({{"queued step", kStepDrawWeapons},
                     {"combat", 1},
                     {"weapon state", 0},
                     {"velocity x", 0.0},
                     {"last use", 0.0}}),
        HandlerRow("leave combat", CreatureStart().InCombat(), kLeaveCombat)
            .Answer(500)
            .Fields({{"queued step", kStepSheatheWeapons}, {"combat", 0}, {"weapon state", 5}}),
        HandlerRow("leave combat while the timer runs", CreatureStart().InCombat().Timer(0.3f), kLeaveCombat)
            .Answer(500)
            .Fields({{"queued step", 0}, {"combat", 1}}),
    };
    for (const HandlerRow& row : rows) {
        RunRow(row);
    }
}

TEST_F(StanceHandlersTest, DyingAndLyingDead) {
    // The two steps form a chain. Dying replaces the queued step 96 with the dead step and sets
    // the timer to 0, so there is no wait before lying dead. That step queues the respawn with a
    // timer of 15. The life state goes from 1 to 2 on the way. Unlike idling, dying clears the
    // vertical speed too.
    const HandlerRow rows[] = {
        HandlerRow("die", CreatureStart().Moving({1.0f, -3.0f, 1.0f}).Queued(96).Approach(5), kDie)
            .Fields({{"queued step", kStepDead},
                     {"approach target", 0},
                     {"velocity x", 0.0},
                     {"velocity y", 0.0},
                     {"turn rate", 0.0},
                     {"alive", 0},
                     {"life state", 1},
                     {"anim mode", 1},
                     {"step timer", 0.0}}),
        HandlerRow("dead", CreatureStart().Moving({1.0f, 0.0f, 1.0f}).Approach(5), kDead)
            .Fields({{"queued step", kStepRespawn},
                     {"step timer", 15.0},
                     {"velocity x", 0.0},
                     {"life state", 2},
                     {"anim mode", 1},
                     {"approach target", 0}}),
    };
    for (const HandlerRow& row : rows) {
        RunRow(row);
    }
}

// Three positions are kept apart here: the start, the previous one and the current one. Different
// values are needed to see which is copied where.
TEST_F(StanceHandlersTest, DeathTakesTheLastPositionAndKeepsTheStartForRespawn) {
    Model& model = Prepare(CreatureStart(), kDie);
    model.m_vStartPos = D3DXVECTOR3(10.0f, 0.0f, 20.0f);
    model.m_vPrevPos = D3DXVECTOR3(199.0f, 0.0f, 201.0f);
    model.m_iTouchCount = 3;
    int32_t params[3] = {};
    ASSERT_EQ(model.m_Steps.Find(kDie)->Execute(10.0, params), 0);
    // The start position is saved for the respawn step, which later reads m_vRespawnPos.
    EXPECT_EQ(model.m_vRespawnPos, D3DXVECTOR3(10.0f, 0.0f, 20.0f));
    // The creature lies at its previous position, not at the one it had when the step began.
    EXPECT_EQ(model.m_vPos, D3DXVECTOR3(199.0f, 0.0f, 201.0f));
    EXPECT_EQ(model.m_iTouchCount, 0);
}

TEST_F(StanceHandlersTest, Respawning) {
    // The rows differ in who respawns: the local player moves to the respawn position with a timer
    // of 0.1, another creature stays put with a timer of 3. The rest of the reset is the same for
    // both.
    const struct {
        const char* name;
        bool local;
        float timer;
        bool moves;
    } cases[] = {
        {"the local player comes back at once", true, 0.1f, true},
        {"another creature waits where it lay", false, 3.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Health and both fatigues start low, so that finding them at their maximum later proves
        // they were refilled.
        CreatureStart start = CreatureStart().Health(5.0f).Physical(7.0f).Mental(9.0f).Approach(5);
        if (!c.local) {
            // Turns the prepared creature into one that is not the local player.
            start.Other(16);
        }
        Model& model = Prepare(start, kRespawn);
        // A maximum chosen by the test: health must go from 5 to exactly 120, which shows that the
        // refill reads the creature's own total.
        model.m_Health.maximum.fTotal = 120.0f;
        model.m_vRespawnPos = D3DXVECTOR3(10.0f, 1.0f, 20.0f);
        // A copy taken before the step runs, since the position itself may be overwritten by it.
        const D3DXVECTOR3 lying = model.m_vPos;
        // From here on the creature is given leftovers of its former life. Each must differ from
        // the value expected after the respawn, or its check would pass without any reset.
        model.m_bAlive = 0;
        model.m_uLifeState = 2;
        model.m_iAnimMode = 1;
        model.m_cWaterState = 2;
        model.m_uPartMask = 0x30;
        model.m_fAnimTime = 400.0f;
        model.m_BodyParts.aParts[3].uInjury = 0x23;
        // Both queue entries are filled, so clearing just the first would be noticed.
        model.m_aMoveQueue[0].iStepId = 96;
        model.m_aMoveQueue[1].iStepId = 96;
        model.m_aHeldItems[1].iMeshId = 2;
        // Starts at 0 and is expected to end at 0, so this loop cannot show that the influence was
        // set in between. The block after the loop does that.
        model.m_iCoreInfluence = 0;
        model.m_bAppearanceChanged = 0;
        int32_t params[3] = {};
        world->m_dGameTime = 10.0;
        ASSERT_EQ(model.m_Steps.Find(kRespawn)->Execute(10.0, params), 0);
        // The local player ends at the respawn position, including its height of 1. The other
        // creature keeps the position copied before.
        EXPECT_EQ(model.m_vPos, c.moves ? D3DXVECTOR3(10.0f, 1.0f, 20.0f) : lying);
        EXPECT_FLOAT_EQ(model.m_fStepTimer, c.timer);
        EXPECT_EQ(model.m_iApproachTarget, 0);
        EXPECT_EQ(model.m_bAlive, 1);
        EXPECT_EQ(model.m_uLifeState, 0);
        EXPECT_EQ(model.m_iAnimMode, 0);
        EXPECT_EQ(model.m_cWaterState, 0);
        EXPECT_FLOAT_EQ(model.m_Health.fCurrent, 120.0f);
        EXPECT_FLOAT_EQ(model.m_PhysicalFatigue.fCurrent, model.m_PhysicalFatigue.maximum.fTotal);
        EXPECT_FLOAT_EQ(model.m_MentalFatigue.fCurrent, model.m_MentalFatigue.maximum.fTotal);
        EXPECT_EQ(model.m_fAnimTime, 0.0f);
        EXPECT_EQ(model.m_BodyParts.aParts[3].uInjury, 0);
        EXPECT_EQ(model.m_uPartMask, 0u);
        EXPECT_EQ(model.m_aMoveQueue[0].iStepId, 0);
        EXPECT_EQ(model.m_aMoveQueue[1].iStepId, 0);
        EXPECT_EQ(model.m_aHeldItems[1].iMeshId, 0);
        EXPECT_EQ(model.m_bAppearanceChanged, 1);
        EXPECT_EQ(model.m_iCoreInfluence, 0) << "set, then cleared by the balls: no core zone here";
        EXPECT_FLOAT_EQ(model.m_fNeighbourRadiusSq, 1000.0f);
    }
    // Without the balls the creature stays under the influence it came back with.
    Model& model = Prepare(CreatureStart(), kRespawn);
    BallManager* balls = world->m_pBallManager;
    // Taken away after Prepare and before the step, so that nothing clears the influence again and
    // the 1 set by respawning stays visible.
    world->m_pBallManager = nullptr;
    int32_t params[3] = {};
    ASSERT_EQ(model.m_Steps.Find(kRespawn)->Execute(10.0, params), 0);
    EXPECT_EQ(model.m_iCoreInfluence, 1);
    // The world gets its manager back, as the pointer was set aside for this one step.
    world->m_pBallManager = balls;
}

} // namespace
