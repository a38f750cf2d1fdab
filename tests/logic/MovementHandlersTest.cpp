// The movement handlers as rows of the handler harness: walking, running and its hand-over to the
// shadow copy, side steps, turns, jumps, falls and landings, turning to face and walking up to a target,
// walking to a point, and LimitMove's move fraction.

#include "logic/MovementHandlers.h"
#include "logic/Action.h"
#include "logic/ActionInstance.h"
#include "logic/Model.h"
#include "tests/logic/HandlerHarness.h"

namespace {

// These are step numbers, each a multiple of 16 that matches an action loaded in SetUp: walking is
// action 6, 6 x 16 = 96, and the approach is action 29, 29 x 16 = 464. Bare numbers in the rows
// read the same way, so 224 belongs to action 14 and 1008 to action 63. A step used in a row needs
// its action in SetUp.
constexpr int32_t kWalk = 96;
constexpr int32_t kWalkBack = 144;
constexpr int32_t kSideLeft = 32;
constexpr int32_t kSideRight = 48;
constexpr int32_t kTurnPositive = 112;
constexpr int32_t kTurnNegative = 128;
constexpr int32_t kWalkTurn = 160;
constexpr int32_t kRun = 80;
constexpr int32_t kRunBack = 368;
constexpr int32_t kJump = 64;
constexpr int32_t kFall = 16;
constexpr int32_t kApproach = 464;
constexpr int32_t kWalkToPoint = 480;
constexpr int32_t kCombo = 272;
// Stored as parameter 52 of the approach step. The distances in ApproachTarget are worked out from
// it, so changing it moves the border between walking on and running the pending step.
constexpr float kReach = 2.0f;
// The physical cost of a walk. WalkToPoint reads it back as 103 after a refund without a walk, and
// as 100 when the walk is charged and refunded.
constexpr float kWalkCost = 3.0f;

// Gives the tests of this file one common set of actions. Expected speeds rest on the harness's
// default creature: walk speed 4, run speed 8, standing at (200, 0, 200) and walking towards
// negative z.
class MovementHandlersTest : public HandlerHarness {
protected:
    // Actions 6 and 29 are left out of the plain list because they carry a cost and a reach;
    // adding their numbers there as well would load them twice. The approach gets its parameter
    // before push_back, which stores a copy, so a later change to the local variable would not
    // reach the loaded action.
    void SetUp() override {
        std::vector<ActionFile> actions = {OneStepAction(0)};
        for (int32_t number : {1,  2,  3,  4,  5,  7,  8,  9,  10, 11, 12, 13, 14,
                               15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 63}) {
            actions.push_back(OneStepAction(number));
        }
        actions.push_back(OneStepAction(6, 0.5f, kWalkCost));
        ActionFile approach = OneStepAction(29);
        approach.steps[0]->Param(52, kReach);
        actions.push_back(approach);
        LoadActions(actions);
    }
};

// Expected velocities are the base speed times the move fraction in sixteenths. Walking gives 4 x
// 14/16 = 3.5, walking back 2 x 14/16 = 1.75, a side step 4 x 0.7 x 14/16 = 2.45 and running 8 x
// 14/16 = 7. A refusal answers 500 and leaves the velocity alone, yet some state still changes: a
// refused walk clears the approach target, and a refused walking turn sets its turn rate.
TEST_F(MovementHandlersTest, MovingSteps) {
    const HandlerRow rows[] = {
        // No neighbours: LimitMove gives trunc((0.4 / 0.4 - 0.08) x 15.9) = 14 of 16.
        HandlerRow("walk", CreatureStart(), kWalk)
            .Fields({{"velocity x", 0.0},
                     {"velocity z", -3.5},
                     {"step timer", 0.4},
                     {"camera factor", 1.0},
                     {"regen factor", 1},
                     {"sim time", 0.0},
                     {"turn rate", 0.0},
                     {"current step", kWalk}}),
        HandlerRow("walk on keeps the motion series", CreatureStart().Current(kWalk), kWalk)
            .Fields({{"sim time", 5.0}, {"velocity z", -3.5}}),
        HandlerRow("another creature moves at the fraction it received", CreatureStart().Other(16), kWalk,
                   {15})
            .Fields({{"velocity z", -3.75}, {"param 0", 15}}),
        HandlerRow("walk while the timer runs", CreatureStart().Timer(0.1f).Approach(7), kWalk)
            .Answer(500)
            .Fields({{"velocity z", 0.0}, {"approach target", 0}, {"camera factor", 0.5}}),
        HandlerRow("walk back at half speed", CreatureStart(), kWalkBack).Fields({{"velocity z", 1.75}}),
        HandlerRow("side step left", CreatureStart(), kSideLeft)
            .Fields({{"velocity x", -2.45}, {"step timer", 0.8}, {"camera factor", 1.5}, {"sim time", 0.0}}),
        // Without a mesh the right step keeps a timer of 0, so LimitMove gives 15.
        HandlerRow("side step right without a mesh", CreatureStart(), kSideRight)
            .Fields({{"velocity x", 2.625}, {"step timer", 0.0}}),
        HandlerRow("a turn starts", CreatureStart(), kTurnPositive)
            .Fields({{"turn rate", 0.36}, {"step timer", 0.4}, {"velocity z", 0.0}, {"camera factor", 0.5}}),
        HandlerRow("a turn goes on", CreatureStart().Current(kTurnPositive), kTurnPositive)
            .Fields({{"turn rate", 0.72}}),
        HandlerRow("a negative turn", CreatureStart(), kTurnNegative).Fields({{"turn rate", -0.36}}),
        HandlerRow("a walking turn sets its turn while refused", CreatureStart().Timer(0.3f), kWalkTurn)
            .Answer(500)
            .Fields({{"turn rate", 0.36}, {"velocity z", 0.0}}),
        HandlerRow("run", CreatureStart(), kRun)
            .Fields(
                {{"velocity z", -7.0}, {"camera factor", 1.5}, {"regen factor", 0}, {"queued step", 320}}),
        HandlerRow("run without breath", CreatureStart().CannotRun(), kRun)
            .Answer(500)
            .Fields({{"velocity z", 0.0}, {"queued step", 0}}),
        HandlerRow("run asked again too early", CreatureStart().Timer(0.3f).Queued(320), kRun)
            .Answer(500)
            .Fields({{"queued step", 320}}),
        HandlerRow("run back", CreatureStart(), kRunBack)
            .Fields({{"velocity z", 3.5}, {"camera factor", 1.0}}),
    };
    for (const HandlerRow& row : rows) {
        RunRow(row);
    }
}

// A first run queues step 320. When the run is asked for again with 320 still queued and little
// time left on the timer, the shadow copy carries out the stop while the model goes on running.
// The 0.2 s here is let through, whereas MovingSteps shows 0.3 s being refused.
TEST_F(MovementHandlersTest, RunHandsOverToTheShadowCopy) {
    Model& model = Prepare(CreatureStart().Timer(0.2f).Queued(320), kRun);
    Model* shadow = world->Shadow();
    // The shadow is dereferenced from here on, so a missing one has to end the test at once.
    ASSERT_NE(shadow, nullptr);
    // The shadow needs its own instance of the run step in its list. The pointer is kept because
    // the last check reads the time of last use through it after the handler has run.
    auto* shadowRun = new ActionInstance(shadow, findStep(kRun));
    shadow->m_Steps.Insert(shadowRun);
    // Deliberately different from the 0.4 expected below, so the check proves that the hand-over
    // sets the timer anew.
    shadow->m_fStepTimer = 1.0f;
    shadow->m_RunSpeed.fFirst = 8.0f;
    // The ring entry differs from the model's own spot at (200, 0, 200). The shadow can therefore
    // only reach (190, 1, 180) by taking the position at the ring index, not the model's current
    // one.
    model.m_iRingIndex = 2;
    model.m_avPosRing[2] = D3DXVECTOR3(190.0f, 1.0f, 180.0f);
    world->m_dGameTime = 10.0;
    int32_t params[3] = {};
    EXPECT_EQ(model.m_Steps.Find(kRun)->Execute(10.0, params), 0);
    // The two queues part here: the model queues the run itself, while the shadow keeps 320 and so
    // comes to a stop after its run step.
    EXPECT_EQ(model.m_iQueuedStep, kRun);
    EXPECT_EQ(model.m_fCameraLag, 1.5f);
    EXPECT_EQ(shadow->m_vPos, D3DXVECTOR3(190.0f, 1.0f, 180.0f));
    EXPECT_EQ(shadow->m_iCurrentStep, kRun);
    EXPECT_EQ(shadow->m_iQueuedStep, 320);
    EXPECT_NEAR(shadow->m_fStepTimer, 0.4f, 1e-6f);
    EXPECT_EQ(shadowRun->m_dLastUse, 10.0);
}

// The rows follow a jump through its queued steps: the jump (64) queues the crouch (240), the
// crouch queues the take-off (224), and the take-off queues the fall (16). The fall queues itself
// while in the air and runs the landing (304) on the ground. The standing jump (256) queues itself
// while its timer runs and goes to the take-off afterwards.
TEST_F(MovementHandlersTest, JumpsFallsAndLandings) {
    // Landing halves each horizontal velocity component but sets it to 0 when its size is below 1,
    // and leaves the vertical one as it was. So 3.0 becomes 1.5 and 0.5 becomes 0, while 1.0 and
    // -0.99 test both sides of the border: 0.5 and 0. Rows that land by way of another step must
    // know step 304.
    const HandlerRow rows[] = {
        HandlerRow("a jump while crouching", CreatureStart().Queued(240), kJump).Answer(500),
        HandlerRow("a jump", CreatureStart(), kJump).Fields({{"queued step", 240}, {"sim time", 0.0}}),
        HandlerRow("take-off from the ground", CreatureStart(), 224)
            .Fields({{"velocity y", 4.0},
                     {"velocity z", -1.0},
                     {"step timer", 0.2},
                     {"queued step", 16},
                     {"regen factor", 1},
                     {"sim time", 0.0}}),
        // In the air the landing runs instead and the take-off is refused.
        HandlerRow("take-off in the air", CreatureStart().Knows({304}).InAir().Moving({3.0f, -2.0f, 0.5f}),
                   224)
            .Answer(500)
            .Fields({{"velocity x", 1.5}, {"velocity y", -2.0}, {"velocity z", 0.0}, {"queued step", 0}}),
        HandlerRow("a fall", CreatureStart().InAir(), kFall)
            .Fields({{"queued step", 16}, {"step timer", 0.1}, {"anim mode", 1}, {"turn rate", 0.0}}),
        HandlerRow("a fall on the ground lands", CreatureStart().Knows({304}).Moving({-4.0f, 0.0f, 0.9f}),
                   kFall)
            .Fields({{"queued step", 0}, {"anim mode", 0}, {"velocity x", -2.0}, {"velocity z", 0.0}}),
        HandlerRow("landing", CreatureStart().Moving({1.0f, -5.0f, -0.99f}), 304)
            .Fields({{"velocity x", 0.5}, {"velocity y", -5.0}, {"velocity z", 0.0}, {"anim mode", 0}}),
        HandlerRow("stop", CreatureStart(), 320).Fields({{"step timer", 0.2}, {"turn rate", 0.0}}),
        HandlerRow("crouch", CreatureStart(), 240)
            .Fields({{"queued step", 224}, {"anim mode", 0}, {"sim time", 0.0}, {"step timer", 0.0}}),
        HandlerRow("standing jump with a step queued", CreatureStart().Queued(96), 256).Answer(500),
        HandlerRow("standing jump while the timer runs", CreatureStart().Timer(0.3f), 256)
            .Fields({{"queued step", 256}, {"anim mode", 0}}),
        HandlerRow("standing jump", CreatureStart(), 256)
            .Fields({{"queued step", 224}, {"anim mode", 1}, {"regen factor", 2}}),
    };
    for (const HandlerRow& row : rows) {
        RunRow(row);
    }
}

TEST_F(MovementHandlersTest, TurnToFace) {
    // Seen from the creature at (200, 0, 200), this lies at a right angle to its heading, while
    // the other point lies straight along negative z, the direction it walks in.
    const D3DXVECTOR3 east{205.0f, 0.0f, 200.0f};
    const D3DXVECTOR3 ahead{200.0f, 0.0f, 190.0f};
    const HandlerRow rows[] = {
        // The target to the side: a cosine of 0, turned towards over 0.6 s.
        HandlerRow("a target to the side",
                   CreatureStart().Target(east).Approach(kTargetId).Pending(kWalk).Knows({kWalk}), 288)
            .Fields({{"step timer", 0.6},
                     {"turn rate", -0.8333335},
                     {"queued step", 288},
                     {"pending step", kWalk},
                     {"regen factor", 1}}),
        // Faced: the pending walk runs at once and the turn ends.
        HandlerRow("a target ahead",
                   CreatureStart().Target(ahead).Approach(kTargetId).Pending(kWalk).Knows({kWalk}), 288)
            .Fields({{"queued step", 0}, {"pending step", 0}, {"velocity z", -3.5}, {"step timer", 0.4}}),
        HandlerRow("no target", CreatureStart().Pending(kWalk).Knows({kWalk}).Queued(288), 288)
            .Fields({{"queued step", 0}, {"pending step", 0}, {"step timer", 0.1}}),
        HandlerRow("a target gone", CreatureStart().Approach(55).Pending(kWalk).Knows({kWalk}), 288)
            .Fields({{"approach target", 0}, {"pending step", 0}}),
        // On the model's own spot the target counts as faced instead of normalising a zero vector.
        HandlerRow(
            "a target on the own spot",
            CreatureStart().Target({200.0f, 0.0f, 200.0f}).Approach(kTargetId).Pending(kWalk).Knows({kWalk}),
            1008)
            .Fields({{"pending step", 0}, {"velocity z", -3.5}}),
    };
    for (const HandlerRow& row : rows) {
        RunRow(row);
    }
}

// The range border is exclusive: 49.9 units still walks and 50 gives up, clearing target, queue
// and pending step. Being in town refuses the step but keeps the target. In the slowed row the
// velocity has a length of 3.15, and its z part is 3.15 x 0.999 = 3.14685. The turn rate fits the
// same angle: 0.0355911 x 0.4 s x pi = 0.0447 radians, whose cosine is 0.999.
TEST_F(MovementHandlersTest, ApproachTarget) {
    const HandlerRow rows[] = {
        HandlerRow(
            "49.9 units away walks on",
            CreatureStart().Target({200.0f, 0.0f, 150.1f}).Approach(kTargetId).Pending(kWalk).Knows({kWalk}),
            kApproach)
            .Fields({{"step timer", 0.4}, {"queued step", kApproach}, {"approach target", kTargetId}}),
        HandlerRow(
            "50 units away is out of range",
            CreatureStart().Target({200.0f, 0.0f, 150.0f}).Approach(kTargetId).Pending(kWalk).Knows({kWalk}),
            kApproach)
            .Fields({{"approach target", 0}, {"queued step", 0}, {"pending step", 0}})
            .Chat({{"Your target is out of range.\n", 0, 0}}),
        HandlerRow("in town", CreatureStart().InTown().Target({200.0f, 0.0f, 190.0f}).Approach(kTargetId),
                   kApproach)
            .Answer(500)
            .Fields({{"step timer", 0.1}, {"approach target", kTargetId}})
            .Chat({{"Your are in town.\n", 0, 0}}),
        // 3 units apart, radii 0.8 each: the gap of 1.4 lies within the reach of 2 less 0.1.
        HandlerRow(
            "in reach runs the pending step",
            CreatureStart().Target({200.0f, 0.0f, 197.0f}).Approach(kTargetId).Pending(kWalk).Knows({kWalk}),
            kApproach)
            .Fields({{"queued step", 0}, {"pending step", 0}, {"velocity z", -3.5}}),
        // 4 units apart: the remaining gap 4 - (0.8 + 2 + 0.8 - 0.5) = 0.9 slows the run down.
        HandlerRow(
            "the last stretch slows down",
            CreatureStart().Target({200.0f, 0.0f, 196.0f}).Approach(kTargetId).Pending(kWalk).Knows({kWalk}),
            kApproach)
            .Fields({{"velocity x", -0.1408371},
                     {"velocity z", -3.1468500},
                     {"turn rate", 0.0355911},
                     {"queued step", kApproach}}),
        HandlerRow("no target", CreatureStart().Pending(kWalk).Knows({kWalk}), kApproach)
            .Fields({{"queued step", 0}, {"pending step", 0}}),
    };
    for (const HandlerRow& row : rows) {
        RunRow(row);
    }
}

// Uses the same 4 unit distance as the slowed row of ApproachTarget, so the difference from that
// row's velocity comes from the target's movement alone. The handler adds 0.6 of the target's
// velocity: 1 x 0.6 = 0.6 on x and -2 x 0.6 = -1.2 on z.
TEST_F(MovementHandlersTest, ApproachAddsTheTargetsPace) {
    Model& model = Prepare(CreatureStart().Target({200.0f, 0.0f, 196.0f}).Approach(kTargetId), kApproach);
    // Set after Prepare, because the target has to be in the world before it can be found.
    world->Find(kTargetId)->m_vVelocity = D3DXVECTOR3(1.0f, 0.0f, -2.0f);
    int32_t params[3] = {};
    ASSERT_EQ(model.m_Steps.Find(kApproach)->Execute(10.0, params), 0);
    EXPECT_NEAR(model.m_vVelocity.x, -0.1408371f + 0.6f, 1e-5f);
    EXPECT_NEAR(model.m_vVelocity.z, -3.1468500f - 1.2f, 1e-5f);
}

// Physical starts at 100. Giving up refunds the pending walk's 3 without running it, hence 103;
// arriving charges 3 and refunds 3, hence 100. With 1.5 units left at walk speed 4 the way takes
// 0.375 s, and the expected timer of 0.5625 is one and a half times that. The walking row moves at
// the full 4 units, without a move fraction: 4 x 0.999 = 3.996 on z.
TEST_F(MovementHandlersTest, WalkToPoint) {
    const HandlerRow rows[] = {
        // Too far: given up, and the pending step's physical cost is given back.
        HandlerRow("too far",
                   CreatureStart().WalkTo(200.0f, 260.0f, 9).Pending(kWalk).Knows({kWalk}).Approach(3),
                   kWalkToPoint)
            .Fields({{"approach target", 0}, {"queued step", 0}, {"pending step", 0}, {"physical", 103.0}}),
        // Arrived: the pending walk runs (and is charged), its cost given back.
        HandlerRow("arrived", CreatureStart().WalkTo(200.5f, 200.5f, 9).Pending(kWalk).Knows({kWalk}),
                   kWalkToPoint)
            .Fields({{"queued step", 0}, {"pending step", 0}, {"physical", 100.0}, {"velocity z", -3.5}}),
        HandlerRow("walking", CreatureStart().WalkTo(200.0f, 190.0f, 9).Pending(kWalk).Knows({kWalk}),
                   kWalkToPoint)
            .Fields({{"step timer", 0.4},
                     {"regen factor", 1},
                     {"turn rate", 0.0355911},
                     {"velocity x", -0.1788407},
                     {"velocity z", -3.9960000},
                     {"queued step", kWalkToPoint},
                     {"pending step", kWalk}}),
        HandlerRow("close by slows the timer",
                   CreatureStart().WalkTo(200.0f, 198.5f, 9).Pending(kWalk).Knows({kWalk}), kWalkToPoint)
            .Fields({{"step timer", 0.5625}}),
        // Without a walk speed the timer stays instead of dividing by 0.
        HandlerRow("close by without a walk speed",
                   CreatureStart().Speeds(0.0f, 8.0f).WalkTo(200.0f, 198.5f, 9).Pending(kWalk).Knows({kWalk}),
                   kWalkToPoint)
            .Fields({{"step timer", 0.4}, {"velocity z", 0.0}}),
    };
    for (const HandlerRow& row : rows) {
        RunRow(row);
    }
}

// The first parameter picks the combo row. An accepted start clears the approach target, stores
// the row, moves the position to 1 and gives the default instance step 288. The current step then
// reads as the combo, not as the side step that ran inside it. Rows 11 and 12 test the upper
// border of the table and -1 the lower one.
TEST_F(MovementHandlersTest, ComboStartsItsRowWhileTheDefaultInstanceTurnsToFace) {
    const struct {
        const char* name;
        CreatureStart start;
        int32_t row;
        int answer;
        float velocityX;
        int32_t currentStep;
    } cases[] = {
        // Row 0 starts with the left side step (walk 4 x 0.7, at 14 of 16 of its speed).
        {"row 0 side-steps", CreatureStart().Approach(7).Knows({288, kSideLeft}), 0, 0, -2.45f, kCombo},
        {"another creature's row 0", CreatureStart().Other(16).Approach(7).Knows({288, kSideLeft}), 0, 0,
         0.0f, kCombo},
        // The first entry of an empty row is step 0: the default instance, which now turns to face.
        {"an empty row", CreatureStart().Approach(7).Knows({288}), 11, 0, 0.0f, kCombo},
        {"a row past the table", CreatureStart().Approach(7).Knows({288, kSideLeft}), 12, 500, 0.0f, 0},
        {"a negative row", CreatureStart().Approach(7).Knows({288, kSideLeft}), -1, 500, 0.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model& model = Prepare(c.start, kCombo);
        world->m_dGameTime = 10.0;
        // A known start value, so that 1 afterwards means one entry was used and 0 means the
        // refusal left the position alone.
        model.m_iComboPosition = 0;
        // Taken before the handler runs, because an accepted combo replaces the step in the list's
        // sentinel. The refused rows compare against this pointer to show that nothing was
        // swapped.
        const ActionStep* idle = model.m_Steps.Sentinel()->m_pStep;
        int32_t params[3] = {c.row, 0, 0};
        ASSERT_EQ(model.m_Steps.Find(kCombo)->Execute(10.0, params), c.answer);
        EXPECT_FLOAT_EQ(model.m_vVelocity.x, c.velocityX);
        EXPECT_EQ(model.m_iCurrentStep, c.currentStep);
        // A refused row has to leave the approach target, the position and the default instance's
        // step untouched; the checks after this block hold only for accepted rows.
        if (c.answer != 0) {
            EXPECT_EQ(model.m_iApproachTarget, 7);
            EXPECT_EQ(model.m_iComboPosition, 0);
            EXPECT_EQ(model.m_Steps.Sentinel()->m_pStep, idle);
            continue;
        }
        EXPECT_EQ(model.m_iApproachTarget, 0);
        EXPECT_EQ(model.m_iComboRow, c.row);
        EXPECT_EQ(model.m_iComboPosition, 1);
        EXPECT_EQ(model.m_Steps.Sentinel()->m_pStep, findStep(288));
    }
}

// The combo test relies on this table: row 0 begins with step 32, the left side step, and the
// remaining rows hold only zeros, which is why row 11 there starts with step 0.
TEST_F(MovementHandlersTest, TheFirstComboRowIsSideStepsTakeOffAndWalk) {
    Model& model = Prepare(CreatureStart(), 0);
    const int32_t first[Model::kComboLength] = {32, 48, 224, 96};
    for (int row = 0; row < Model::kComboRows; ++row) {
        for (int i = 0; i < Model::kComboLength; ++i) {
            EXPECT_EQ(model.m_aiCombos[row][i], row == 0 ? first[i] : 0) << row << ", " << i;
        }
    }
}

// With radii of 0.8 each, two creatures overlap below 1.6 units, so the one 1.5 units ahead stops
// the walk completely. Overlap alone is not enough: a creature 1 unit behind does not hinder
// walking away from it. In the third name "dead" means a creature that is not active, standing on
// the same spot as in the first row.
TEST_F(MovementHandlersTest, LimitMoveStopsAPushIntoAnotherCreature) {
    const struct {
        const char* name;
        D3DXVECTOR3 other;
        bool alive;
        float velocityZ;
    } cases[] = {
        {"overlapping ahead", {200.0f, 0.0f, 198.5f}, true, 0.0f},
        {"overlapping behind", {200.0f, 0.0f, 201.0f}, true, -3.5f},
        {"dead ahead is skipped", {200.0f, 0.0f, 198.5f}, false, -3.5f},
        {"far ahead", {200.0f, 0.0f, 190.0f}, true, -3.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Model& model = Prepare(CreatureStart().Target(c.other), kWalk);
        // Changed after Prepare, so the inactive creature still stands in the world and LimitMove
        // has to skip it by this flag.
        world->Find(kTargetId)->m_bActive = c.alive ? 1 : 0;
        int32_t params[3] = {};
        ASSERT_EQ(model.m_Steps.Find(kWalk)->Execute(10.0, params), 0);
        EXPECT_FLOAT_EQ(model.m_vVelocity.z, c.velocityZ);
    }
}

TEST_F(MovementHandlersTest, LimitMoveWithoutTimeGivesFullSpeed) {
    Model& model = Prepare(CreatureStart(), kWalk);
    model.m_fStepTimer = 0.0f;
    model.m_vVelocity = D3DXVECTOR3(0.0f, 1.6f, -3.2f);
    // Starts at zero, so the 15 found afterwards in the low four bits of the first parameter must
    // come from LimitMove. A creature that receives this parameter moves at the same fraction, as
    // the row with parameter 15 in MovingSteps shows.
    int32_t params[3] = {};
    EXPECT_EQ(LimitMove(model, nullptr, params), 15);
    EXPECT_EQ(params[0] & 15, 15);
    EXPECT_FLOAT_EQ(model.m_vVelocity.y, 1.5f);
    EXPECT_FLOAT_EQ(model.m_vVelocity.z, -3.0f);
}

} // namespace
