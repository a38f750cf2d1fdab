// ActionInstance::Execute through the handler harness: cooldowns, costs, the current step, the other
// creatures' use time, refusals and missing handlers.

#include "logic/Action.h"
#include "logic/ActionHandlers.h"
#include "logic/ActionInstance.h"
#include "logic/RecordReader.h"
#include "logic/Shoot.h"
#include "tests/logic/HandlerHarness.h"

namespace {

// Handler indexes of the test catalogue.
constexpr int32_t kAccepting = 100; // runs, sends its first parameter with SendValue
constexpr int32_t kRefusing = 101;  // refuses after changing the model
constexpr int32_t kUnhandled = 183; // an entry the table leaves empty
constexpr int32_t kHit = 102;       // records the shot that runs it
constexpr int32_t kEmptyEntry = 31; // an empty entry of the table

// Filled by the handlers below with the first parameter of each call. It outlives a test, so SetUp
// empties it.
std::vector<int32_t> g_SeenParams;

// Returning 0 accepts the step. The value goes out through the model's owner, the offline world,
// where RunRow compares it with the row's sends. The id sent is the one in the step record, which
// is why the combat stance shows up as step 0.
int acceptingHandler(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    g_SeenParams.push_back(params[0]);
    Model* model = subject->AsModel();
    model->m_pOwner->SendValue(step->m_iStepId, params[0]);
    return 0;
}

// Any nonzero answer is a refusal: Execute turns this 1 into 500 and leaves the cost, the last use
// and the current step alone.
int refusingHandler(ActionSubject* subject, ActionStep*, int32_t*, RecordReader*) {
    subject->AsModel()->m_iQueuedStep = 4242;
    return 1;
}

Shoot* g_pHitShot = nullptr;

// Accepts only a call without a record reader, which is how a hit step is run from the creature's
// hit list.
int hitRecorder(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader* reader) {
    g_pHitShot = subject->AsShoot();
    g_SeenParams.push_back(params[0]);
    return reader == nullptr ? 0 : 1;
}

class ExecuteTest : public HandlerHarness {
protected:
    // The handler table is shared by the whole process, so each index set here is emptied again in
    // TearDown. Nothing is installed for kUnhandled and kEmptyEntry: their steps exist in the
    // catalogue but have no handler. Actions 0 and 476 are needed because the default instance
    // switches between them with combat mode.
    void SetUp() override {
        setActionHandler(0, acceptingHandler);
        setActionHandler(kAccepting, acceptingHandler);
        setActionHandler(kRefusing, refusingHandler);
        setActionHandler(476, acceptingHandler);
        setActionHandler(kHit, hitRecorder);
        ActionFile idle = OneStepAction(0, 5.0f);
        ActionFile stance = OneStepAction(476, 5.0f);
        LoadActions({idle, OneStepAction(kAccepting, 1.5f, 5.0f, 2.0f),
                     OneStepAction(kRefusing, 0.0f, 1.0f, 1.0f), OneStepAction(kUnhandled), stance,
                     OneStepAction(kHit), OneStepAction(kEmptyEntry)});
        g_SeenParams.clear();
    }
    void TearDown() override {
        for (int32_t index : {0, kAccepting, kRefusing, 476, kHit}) {
            setActionHandler(index, nullptr);
        }
    }
};

// Step ids are the action number times 16, so the accepting step is 1600 and current step 48
// belongs to action 3. That step has a cooldown of 1.5 and costs 5 physical and 2 mental. Last
// used at 10.0, it is refused at 11.4 and runs at exactly 11.5, leaving 95 and 98. A cost must
// leave more than zero: 5.0 physical is refused, 5.01 passes with 0.01 left. Another creature pays
// nothing, and its last use is set 0.2 back, 19.8 at time 20.0.
TEST_F(ExecuteTest, CooldownsCostsAndTheCurrentStep) {
    const int32_t step = kAccepting << 4;
    const CreatureStart used = CreatureStart().LastUse(10.0);
    const HandlerRow rows[] = {
        HandlerRow("inside the cooldown", used, step)
            .At(11.4)
            .Answer(500)
            .Fields({{"current step", 0}, {"last use", 10.0}, {"physical", 100.0}}),
        HandlerRow("after the cooldown", used, step, {7})
            .At(11.5)
            .Fields({{"current step", step}, {"last use", 11.5}, {"physical", 95.0}, {"mental", 98.0}})
            .Sends({{11, step, 7, {}}}),
        HandlerRow("a cost that leaves nothing", CreatureStart().Physical(5.0f), step)
            .Answer(500)
            .Fields({{"physical", 5.0}, {"current step", 0}}),
        HandlerRow("a cost that leaves a little", CreatureStart().Physical(5.01f), step)
            .Fields({{"physical", 0.01}})
            .Sends({{11, step, 0, {}}}),
        HandlerRow("another creature is not charged",
                   CreatureStart().Other(demo::kCreatureWolf).Physical(1.0f).Mental(1.0f), step)
            .At(20.0)
            .Fields({{"physical", 1.0}, {"mental", 1.0}, {"last use", 19.8}, {"current step", step}})
            .Sends({{11, step, 0, {}}}),
        HandlerRow("a refusal changes nothing", CreatureStart().Current(48), kRefusing << 4)
            .Answer(500)
            .Fields({{"current step", 48}, {"physical", 100.0}, {"last use", 0.0}}),
        HandlerRow("a missing handler", CreatureStart().Current(48), kUnhandled << 4)
            .Answer(500)
            .Fields({{"current step", 48}}),
        HandlerRow("handler index 31", CreatureStart().Current(48), kEmptyEntry << 4)
            .Answer(500)
            .Fields({{"current step", 48}, {"last use", 0.0}}),
    };
    for (const HandlerRow& row : rows) {
        RunRow(row);
    }
}

// The rows run at 10.0 with a last use of 9.9, only 0.1 into a cooldown of 5.0, and still succeed.
// Idling keeps the current step 96 unless the parameter is -1, which sets it to 0.
TEST_F(ExecuteTest, TheDefaultInstanceNeverCoolsDown) {
    const CreatureStart walking = CreatureStart().Current(96).LastUse(9.9);
    const HandlerRow rows[] = {
        HandlerRow("idle", walking, 0, {3}).Fields({{"current step", 96}}).Sends({{11, 0, 3, {}}}),
        HandlerRow("idle with -1", walking, 0, {-1}).Fields({{"current step", 0}}).Sends({{11, 0, -1, {}}}),
        HandlerRow("combat stance", CreatureStart().InCombat().LastUse(9.9), 0)
            .Fields({{"combat", 1}})
            .Sends({{11, 0, 0, {}}}),
    };
    for (const HandlerRow& row : rows) {
        RunRow(row);
    }
}

TEST_F(ExecuteTest, ADefaultInstanceWithoutAStepRefuses) {
    Model& model = Prepare(CreatureStart{}, 0);
    // The list's sentinel is the default instance. Without a step record Execute has to refuse and
    // log before it reaches a handler.
    ActionInstance* instance = model.m_Steps.Sentinel();
    instance->m_pStep = nullptr;
    CapturedLog log;
    int32_t params[1] = {0};
    EXPECT_EQ(instance->Execute(10.0, params), 500);
    EXPECT_TRUE(log.contains("step 0 has no step record and is refused")) << log.text();
}

// Entering and leaving combat both swap the step record of the default instance and stop
// horizontal movement, keeping the vertical speed. The velocity is set again in between because
// the first switch has already zeroed x and z.
TEST_F(ExecuteTest, CombatModeSwitchesTheDefaultInstance) {
    Model& model = Prepare(CreatureStart{}, 0);
    model.m_vVelocity = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    model.EnterCombatMode();
    EXPECT_EQ(model.m_bCombat, 1);
    EXPECT_EQ(model.m_Steps.Sentinel()->m_pStep, findStep(476 << 4));
    // OneStepAction gives this step the id 7616 (476 times 16), yet the loaded record carries 0,
    // so the stance passes for the default step while findStep still finds it under 7616.
    EXPECT_EQ(findStep(476 << 4)->m_iStepId, 0);
    EXPECT_EQ(model.m_vVelocity, D3DXVECTOR3(0.0f, 2.0f, 0.0f));
    model.m_vVelocity = D3DXVECTOR3(1.0f, 2.0f, 3.0f);
    model.LeaveCombatMode();
    EXPECT_EQ(model.m_bCombat, 0);
    EXPECT_EQ(model.m_Steps.Sentinel()->m_pStep, findStep(0));
    EXPECT_EQ(model.m_vVelocity, D3DXVECTOR3(0.0f, 2.0f, 0.0f));
}

TEST_F(ExecuteTest, ModelsGetTheirStartingInstancesOnlyWhereStepsExist) {
    // The log capture has to exist before the creature, whose constructor reports the missing
    // step.
    CapturedLog log;
    ProbeCreature model(world.get(), demo::kCreatureWolf, 5, D3DXVECTOR3(0, 0, 0));
    // The catalogue has action 183 but not 184, so one instance is made. The default instance is
    // not counted.
    EXPECT_EQ(model.m_Steps.Count(), 1);
    EXPECT_EQ(model.m_Steps.Find(183 << 4)->m_iStepId, 183 << 4);
    EXPECT_TRUE(log.contains("action 184 has no first step")) << log.text();
    EXPECT_EQ(model.m_Steps.Sentinel()->m_pStep, findStep(0));
}

TEST_F(ExecuteTest, ShotsOnTheHitListRunTheirHitStepWhileTheCreatureLives) {
    Model& model = Prepare(CreatureStart().Other(demo::kCreatureWolf), 0);
    Shoot withStep;
    withStep.m_pHitStep = findStep(kHit << 4);
    Shoot withoutStep;
    // The shot without a hit step comes first, to show that it is skipped and does not stop the
    // one after it. The handler's parameter is the id of the creature that was hit, and the list
    // is empty afterwards.
    model.m_apHits[0] = &withoutStep;
    model.m_apHits[1] = &withStep;
    model.m_iHitCount = 2;
    model.UpdateMotion(0.05f);
    EXPECT_EQ(g_pHitShot, &withStep);
    EXPECT_EQ(g_SeenParams, std::vector<int32_t>{kOtherId});
    EXPECT_EQ(model.m_iHitCount, 0);
    g_SeenParams.clear();
    // The count is raised again for an inactive creature, and this time no handler may run.
    model.m_iHitCount = 2;
    model.m_bActive = 0;
    model.UpdateMotion(0.05f);
    EXPECT_TRUE(g_SeenParams.empty());
}

} // namespace
