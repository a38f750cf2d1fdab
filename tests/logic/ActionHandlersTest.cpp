// The handler table and the shared pieces of the step protocol: the index map, the categories, the
// network's registrations, ComputeHit, the step timer, facing, requests and answers.

#include "logic/ActionHandlers.h"
#include "engine/LittleEndian.h"
#include "logic/Action.h"
#include "logic/ActionInstance.h"
#include "logic/RecordReader.h"
#include "logic/StepProtocol.h"
#include "platform/sys/CrtRand.h"
#include "tests/logic/HandlerHarness.h"

#include <cmath>
#include <numbers>

namespace {

bool isNullEntry(int index) {
    const int ranges[][2] = {{31, 31},   {117, 126}, {128, 137}, {170, 190}, {215, 226}, {255, 255},
                             {303, 339}, {381, 381}, {396, 396}, {443, 443}, {505, 505}};
    for (const auto& range : ranges) {
        if (index >= range[0] && index <= range[1]) {
            return true;
        }
    }
    return false;
}

TEST(ActionHandlerTable, NullEntriesStayNullAndTheBasicEntriesAreSet) {
    RegisterActionHandlers();
    for (int index = 0; index < kActionCount; ++index) {
        if (isNullEntry(index)) {
            EXPECT_EQ(g_pfnActionHandlers[index], nullptr) << index;
        }
    }
    for (int index : {52, 55, 60,  61,  127, 456, 470, 502, 32,  33,  34, 35,
                      36, 37, 493, 494, 495, 496, 497, 498, 499, 500, 501}) {
        EXPECT_EQ(g_pfnActionHandlers[index], &NoAction) << index;
    }
    EXPECT_EQ(g_pfnActionHandlers[468], &RefuseAction);
    EXPECT_EQ(g_pfnActionHandlers[469], &RefuseAction);
    EXPECT_EQ(actionHandlerAt(-1), nullptr);
    EXPECT_EQ(actionHandlerAt(512), nullptr);
    int32_t params[1] = {0};
    EXPECT_EQ(NoAction(nullptr, nullptr, params, nullptr), 0);
    EXPECT_EQ(RefuseAction(nullptr, nullptr, params, nullptr), 1);
    DeleteActions();
}

TEST(ActionHandlerTable, CategoriesFollowTheTable) {
    RegisterActionHandlers();
    const struct {
        int action;
        uint8_t category;
    } cases[] = {{0, 0},   {1, 1},   {14, 1},  {16, 0},  {20, 1},  {26, 1},  {28, 1},  {29, 0},  {32, 2},
                 {35, 2},  {36, 0},  {38, 3},  {46, 3},  {47, 2},  {48, 3},  {49, 4},  {60, 4},  {61, 0},
                 {457, 4}, {458, 3}, {460, 2}, {466, 4}, {468, 2}, {470, 4}, {471, 3}, {473, 2}, {475, 0},
                 {493, 3}, {494, 4}, {497, 4}, {498, 3}, {501, 4}, {510, 2}, {511, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(g_apActions[c.action]->m_uCategory, c.category) << c.action;
    }
    DeleteActions();
    for (Action* action : g_apActions) {
        EXPECT_EQ(action, nullptr);
    }
}

TEST(ActionHandlerTable, RegistrationsOutsideTheTableAreRefused) {
    CapturedLog log;
    setActionHandler(512, &RefuseAction);
    setActionHandler(-3, &RefuseAction);
    EXPECT_TRUE(log.contains("handler index 512 lies outside the table")) << log.text();
    EXPECT_TRUE(log.contains("handler index -3 lies outside the table"));
}

// A handler of the network's entries that records the reader it was given.
RecordReader* g_pSeenReader = reinterpret_cast<RecordReader*>(1);

int readingHandler(ActionSubject*, ActionStep*, int32_t* params, RecordReader* reader) {
    g_pSeenReader = reader;
    params[0] = reader != nullptr ? reader->U8() : -7;
    return 0;
}

class NetworkEntries : public HandlerHarness {
protected:
    void TearDown() override {
        setActionHandler(36, &NoAction);
        setActionHandler(497, &NoAction);
    }
};

TEST_F(NetworkEntries, AnswerZeroUntilRegisteredThenGetTheMessage) {
    LoadDemo();
    Model& model = Prepare(CreatureStart{}, demo::kStepShoutHeard);
    ActionInstance& heard = *model.m_Steps.Find(demo::kStepShoutHeard);
    int32_t params[1] = {5};
    EXPECT_EQ(heard.Execute(10.0, params), 0);
    EXPECT_EQ(params[0], 5);
    // Registered after the actions exist: the loaded step takes the handler at once.
    setActionHandler(36, readingHandler);
    const uint8_t message[] = {0x2A, 0x01};
    RecordReader reader(message, sizeof(message));
    EXPECT_EQ(heard.Execute(11.0, params, &reader), 0);
    EXPECT_EQ(g_pSeenReader, &reader);
    EXPECT_EQ(params[0], 0x2A);
    EXPECT_EQ(reader.Position(), 1u);
    EXPECT_EQ(heard.Execute(12.0, params), 0);
    EXPECT_EQ(g_pSeenReader, nullptr);
    EXPECT_EQ(params[0], -7);
    // A registration made before the world logic holds for the steps it loads.
    setActionHandler(497, readingHandler);
    world.reset();
    LoadDemo();
    EXPECT_EQ(findStep(497 << 4)->m_pfnHandler, &readingHandler);
    EXPECT_EQ(findStep(demo::kStepShoutHeard)->m_pfnHandler, &readingHandler);
}

// ComputeHit on a catalogue written for it: action 5 with rows for type 16 (attack type 0 weighted by
// lost health), action 70 (step 1120), action 6 with two equal weights, and the fall and jump steps.
class ComputeHitTest : public HandlerHarness {
protected:
    void SetUp() override {
        ActionFile rows = OneStepAction(5);
        rows.weight[demo::kCreatureWolf][0] = 1;
        rows.animation[demo::kCreatureWolf][0] = 5;
        rows.animation[demo::kCreatureWolf][3] = 9;
        rows.animation[demo::kRaceHirudon][2] = -1;
        ActionFile late = OneStepAction(70);
        late.animation[demo::kCreatureWolf][0] = 11;
        late.animation[demo::kCreatureWolf][2] = 12;
        ActionFile pair = OneStepAction(6);
        pair.animation[demo::kCreatureWolf][0] = 1;
        pair.weight[demo::kCreatureWolf][0] = 2;
        pair.animation[demo::kCreatureWolf][1] = 2;
        pair.weight[demo::kCreatureWolf][1] = 2;
        ActionFile fall = OneStepAction(1);
        fall.animation[demo::kCreatureWolf][0] = 3;
        ActionFile jump = OneStepAction(16);
        jump.animation[demo::kCreatureWolf][0] = 3;
        LoadActions({rows, late, pair, fall, jump});
        model = &Prepare(CreatureStart().Type(demo::kCreatureWolf), 0);
        model->m_pMesh = &mesh;
    }
    void TearDown() override { TakeMeshes(); }

    int Hit(int32_t step, int32_t param, float health = 100.0f) {
        model->m_Health.fCurrent = health;
        int32_t params[1] = {param};
        ComputeHit(model, findStep(step), params);
        lastParam = params[0];
        return (params[0] >> 4) & 7;
    }

    FakeCreatureMesh mesh{services.events, "body"};
    Model* model = nullptr;
    int32_t lastParam = 0;
};

TEST_F(ComputeHitTest, LostHealthWeighsAttackTypeOne) {
    EXPECT_EQ(Hit(5 << 4, 0x7FFF, 30.0f), 0);
    EXPECT_EQ(lastParam, 0x0F0F);
    EXPECT_EQ(model->m_iAnim, 5);
    EXPECT_EQ(model->m_iAttackMark, 1);
}

TEST_F(ComputeHitTest, WithoutAnyWeightThePreviousTypeStays) {
    // Another creature replays type 3 from its parameter; that call's type is the previous one.
    model->m_bLocal = 0;
    EXPECT_EQ(Hit(5 << 4, 3 << 4), 3);
    EXPECT_EQ(model->m_iAnim, 9);
    EXPECT_EQ(Hit(5 << 4, 0xFFFF), 7);
    EXPECT_EQ(lastParam, 0x0F7F);
    EXPECT_EQ(Hit(5 << 4, 3 << 4), 3);
    model->m_bLocal = 1;
    EXPECT_EQ(Hit(5 << 4, 0, 50.0f), 3);
    EXPECT_EQ(Hit(5 << 4, 0, 40.0f), 3);
}

TEST_F(ComputeHitTest, StepsOfLaterActionsAlwaysUseTypeZero) {
    model->m_bLocal = 0;
    EXPECT_EQ(Hit(1120, 2 << 4), 2);
    EXPECT_EQ(model->m_iAnim, 11);
}

TEST_F(ComputeHitTest, AMissingAnimationAsksFor255AndPlaysZero) {
    model->m_iType = demo::kRaceHirudon;
    model->m_bLocal = 0;
    model->m_iAnim = 7;
    Hit(5 << 4, 2 << 4);
    EXPECT_EQ(model->m_iAnim, 0);
}

TEST_F(ComputeHitTest, TypesOutsideTheTablesKeepTypeZeroAndPlayNothing) {
    model->m_iType = 80;
    model->m_iAnim = 7;
    EXPECT_EQ(Hit(5 << 4, 0x3F), 0);
    EXPECT_EQ(model->m_iAnim, 7);
    EXPECT_EQ(lastParam, 0x0F);
}

TEST_F(ComputeHitTest, BlendsUnlessTheStepContinuesOrFallsOrJumps) {
    model->m_bLocal = 0;
    const struct {
        const char* name;
        int32_t currentStep;
        bool blended;
        int32_t step;
    } cases[] = {{"a new step", 96, true, 5 << 4},
                 {"the current step", 5 << 4, false, 5 << 4},
                 {"after a fall", 16, false, 5 << 4},
                 {"the fall step", 96, false, 16},
                 {"the jump step", 96, false, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model->m_iAnim = 40;
        model->m_fAnimTime = 77.0f;
        model->m_iCurrentStep = c.currentStep;
        services.events.clear();
        Hit(c.step, 3 << 4);
        EXPECT_EQ(services.events, c.blended ? EventList{"blend 300"} : EventList{});
        EXPECT_EQ(model->m_fAnimTime, c.blended ? 77.0f : 0.0f);
    }
}

TEST_F(ComputeHitTest, TheLotteryIsSeededAndFollowsTheWeights) {
    crtSrand(1234);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) {
        first.push_back(Hit(6 << 4, 0));
    }
    crtSrand(1234);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Hit(6 << 4, 0), first[i]);
    }
    int ones = 0;
    for (int i = 0; i < 10000; ++i) {
        ones += Hit(6 << 4, 0);
    }
    EXPECT_NEAR(ones, 5000, 250);
}

