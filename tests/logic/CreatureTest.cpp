// The client creatures: position records, the frame step of other creatures (queued moves replayed on
// the step timer) and of the local player, and death with its experience penalty.

#include "engine/LittleEndian.h"
#include "logic/Action.h"
#include "logic/ActionHandlers.h"
#include "logic/ActionInstance.h"
#include "logic/ItemHolder.h"
#include "logic/LocalPlayer.h"
#include "logic/MobClient.h"
#include "logic/PlayerClient.h"
#include "logic/RecordReader.h"
#include "logic/Thing.h"
#include "logic/ThingPresetCache.h"
#include "tests/logic/HandlerHarness.h"
#include "tests/logic/ItemFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// Sets creature fields by hand, makes one call such as Step, Die or ProcessRecord, and reads back
// the fields and the steps that ran. The steps come from a small catalogue whose handlers append
// to a single static list, which outlives a test and is therefore cleared before each measured
// call. The fixture's mob holds the falling, death and move steps, while tests of the local player
// make their own PlayerClient and grant it what it needs. Tests that go through g_pPlayer save the
// pointer and put it back, because their player is a local object.
constexpr int32_t kMoveAction = 200;
// A step id is the action's index times 16 plus the step within it: 200 gives 3200, just as action
// 1 gives step 16 and action 26 gives step 416.
constexpr int32_t kMoveStep = kMoveAction << 4;
constexpr float kMoveTimer = 0.5f;
// Lies outside -128 to 127, so it cannot be mistaken for a real heading byte.
constexpr int kNoHeading = 1000; // a record without the heading byte

// What a step's handler saw when it ran.
struct Seen {
    int32_t stepId;
    D3DXVECTOR3 pos;
    D3DXVECTOR3 prevPos;
    float heading;
    int32_t params[2];
};

// A static inside the function is made at first use and is then shared by the handlers and the
// tests.
std::vector<Seen>& seen() {
    static std::vector<Seen> list;
    return list;
}

// Copies the values at the moment of the call. Step changes the heading again after the handler
// returns, so reading the creature later would show something else. At least two parameters must
// be there.
int recordStep(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model* model = subject->AsModel();
    seen().push_back(
        {step->m_iStepId, model->m_vPos, model->m_vPrevPos, model->m_fHeading, {params[0], params[1]}});
    return 0;
}

// The move step also sets its timer, as a walk does.
int moveStep(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader) {
    // The turn rate worked out after the handler depends on this timer, so a move handler that
    // left it at 0 would give no time to turn in.
    subject->AsModel()->m_fStepTimer = kMoveTimer;
    return recordStep(subject, step, params, reader);
}

std::vector<int32_t> stepsSeen() {
    std::vector<int32_t> ids;
    for (const Seen& entry : seen()) {
        ids.push_back(entry.stepId);
    }
    return ids;
}

// A record of floats and, for another creature, the heading byte.
std::vector<uint8_t> positionRecord(const D3DXVECTOR3& pos, const D3DXVECTOR3& velocity, int heading) {
    // Six floats of four bytes each: the position at offsets 0 to 11 and the velocity at 12 to 23.
    std::vector<uint8_t> bytes(24);
    const float values[] = {pos.x, pos.y, pos.z, velocity.x, velocity.y, velocity.z};
    for (int i = 0; i < 6; ++i) {
        writeLeF32(bytes.data() + 4 * i, values[i]);
    }
    if (heading != kNoHeading) {
        // Going through int8_t keeps the sign in two's complement, so -128 is written as 0x80 and
        // 64 as 0x40.
        bytes.push_back(static_cast<uint8_t>(static_cast<int8_t>(heading)));
    }
    return bytes;
}

} // namespace