TEST(StepProtocol, RequestsAndAnswers) {
    FakeServices services;
    ScratchGameDir dir("protocol");
    OfflineWorld world(demo::kRaceHirudon, D3DXVECTOR3(0, 0, 0));
    Model& model = *world.Local();
    leaveRequest(model, 53, 77);
    EXPECT_EQ((model.m_abRequest[4] | model.m_abRequest[5] << 8 | model.m_abRequest[6] << 16), 848 << 11);
    EXPECT_EQ(readLeI32(model.m_abRequest + 7), 77);
    EXPECT_EQ(model.m_iRequestLength, 11);
    EXPECT_EQ(model.m_bRequestPending, 1);
    for (unsigned int seed : {1u, 77u, 4096u}) {
        crtSrand(seed);
        const uint32_t low = static_cast<uint32_t>(crtRand()) & 0xFFF;
        const uint32_t high = static_cast<uint32_t>(crtRand()) & 0xFFF;
        crtSrand(seed);
        const uint32_t yes = static_cast<uint32_t>(answerParameter(5));
        EXPECT_EQ(yes & 1, 1u);
        EXPECT_EQ((yes >> 8) & 0xFFF, low);
        EXPECT_EQ(yes >> 20, high);
        EXPECT_EQ(yes & 0xFE, 0u);
        crtSrand(seed);
        EXPECT_EQ(static_cast<uint32_t>(answerParameter(0)), yes & ~1u);
    }
}