// The steps 0 (idle), 16 (falling, category 1), 416 (death) and the move step, each recording what it
// saw; other creatures and the local player made on that catalogue.
class CreatureTest : public HandlerHarness {
protected:
    void SetUp() override {
        seen().clear();
        // The catalogue has to be loaded before any creature is granted steps, since Grant looks
        // them up by id.
        LoadActions({OneStepAction(0, 0.0f), OneStepAction(1, 0.0f), OneStepAction(26, 0.0f),
                     OneStepAction(kMoveAction, 0.0f)});
        // Handlers are set per action index, not per step id.
        for (int index : {0, 1, 26}) {
            setActionHandler(index, recordStep);
        }
        setActionHandler(kMoveAction, moveStep);
        mob = std::make_unique<MobClient>(world.get());
        mob->m_iId = kOtherId;
        mob->m_iType = demo::kCreatureWolf;
        mob->m_vPos = D3DXVECTOR3(200.0f, 0.0f, 200.0f);
        // Step 0 is missing from this list because a creature has it without a grant: a bare mob
        // can run it too.
        Grant(*mob, {16, 416, kMoveStep});
        // Gives the last use of a step a known value to be measured against.
        world->m_dGameTime = 20.0;
    }
    void TearDown() override {
        // The mob goes while the catalogue and world it was made on still stand.
        mob.reset();
        // The handlers are registered outside the fixture, so they are taken out again and do not
        // run in later tests.
        for (int index : {0, 1, 26, kMoveAction}) {
            setActionHandler(index, nullptr);
        }
    }
    static void Grant(Model& model, std::initializer_list<int32_t> stepIds) {
        for (int32_t id : stepIds) {
            // The id must belong to the loaded catalogue, as the instance is built on the step
            // found for it.
            model.m_Steps.Insert(new ActionInstance(&model, findStep(id)));
        }
    }
    // Queues a move behind the one being performed (record 0).
    void QueueMove(const D3DXVECTOR3& target, float heading) {
        MoveRecord& move = mob->m_aMoveQueue[1];
        move.iStepId = kMoveStep;
        move.vTarget = target;
        move.fHeading = heading;
        // 7 and 9 are marks by which the tests recognise this move's parameters in the handler and
        // in the queue.
        move.aiParams[0] = 7;
        move.aiParams[1] = 9;
        mob->m_aMoveQueue[0].iStepId = kMoveStep;
        // The count includes record 0, the move being performed, so 2 means one move is waiting.
        mob->m_iQueueCount = 2;
        // At 0 the next Step takes the waiting move at once, while a running timer would hold it
        // back.
        mob->m_fStepTimer = 0.0f;
    }

    std::unique_ptr<MobClient> mob;
};

TEST_F(CreatureTest, PositionRecordsOfOtherCreaturesCarryTheHeading) {
    const struct {
        int byte;
        // The signed byte counts 128ths of half a turn: 64 is 64 x pi / 128 = pi / 2, and 127
        // stops just short of pi.
        float heading;
    } cases[] = {{-128, -std::numbers::pi_v<float>},
                 {64, std::numbers::pi_v<float> / 2.0f},
                 {0, 0.0f},
                 {127, 127.0f * std::numbers::pi_v<float> / 128.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.byte);
        std::vector<uint8_t> bytes = positionRecord({1.0f, 2.0f, 3.0f}, {4.0f, 0.0f, 6.0f}, c.byte);
        bytes.insert(bytes.begin(), 0xEE); // the record starts where the reader stands
        RecordReader reader(bytes.data(), bytes.size(), 1);
        mob->ProcessRecord(reader, 0.0f);
        EXPECT_FALSE(reader.Failed());
        // One byte skipped, 24 bytes of floats and one heading byte make 26.
        EXPECT_EQ(reader.Position(), 26u);
        // The motion update keeps the heading in (-pi, pi]: -pi stays the same direction.
        EXPECT_NEAR(std::remainder(mob->m_fHeading - c.heading, 2.0f * std::numbers::pi_v<float>), 0.0f,
                    1e-6);
        EXPECT_FLOAT_EQ(mob->m_vVelocity.x, 4.0f);
        EXPECT_FLOAT_EQ(mob->m_vVelocity.z, 6.0f);
    }
}

TEST_F(CreatureTest, PositionRecordsOfTheLocalPlayerHaveNoHeading) {
    PlayerClient player(world.get());
    player.m_fHeading = 0.25f;
    const std::vector<uint8_t> bytes = positionRecord({5.0f, 0.0f, 7.0f}, {1.0f, 0.0f, 0.0f}, kNoHeading);
    RecordReader reader(bytes.data(), bytes.size());
    player.ProcessRecord(reader, 0.0f);
    // The local player's record ends after the floats. Reading a heading as well would run past
    // the end here, and would shift whatever follows in a longer message.
    EXPECT_EQ(reader.Position(), 24u);
    EXPECT_FLOAT_EQ(player.m_fHeading, 0.25f);
    EXPECT_FLOAT_EQ(player.m_vVelocity.x, 1.0f);
}