TEST(StepProtocol, StepTimersAndFacing) {
    EventList events;
    FakeServices services;
    ScratchGameDir dir("facing");
    OfflineWorld world(demo::kRaceHirudon, D3DXVECTOR3(0, 0, 0));
    Model& model = *world.Local();
    FakeCreatureMesh mesh(events, "body");
    mesh.lengths[3] = 1234;
    mesh.lengths[4] = 99;
    EXPECT_EQ(animationSteps(model, 3), 0.0f);
    const LentMesh lent(model, mesh);
    EXPECT_FLOAT_EQ(animationSteps(model, 3), 1.2f);
    EXPECT_FLOAT_EQ(animationSteps(model, 4), 0.0f);
    const struct {
        const char* name;
        float heading;
        D3DXVECTOR3 target;
        float turn; // radians over the timer
    } cases[] = {
        {"ahead", 0.0f, {0, 0, -10}, std::acos(0.999f)},
        {"to the right", 0.0f, {10, 0, 0}, -std::numbers::pi_v<float> / 2},
        {"to the left", 0.0f, {-10, 0, 0}, std::numbers::pi_v<float> / 2},
        {"behind", 0.0f, {0, 0, 10}, std::acos(-0.999f)},
        {"turned", std::numbers::pi_v<float> / 2, {0, 0, -10}, -std::numbers::pi_v<float> / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model.m_vPos = D3DXVECTOR3(0, 0, 0);
        model.m_fHeading = c.heading;
        model.m_fStepTimer = 0.5f;
        turnToFace(model, c.target);
        EXPECT_NEAR(model.m_fTurnRate * 0.5f * 3.141592f, c.turn, 1e-4f);
    }
    model.m_fTurnRate = 0.25f;
    turnToFace(model, model.m_vPos);
    EXPECT_EQ(model.m_fTurnRate, 0.25f);
    model.m_fStepTimer = 0.0f;
    turnToFace(model, D3DXVECTOR3(5, 0, 5));
    EXPECT_EQ(model.m_fTurnRate, 0.25f);
}

} // namespace