TEST_F(CreatureTest, ShortRecordsChangeNothing) {
    PlayerClient player(world.get());
    std::vector<uint8_t> bytes = positionRecord({5.0f, 0.0f, 7.0f}, {1.0f, 0.0f, 0.0f}, 64);
    struct Case {
        Model* model;
        size_t size;
    };
    // Each size is one byte short: another creature needs 25 bytes and the local player 24.
    for (const Case& c : {Case{mob.get(), 24}, Case{&player, 23}}) {
        const D3DXVECTOR3 pos = c.model->m_vPos;
        const float heading = c.model->m_fHeading;
        RecordReader reader(bytes.data(), c.size);
        // The time is not 0, so a velocity taken from the cut record would also show as a changed
        // position.
        c.model->ProcessRecord(reader, 0.1f);
        EXPECT_TRUE(reader.Failed());
        EXPECT_EQ(c.model->m_vPos, pos);
        EXPECT_EQ(c.model->m_fHeading, heading);
        EXPECT_EQ(c.model->m_vVelocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    }
}

TEST_F(CreatureTest, AFarMoveJumpsANearOneSlides) {
    const struct {
        const char* name;
        D3DXVECTOR3 start;
        D3DXVECTOR3 target;
        // A jump sets the previous position to the target too, so there is nothing to slide
        // across, while a slide keeps the old one. The limit lies between 4 and 6 units. The third
        // start is only about 3.3 units from its target, so it jumps because x and z are both 0
        // and not because of the distance.
        D3DXVECTOR3 previous; // as the step saw it
    } cases[] = {
        {"6 units away: jumps", {200.0f, 0.0f, 200.0f}, {206.0f, 0.0f, 200.0f}, {206.0f, 0.0f, 200.0f}},
        {"4 units away: slides", {200.0f, 0.0f, 200.0f}, {204.0f, 0.0f, 200.0f}, {200.0f, 0.0f, 200.0f}},
        {"from x = z = 0: takes the target", {0.0f, 3.0f, 0.0f}, {1.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seen().clear();
        mob->m_vPos = c.start;
        mob->m_fStepTimer = 0.0f;
        QueueMove(c.target, 0.0f);
        // No time passes, so the positions seen come from taking up the move and not from motion.
        mob->Step(0.0f);
        ASSERT_EQ(stepsSeen(), std::vector<int32_t>{kMoveStep});
        EXPECT_EQ(seen()[0].pos, c.target);
        EXPECT_EQ(seen()[0].prevPos, c.previous);
        EXPECT_EQ(seen()[0].params[0], 7);
        EXPECT_EQ(seen()[0].params[1], 9);
        // The current ring entry is the target in the sliding case as well.
        EXPECT_EQ(mob->m_avPosRing[mob->m_iRingIndex], c.target);
    }
}

TEST_F(CreatureTest, TheHeadingChangeBecomesATurnOverTheStep) {
    const struct {
        float from;
        float to;
        // The change takes the shorter way round. From 3 to -3 the plain difference is -6, which
        // becomes 2 pi - 6, about 0.283. In the last case two whole turns drop out first and leave
        // -0.5.
        float change;
    } cases[] = {{0.5f, 1.5f, 1.0f},
                 {3.0f, -3.0f, 2.0f * std::numbers::pi_v<float> - 6.0f},
                 {0.5f + 4.0f * std::numbers::pi_v<float>, 0.0f, -0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        seen().clear();
        mob->m_fHeading = c.from;
        mob->m_fTurnRate = 0.0f;
        mob->m_fStepTimer = 0.0f;
        QueueMove({201.0f, 0.0f, 200.0f}, c.to);
        mob->Step(0.0f);
        ASSERT_EQ(seen().size(), 1u);
        // While the handler runs, the creature already faces the target heading.
        EXPECT_FLOAT_EQ(seen()[0].heading, c.to);
        // The rate counts half turns per second: a change of 1 radian over 0.5 s is 1 / (0.5 x
        // pi), about 0.637.
        EXPECT_NEAR(mob->m_fTurnRate, c.change / (kMoveTimer * std::numbers::pi_v<float>), 1e-4);
        // The old heading is back (normalised); the motion update turns over the step.
        EXPECT_NEAR(mob->m_fHeading, std::remainder(c.from, 2.0f * std::numbers::pi_v<float>), 1e-4);
    }
}

TEST_F(CreatureTest, TheQueueMovesUpOneRecord) {
    for (int i = 0; i < Model::kMoveQueue; ++i) {
        // Gives the records different marks, so it can be seen which fields travel and which stay
        // in their place.
        mob->m_aMoveQueue[i].uWord = 100 + i;
        mob->m_aMoveQueue[i].aiParams[0] = i;
    }
    // Overwrites the step and parameters of record 1 after the loop, so its parameter is 7 from
    // here on and not 1.
    QueueMove({201.0f, 0.0f, 200.0f}, 0.0f);
    mob->m_aMoveQueue[2].iStepId = 16;
    mob->m_aMoveQueue[4].iStepId = 416;
    mob->m_iQueueCount = 4;
    // Runs record 1 and moves the records up: the step and parameters of record 2 land in record 1
    // and those of record 4 in record 3. Record 4 is left with step 0 and the count falls from 4
    // to 3.
    mob->Step(0.0f);
    EXPECT_EQ(mob->m_aMoveQueue[0].iStepId, kMoveStep);
    EXPECT_EQ(mob->m_aMoveQueue[0].aiParams[0], 7);
    EXPECT_EQ(mob->m_aMoveQueue[1].iStepId, 16);
    EXPECT_EQ(mob->m_aMoveQueue[1].aiParams[0], 2);
    EXPECT_EQ(mob->m_aMoveQueue[3].iStepId, 416);
    EXPECT_EQ(mob->m_aMoveQueue[4].iStepId, 0);
    EXPECT_EQ(mob->m_iQueueCount, 3);
    // Each record keeps its own second word.
    for (int i = 0; i < Model::kMoveQueue; ++i) {
        EXPECT_EQ(mob->m_aMoveQueue[i].uWord, 100u + i);
    }
    // The next move waits for the step timer.
    seen().clear();
    // A move is waiting again, but the handler has just set the timer to 0.5 s, so 0.1 s later it
    // must still be waiting with 0.4 s to go.
    mob->m_aMoveQueue[1].iStepId = kMoveStep;
    mob->Step(0.1f);
    EXPECT_TRUE(seen().empty());
    EXPECT_FLOAT_EQ(mob->m_fStepTimer, kMoveTimer - 0.1f);
}

TEST_F(CreatureTest, ATimerRunningOutRunsTheIdleStepAtTheGameTime) {
    // Shorter than the step of 0.01 s, so the timer passes 0 and is held there instead of going to
    // -0.005.
    mob->m_fStepTimer = 0.005f;
    mob->Step(0.01f);
    EXPECT_EQ(stepsSeen(), std::vector<int32_t>{0});
    EXPECT_EQ(mob->m_fStepTimer, 0.0f);
    // The idle step is stamped 0.2 s before the game time, here 19.8 and not 20.
    EXPECT_EQ(mob->m_Steps.Find(0)->m_dLastUse, 20.0 - 0.2);
    // An empty queue and a timer at 0: nothing runs.
    seen().clear();
    mob->Step(0.01f);
    EXPECT_TRUE(seen().empty());
}

TEST_F(CreatureTest, DroppingFastFallsUnlessAlreadyFalling) {
    const struct {
        const char* name;
        // Falling starts somewhere between 5 and 6 or more units per second downwards, and the
        // sign matters: negative y is down.
        float velocity;
        int32_t current;
        bool active;
        std::vector<int32_t> steps;
    } cases[] = {
        {"dropping", -7.0f, 0, true, {16}},
        {"slower than 6", -5.0f, 0, true, {}},
        {"already falling", -7.0f, 16, true, {}},
        {"inactive", -7.0f, 0, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seen().clear();
        mob->m_vVelocity = D3DXVECTOR3(0.0f, c.velocity, 0.0f);
        mob->m_iCurrentStep = c.current;
        // An inactive creature does not start to fall, however fast it drops.
        mob->m_bActive = c.active ? 1 : 0;
        mob->FallIfDropping();
        EXPECT_EQ(stepsSeen(), c.steps);
    }
}

TEST_F(CreatureTest, HoldModeStopsTheFrameStepAtTheEnd) {
    FakeCreatureMesh mesh(services.events, "wolf body");
    mesh.lengths[demo::kAnimDie] = 500;
    // Declared after the mesh, so it is destroyed before the mesh it refers to.
    const LentMesh lent(*mob, mesh);
    mob->m_iAnim = demo::kAnimDie;
    // Mode 1 holds the last frame: from 500 ms on, the time is pinned to the length and the frame
    // step becomes 0. Before the end, and in mode 0 even past it, 0.02 s gives a frame step of 20.
    // The time is not advanced by this call, as 300 staying 300 shows.
    const struct {
        int mode;
        float time;
        int frameStep;
        float timeAfter;
    } cases[] = {
        {1, 600.0f, 0, 500.0f}, {1, 500.0f, 0, 500.0f}, {1, 300.0f, 20, 300.0f}, {0, 600.0f, 20, 600.0f}};
    for (const auto& c : cases) {
        mob->m_iAnimMode = c.mode;
        mob->m_fAnimTime = c.time;
        mob->StepAnimationFrame(0.02f);
        EXPECT_EQ(mesh.frameStep, c.frameStep) << c.mode << " " << c.time;
        EXPECT_EQ(mob->m_fAnimTime, c.timeAfter);
    }
}

TEST_F(CreatureTest, AnInactiveCreatureEmptiesItsQueue) {
    QueueMove({201.0f, 0.0f, 200.0f}, 0.0f);
    // Lies beyond the queue count of 2, so the check below covers records that the count does not
    // reach.
    mob->m_aMoveQueue[3].iStepId = 16;
    mob->m_bActive = 0;
    mob->Step(0.01f);
    EXPECT_TRUE(seen().empty());
    for (const MoveRecord& move : mob->m_aMoveQueue) {
        EXPECT_EQ(move.iStepId, 0);
    }
}

TEST_F(CreatureTest, OtherCreaturesDieThroughTheirDeathStepOrTheDefault) {
    // Filled with something other than 0, so that the clearing by Die can be seen.
    for (uint32_t& word : mob->m_auDeathWords) {
        word = 7;
    }
    EXPECT_EQ(mob->Die(), 0);
    EXPECT_EQ(stepsSeen(), std::vector<int32_t>{416});
    for (uint32_t word : mob->m_auDeathWords) {
        EXPECT_EQ(word, 0u);
    }
    seen().clear();
    // This mob was not granted step 416, so dying falls back to the idle step 0.
    MobClient bare(world.get());
    bare.Die();
    EXPECT_EQ(stepsSeen(), std::vector<int32_t>{0});
}

// The moves the server reported before a creature's death are void: dead, it stays where it fell when
// its death step's time is up, instead of walking on to where those moves went.
TEST_F(CreatureTest, ADeadCreatureRunsNoMoveQueuedBeforeItsDeath) {
    QueueMove({201.0f, 0.0f, 200.0f}, 0.0f);
    mob->m_aMoveQueue[2].iStepId = kMoveStep;
    mob->m_aMoveQueue[2].vTarget = D3DXVECTOR3(202.0f, 0.0f, 200.0f);
    mob->m_iQueueCount = 3;
    ASSERT_EQ(mob->Die(), 0);
    // Ends the death step by hand. With an empty queue there must be nothing for the next Step to
    // take up.
    mob->m_fStepTimer = 0.0f;
    seen().clear();
    mob->Step(0.01f);
    EXPECT_EQ(mob->m_vPos, D3DXVECTOR3(200.0f, 0.0f, 200.0f));
    const std::vector<int32_t> steps = stepsSeen();
    // Counts the moves alone, because the idle step may run here without breaking the rule.
    EXPECT_EQ(std::count(steps.begin(), steps.end(), kMoveStep), 0);
    for (const MoveRecord& move : mob->m_aMoveQueue) {
        EXPECT_EQ(move.iStepId, 0);
    }
    EXPECT_EQ(mob->m_iQueueCount, 0);
}

TEST_F(CreatureTest, TheLocalPlayerStartsAtTheStartPosition) {
    // Has to be set before the new player is made, which takes its start position while being
    // constructed. Its position, previous position and first ring entry then agree, so nothing is
    // interpolated from another place.
    world->Local()->m_vStartPos = D3DXVECTOR3(12.0f, 1.0f, 34.0f);
    PlayerClient player(world.get());
    EXPECT_EQ(player.m_iId, Model::kLocalPlayerId);
    EXPECT_EQ(player.m_dSimTime, 0.0);
    EXPECT_EQ(player.m_vPos, player.m_vStartPos);
    EXPECT_EQ(player.m_vPrevPos, player.m_vStartPos);
    EXPECT_EQ(player.m_avPosRing[0], player.m_vStartPos);
}

TEST_F(CreatureTest, TheLocalPlayersTwentySecondCycleArmsTheOverloadText) {
    PlayerClient player(world.get());
    // The first step begins a cycle at once: the timer is filled and the text armed without
    // waiting 20 seconds.
    player.Step(0.1f);
    EXPECT_FLOAT_EQ(player.m_fCycleTimer, PlayerClient::kCycleSeconds);
    EXPECT_EQ(player.m_bOverloadTextArmed, 1);
    player.m_bOverloadTextArmed = 0;
    // 199 steps of 0.1 s make 19.9 s, just short of the cycle. The 0.2 s that follow go clearly
    // past 20 s, so rounding in the sums cannot decide the result.
    for (int i = 0; i < 199; ++i) {
        player.Step(0.1f);
    }
    EXPECT_EQ(player.m_bOverloadTextArmed, 0);
    player.Step(0.2f);
    EXPECT_EQ(player.m_bOverloadTextArmed, 1);
}

TEST_F(CreatureTest, TheLocalPlayersStepTimer) {
    const struct {
        const char* name;
        float timer;
        int32_t queued;
        float timerAfter;
        // The player was not granted the move step, so a queued move comes out as idle step 0.
        // That is why a timer running out with a move queued gives two zeros: one for the timer,
        // one for the queue. The timer of 25 ends at 0.09, as if cut to 0.1 before the 0.01 s were
        // taken off.
        std::vector<int32_t> steps;
    } cases[] = {
        {"above 20 without a structure", 25.0f, 0, 0.09f, {}},
        {"runs out", 0.005f, 0, 0.0f, {0}},
        {"runs out with a queued step", 0.005f, kMoveStep, 0.0f, {0, 0}},
        {"at 0 with a queued step", 0.0f, kMoveStep, 0.0f, {0}},
        {"running", 0.5f, kMoveStep, 0.49f, {}},
    };
    PlayerClient player(world.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seen().clear();
        player.m_fStepTimer = c.timer;
        player.m_iQueuedStep = c.queued;
        // Set anew for each case, because one player is carried through all of them and an idle
        // step may change it.
        player.m_iCurrentStep = kMoveStep;
        player.Step(0.01f);
        EXPECT_NEAR(player.m_fStepTimer, c.timerAfter, 1e-6);
        EXPECT_EQ(stepsSeen(), c.steps);
    }
}

TEST_F(CreatureTest, TheLocalPlayerIdlesWhenTheAnimationHasRunOut) {
    PlayerClient player(world.get());
    FakeCreatureMesh mesh(services.events, "body");
    mesh.lengths[demo::kAnimWalk] = 500;
    mesh.lengths[demo::kAnimIdle] = 2000;
    const LentMesh lent(player, mesh);
    player.m_iAnim = demo::kAnimWalk;
    // The animation blended from is 2000 ms long against 500 for the walk. With the blend flag
    // set, a time of 500 is therefore not the end yet, and idling waits.
    player.m_iPrevAnim = demo::kAnimIdle;
    const struct {
        const char* name;
        // Reaching the length exactly counts as run out: 500 of 500 ms starts the idle step.
        float time;
        int32_t current;
        uint8_t blend;
        std::vector<int32_t> steps;
    } cases[] = {
        {"run out", 500.0f, 0, 0, {0}},
        {"still running", 300.0f, 0, 0, {}},
        {"a current step", 500.0f, kMoveStep, 0, {}},
        {"blending from a longer animation", 500.0f, 0, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        seen().clear();
        player.m_fAnimTime = c.time;
        player.m_iCurrentStep = c.current;
        // A queued step with the timer at 0 would run by itself, so it is cleared to leave the
        // animation as the one cause.
        player.m_iQueuedStep = 0;
        player.m_bBlend = c.blend;
        player.m_fStepTimer = 0.0f;
        player.Step(0.0f);
        EXPECT_EQ(stepsSeen(), c.steps);
    }
}

// The experience penalty of a death: level, experience total and experience left before; what is left
// after.
TEST_F(CreatureTest, TheExperiencePenaltyOfADeath) {
    // The penalty is the cube of the level minus one, times a rate, cut to a whole number. Level
    // 14 gives 2197 x 0.1 = 219, so 500 becomes 281 and the experience left goes from 100 to 319.
    // Level 16 gives 3375 x 0.3 = 1012. In the last case 2600 + 219 = 2819 is more than the 2197
    // of the level below, so the level falls to 13 and 2819 - 2197 = 622 is left.
    const struct {
        const char* name;
        float level;
        int32_t total;
        int32_t left;
        float levelAfter;
        int32_t totalAfter;
        int32_t leftAfter;
    } cases[] = {
        {"level 12 costs nothing", 12.0f, 500, 100, 12.0f, 500, 100},
        {"level 14: 13^3 x 0.1", 14.0f, 500, 100, 14.0f, 281, 319},
        {"level 16: 15^3 x 0.3", 16.0f, 5000, 100, 16.0f, 3988, 1112},
        {"a total not above the penalty", 14.0f, 219, 100, 14.0f, 219, 100},
        {"the level drops", 14.0f, 5000, 2600, 13.0f, 4781, 622},
    };
    PlayerClient player(world.get());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player.m_Level.fBase = c.level;
        // The total is kept apart from the base and must be refreshed after the base is set by
        // hand.
        player.m_Level.UpdateTotal();
        player.m_iExperienceTotal = c.total;
        player.m_iExperienceCounted = 0;
        player.m_aiLevelRecord[1] = c.left;
        player.ApplyDeathPenalty();
        EXPECT_EQ(player.m_Level.fBase, c.levelAfter);
        EXPECT_EQ(player.m_iExperienceTotal, c.totalAfter);
        EXPECT_EQ(player.m_aiLevelRecord[1], c.leftAfter);
        // Holds after a level drop as well, so the penalty has to refresh the total itself.
        EXPECT_EQ(player.m_Level.fTotal, player.m_Level.fBase + player.m_Level.fBonus);
        // The counted experience follows the new total when something was taken, and is not looked
        // at when the death cost nothing.
        if (c.totalAfter != c.total) {
            EXPECT_EQ(player.m_iExperienceCounted, c.totalAfter);
        }
    }
}

namespace {

// The state of the dying player when the dangerous-ground effect is switched.
struct AtDangerousGround {
    bool called = false;
    bool effectsEmpty = false;
    bool holderEmpty = false;
    // The starting values -1 here and 9 below are no flag values, so a hook that did not run
    // cannot look like a correct one.
    int32_t combat = -1;
    uint8_t appearance = 9;
};
// The hook receives nothing but the model, so its findings go through this global, which is reset
// before each death.
AtDangerousGround g_AtDangerousGround;

// Reads the holder through its pointer, so the player must still have one, if emptied, when the
// effect is switched.
void recordDangerousGround(Model* model) {
    g_AtDangerousGround = {true, model->m_TimedEffects.Count() == 0, model->m_pHolder->m_Things.Count() == 0,
                           model->m_bCombat, model->m_bAppearanceChanged};
}

} // namespace

TEST_F(CreatureTest, TheLocalPlayerDiesInOrder) {
    // Takes the table in use, replaces one hook and installs it before the player is made, so the
    // other services stay as they were.
    LogicServices table = services.Table();
    table.setDangerousFaceFX = recordDangerousGround;
    setLogicServices(table);
    g_AtDangerousGround = {};
    PlayerClient player(world.get());
    Grant(player, {416});
    Thing* kept = new Thing(*world->m_pThingPresetCache->Get(demo::kPresetSword), 44);
    player.m_pHolder->m_Things.Insert(kept);
    // Gives the death an effect to remove, as the thing above gives it a holder to empty.
    player.m_TimedEffects.Insert(new TimedEffect{4, 9.0f, {}, {}, 1.0f});
    player.EnterCombatMode();
    // Both values are set low so that the refill to their maximum shows.
    player.m_PhysicalFatigue.fCurrent = 1.0f;
    player.m_MentalFatigue.fCurrent = 2.0f;
    EXPECT_EQ(player.Die(), 0);
    EXPECT_EQ(stepsSeen(), std::vector<int32_t>{416});
    EXPECT_TRUE(g_AtDangerousGround.called);
    EXPECT_TRUE(g_AtDangerousGround.effectsEmpty);
    EXPECT_TRUE(g_AtDangerousGround.holderEmpty);
    // Fixes the order of the steps: at the time of the hook the effects and the holder are already
    // empty, but combat is still on and the appearance not yet marked as changed. Both change
    // after it.
    EXPECT_EQ(g_AtDangerousGround.combat, 1);
    EXPECT_EQ(g_AtDangerousGround.appearance, 0);
    EXPECT_EQ(player.m_bCombat, 0);
    EXPECT_EQ(player.m_bAppearanceChanged, 1);
    EXPECT_EQ(player.m_PhysicalFatigue.fCurrent, player.m_PhysicalFatigue.Maximum());
    EXPECT_EQ(player.m_MentalFatigue.fCurrent, player.m_MentalFatigue.Maximum());
    // The emptied holder's thing stays alive with the player.
    EXPECT_EQ(kept->m_iId, 44);
    // A dead player does not die again.
    seen().clear();
    g_AtDangerousGround = {};
    // Set by hand, because the recording handler of the death step does nothing to the player. Die
    // still returns 0, so its result does not tell whether a death took place.
    player.m_bActive = 0;
    EXPECT_EQ(player.Die(), 0);
    EXPECT_TRUE(seen().empty());
    EXPECT_FALSE(g_AtDangerousGround.called);
}

// The worn things of the local player that are used up come off at its frame step.
class PlayerItemsTest : public ItemFixture {};

TEST_F(PlayerItemsTest, UsedUpThingsComeOffAtTheFrameStep) {
    PlayerClient player(world.get());
    Model* saved = model;
    // Turns the fixture to the player while the things are given and worn. The old pointer is put
    // back at the end, since this player is gone after the test.
    model = &player;
    for (StatValue* value : {&player.m_Level, &player.m_aAttributes[0], &player.m_aAttributes[1],
                             &player.m_aAttributes[2], &player.m_aAttributes[3], &player.m_aAttributes[4],
                             &player.m_aAttributes[5], &player.m_aAttributes[6]}) {
        value->fBase = 9.0f;
    }
    // Has to follow the new base values, or what is derived from them would still rest on the old
    // ones.
    player.UpdateDerivedStats();
    ThingPreset& plain = Preset(30);
    ThingPreset& repairable = Preset(31);
    repairable.m_uRepairFlags = 1;
    Thing* broken = Give(plain, 100);
    Thing* mended = Give(repairable, 101);
    ASSERT_EQ(PlaceFromBackpack(broken), 0);
    ASSERT_EQ(PlaceFromBackpack(mended), 0);
    // Worn out only after being put on, so the placing itself dealt with things in working
    // condition.
    broken->m_fCondition = 0.0f;
    mended->m_fCondition = 0.0f;
    player.Step(0.01f);
    // At condition 0 the thing without repair flags comes off, while the one with a flag set stays
    // worn.
    EXPECT_EQ(findThing(player.m_Worn, 100), nullptr);
    EXPECT_EQ(findThing(player.m_Worn, 101), mended);
    model = saved;
}

TEST_F(CreatureTest, TheLocalPlayerAccessorsAreSafeWithoutAPlayer) {
    Model* saved = g_pPlayer;
    g_pPlayer = nullptr;
    // Filled beforehand to show that a failed call leaves the caller's position untouched.
    D3DXVECTOR3 position(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(localPlayerSubject(), nullptr);
    EXPECT_EQ(localPlayerAlive(), 0);
    EXPECT_FALSE(localPlayerPosition(&position));
    EXPECT_EQ(position, D3DXVECTOR3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(localPlayerMayRun());
    EXPECT_FALSE(localPlayerInCombat());
    // This setter and the motion reset below have no result to check: without a player they must
    // simply return.
    setLocalPlayerLookPitch(0.5f);
    EXPECT_EQ(localPlayerMesh(), nullptr);
    // The neutral scale, so callers can multiply by it without asking whether there is a player.
    EXPECT_EQ(localPlayerScale(), 1.0f);
    resetLocalPlayerMotion();
    // With a player they read and write it.
    PlayerClient player(world.get());
    g_pPlayer = &player;
    player.m_vPos = D3DXVECTOR3(7.0f, 8.0f, 9.0f);
    player.m_vVelocity = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    player.m_bCombat = 1;
    player.m_bCanRun = 0;
    // The cast selects the CameraSubject base of the player, whose address may differ from that of
    // the whole object.
    EXPECT_EQ(localPlayerSubject(), static_cast<CameraSubject*>(&player));
    EXPECT_EQ(localPlayerAlive(), 1);
    EXPECT_TRUE(localPlayerPosition(&position));
    EXPECT_EQ(position, player.m_vPos);
    EXPECT_FALSE(localPlayerMayRun());
    EXPECT_TRUE(localPlayerInCombat());
    setLocalPlayerLookPitch(0.5f);
    EXPECT_EQ(player.m_fLookPitch, 0.5f);
    resetLocalPlayerMotion();
    EXPECT_EQ(player.m_vVelocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    // Being alive follows the active flag, so an existing player can still count as dead.
    player.m_bActive = 0;
    EXPECT_EQ(localPlayerAlive(), 0);
    g_pPlayer = saved;
}

// A teleport puts the local player at rest at the place: every position it interpolates or falls back
// to goes with it, the heading comes within half a turn either way, turning and motion stop.
TEST_F(CreatureTest, TheTeleportPutsTheLocalPlayerAtRestAtThePlace) {
    Model* saved = g_pPlayer;
    g_pPlayer = nullptr;
    const D3DXVECTOR3 place(400.0f, 37.5f, 200.0f);
    // Without a player the teleport reports false and has nothing to move.
    EXPECT_FALSE(teleportLocalPlayer(place, 0.0f));
    PlayerClient player(world.get());
    g_pPlayer = &player;
    player.m_vPos = player.m_vPrevPos = player.m_vLastValidPos = D3DXVECTOR3(200.0f, 34.5f, 200.0f);
    // An index other than 0 lets the checks tell entry 0 from the current entry, as both must hold
    // the new place.
    player.m_iRingIndex = 5;
    for (D3DXVECTOR3& point : player.m_avPosRing) {
        point = player.m_vPos;
    }
    player.m_dSimTime = 0.12;
    player.m_fTurnRate = 1.0f;
    player.m_vVelocity = D3DXVECTOR3(2.0f, -3.0f, 0.0f);
    // Whole turns are taken off or added until the heading is within half a turn: 4.712389 is 3 pi
    // / 2 and becomes -pi / 2, and -7.853982 is -5 pi / 2 and becomes -pi / 2 as well.
    const struct {
        float heading;
        float expected;
    } cases[] = {{0.0f, 0.0f}, {1.5707963f, 1.5707963f}, {4.712389f, -1.5707963f}, {-7.853982f, -1.5707963f}};
    for (const auto& c : cases) {
        ASSERT_TRUE(teleportLocalPlayer(place, c.heading));
        EXPECT_NEAR(player.m_fHeading, c.expected, 1e-5f) << c.heading;
    }
    EXPECT_EQ(player.m_vPos, place);
    EXPECT_EQ(player.m_vPrevPos, place);
    EXPECT_EQ(player.m_vLastValidPos, place);
    EXPECT_EQ(player.m_avPosRing[0], place);
    EXPECT_EQ(player.m_avPosRing[5], place);
    EXPECT_EQ(player.m_dSimTime, 0.0);
    EXPECT_EQ(player.m_fTurnRate, 0.0f);
    EXPECT_EQ(player.m_vVelocity, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    // A later step out of the world comes back to the teleport's place, not the one before it.
    player.m_vPos = D3DXVECTOR3(5.0f, 37.5f, 200.0f);
    // Returns to the last valid position, which would still be the old place if the teleport had
    // not moved it.
    player.ClampToWorld();
    EXPECT_EQ(player.m_vPos, place);
    // Put back before the local player is destroyed, so the global does not point at a dead
    // object.
    g_pPlayer = saved;
}
