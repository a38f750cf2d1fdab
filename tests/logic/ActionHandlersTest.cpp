// The handler table and the shared pieces of the step protocol: the index map, the categories, the
// network's registrations, ComputeHit, the step timer, facing, requests and answers.

#include "logic/ActionHandlers.h"
#include "engine/LittleEndian.h"
#include "logic/Action.h"
#include "logic/ActionInstance.h"
#include "logic/BallManager.h"
#include "logic/HolderActions.h"
#include "logic/RecordReader.h"
#include "logic/StepProtocol.h"
#include "logic/StructureActions.h"
#include "logic/TavernActions.h"
#include "logic/TradeActions.h"
#include "platform/sys/CrtRand.h"
#include "tests/logic/HandlerHarness.h"

#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <string>

namespace {

// Tells whether a table entry is meant to have no handler, by scanning ranges whose two ends both
// belong to them; a single entry repeats its number. The ranges hold 96 entries, which together
// with the 416 named in kIndexMap make up the table's 512. Giving a handler to one of these
// entries means changing the range here, adding a row there and raising the 416.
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
    // These entries hold a real function, not null. 32 to 37 and 493 to 501 are among those the
    // network may replace, so a test that registers a handler there has to put NoAction back.
    for (int index : {52, 55, 60,  61,  127, 456, 470, 502, 32,  33,  34, 35,
                      36, 37, 493, 494, 495, 496, 497, 498, 499, 500, 501}) {
        EXPECT_EQ(g_pfnActionHandlers[index], &NoAction) << index;
    }
    EXPECT_EQ(g_pfnActionHandlers[468], &RefuseAction);
    EXPECT_EQ(g_pfnActionHandlers[469], &RefuseAction);
    // Indices just outside either end give null instead of reading beyond the table.
    EXPECT_EQ(actionHandlerAt(-1), nullptr);
    EXPECT_EQ(actionHandlerAt(512), nullptr);
    int32_t params[1] = {0};
    // Subject, step and reader are all null, so neither handler may use them. The two differ only
    // in their answer: 0 from NoAction, 1 from RefuseAction.
    EXPECT_EQ(NoAction(nullptr, nullptr, params, nullptr), 0);
    EXPECT_EQ(RefuseAction(nullptr, nullptr, params, nullptr), 1);
    DeleteActions();
}

// The index map: the handler of every entry by name, with its address where the handler is known
// outside its family's file. Entries of one name must hold one function, entries of two names two.
struct HandlerEntries {
    int first;
    int last;
    const char* name;
};

// Both ends of a row belong to it. A name may own several rows, in any order: TurnToFaceAction has
// 18 and also 63. An index in no row must be one that isNullEntry accepts.
const HandlerEntries kIndexMap[] = {
    {0, 0, "IdleAction"},
    {1, 1, "FallAction"},
    {2, 3, "SideStepAction"},
    {4, 4, "JumpAction"},
    {5, 5, "RunAction"},
    {6, 6, "WalkAction"},
    {7, 8, "TurnAction"},
    {9, 9, "WalkBackAction"},
    {10, 11, "WalkTurnAction"},
    {12, 13, "WalkBackTurnAction"},
    {14, 14, "JumpTakeOffAction"},
    {15, 15, "JumpCrouchAction"},
    {16, 16, "StandingJumpAction"},
    {17, 17, "ComboAction"},
    {18, 18, "TurnToFaceAction"},
    {63, 63, "TurnToFaceAction"},
    {19, 19, "LandAction"},
    {20, 20, "StopAction"},
    {21, 22, "RunTurnAction"},
    {23, 23, "RunBackAction"},
    {24, 25, "RunBackTurnAction"},
    {26, 26, "DieAction"},
    {27, 27, "RespawnAction"},
    {28, 28, "DeadAction"},
    {29, 29, "ApproachTargetAction"},
    {30, 30, "WalkToPointAction"},
    {32, 37, "NoAction"}, // the chat entries until the network registers them
    {38, 38, "EquipThingAction"},
    {39, 39, "UnequipThingAction"},
    {40, 40, "UseStructureAction"},
    {41, 41, "BuyItemAction"},
    {42, 42, "SellItemAction"},
    {43, 43, "RepairAction"},
    {44, 44, "EnterStructureAction"},
    {45, 45, "IntroduceAction"},
    {46, 46, "ChooseCharacterAction"},
    {47, 47, "SelectCharacterAction"},
    {48, 52, "NoAction"},
    {53, 54, "SendRequestAction"},
    {55, 55, "NoAction"},
    {56, 56, "HolderContentsMessageAction"},
    {57, 57, "HolderOwnerMessageAction"},
    {58, 58, "CharactersRequestAction"},
    {59, 59, "SendActiveCharacterAction"},
    {60, 61, "NoAction"},
    {62, 62, "WeaponBlowAction"},
    {64, 116, "MeleeSkillAttackAction"},
    {127, 127, "NoAction"},
    {138, 140, "SimpleAttackAction"},
    {141, 169, "MeleeSkillAttackAction"},
    {191, 214, "SimpleAttackAction"},
    {227, 236, "MeleeReachAttackAction"},
    {237, 237, "UsePotionAction"},
    {238, 238, "GivePotionAction"},
    {239, 254, "MeleeReachAttackAction"},
    {256, 261, "GestureAction"},
    {262, 262, "SelfSpellAction"},
    {263, 290, "GestureAction"},
    {291, 291, "HostileSpellAction"},
    {292, 292, "GestureAction"},
    {293, 293, "FriendlySpellAction"},
    {294, 294, "HostileSpellAction"},
    {295, 295, "SelfSpellAction"},
    {296, 296, "FriendlySpellAction"},
    {297, 297, "HostileSpellAction"},
    {298, 298, "SelfSpellAction"},
    {299, 299, "FriendlySpellAction"},
    {300, 300, "HostileSpellAction"},
    {301, 301, "SelfSpellAction"},
    {302, 302, "FriendlySpellAction"},
    {340, 348, "MeleeReachAttackAction"},
    {349, 373, "MeleeSkillAttackAction"},
    {374, 375, "MeleeReachAttackAction"},
    {376, 380, "MeleeSkillAttackAction"},
    {382, 395, "SimpleAttackAction"},
    {397, 442, "SimpleAttackAction"},
    {444, 448, "SimpleAttackAction"},
    {449, 449, "LaunchGuidedShotAction"},
    {450, 450, "GuideShotAction"},
    {451, 455, "RangedAttackAction"},
    {456, 457, "NoAction"},
    {458, 458, "TransactionAnswerAction"},
    {459, 459, "NoAction"},
    {460, 460, "SendTradeOfferAction"},
    {461, 461, "NoAction"},
    {462, 462, "TransactionAcceptAction"},
    {463, 463, "NoAction"},
    {464, 464, "QuitTradeAction"},
    {465, 466, "NoAction"},
    {467, 467, "OpenTransactionAction"},
    {468, 469, "RefuseAction"},
    {470, 470, "NoAction"},
    {471, 471, "SectorQueryAction"},
    {472, 472, "SetHealthPercentAction"},
    {473, 473, "AddFameAction"},
    {474, 474, "AddExperienceAction"},
    {475, 475, "WeaponChangeAction"},
    {476, 476, "CombatIdleAction"},
    {477, 477, "SheatheWeaponsAction"},
    {478, 478, "LeaveCombatAction"},
    {479, 479, "DrawWeaponsAction"},
    {480, 480, "EnterCombatAction"},
    {481, 481, "NoAction"},
    {482, 482, "QuitTavernAction"},
    {483, 483, "NoAction"},
    {484, 484, "TavernReserveAction"},
    {485, 485, "NoAction"},
    {486, 486, "TavernUpgradeAction"},
    {487, 487, "NoAction"},
    {488, 488, "TavernGetThingAction"},
    {489, 489, "NoAction"},
    {490, 490, "TavernPutThingAction"},
    {491, 491, "NoAction"},
    {492, 492, "TavernInsertAction"},
    {493, 502, "NoAction"}, // the party entries and the chat delivery until the network registers them
    {503, 503, "MapFeatureAction"},
    {504, 504, "EquipAmmunitionAction"},
    {506, 506, "EffectDisplayAction"},
    {507, 508, "GestureAction"},
    {509, 509, "PickUpFromHolderAction"},
    {510, 510, "SendHolderContentsAction"},
    {511, 511, "MapFeatureAction"},
};

// Handlers that the test can compare by address. A name in kIndexMap but not here is still checked
// for consistency: its entries must agree with each other and differ from those of every other
// name.
const std::map<std::string, ActionHandler> kKnownHandlers = {
    {"NoAction", NoAction},
    {"RefuseAction", RefuseAction},
    {"BuyItemAction", BuyItemAction},
    {"SellItemAction", SellItemAction},
    {"RepairAction", RepairAction},
    {"EnterStructureAction", EnterStructureAction},
    {"SectorQueryAction", SectorQueryAction},
    {"HolderContentsMessageAction", HolderContentsMessageAction},
    {"HolderOwnerMessageAction", HolderOwnerMessageAction},
    {"PickUpFromHolderAction", PickUpFromHolderAction},
    {"SendHolderContentsAction", SendHolderContentsAction},
    {"QuitTavernAction", QuitTavernAction},
    {"TavernReserveAction", TavernReserveAction},
    {"TavernUpgradeAction", TavernUpgradeAction},
    {"TavernGetThingAction", TavernGetThingAction},
    {"TavernPutThingAction", TavernPutThingAction},
    {"TavernInsertAction", TavernInsertAction},
    {"TransactionAnswerAction", TransactionAnswerAction},
    {"SendTradeOfferAction", SendTradeOfferAction},
    {"TransactionAcceptAction", TransactionAcceptAction},
    {"QuitTradeAction", QuitTradeAction},
    {"OpenTransactionAction", OpenTransactionAction},
};

// Expands the rows to one name per index, then walks the whole table. Each index must be either
// named and set, or unnamed and null. The names are then tied to functions in both directions: one
// function for a name, and one name for a function.
TEST(ActionHandlerTable, EveryEntryHoldsTheHandlerOfTheIndexMap) {
    RegisterActionHandlers();
    std::map<int, std::string> names;
    for (const HandlerEntries& entries : kIndexMap) {
        for (int index = entries.first; index <= entries.last; ++index) {
            // emplace reports false when the index already has a name, which catches overlapping
            // rows.
            EXPECT_TRUE(names.emplace(index, entries.name).second) << "entry " << index << " listed twice";
        }
    }
    // 512 entries less the 96 null ones. A forgotten row shows up here before the walk starts.
    ASSERT_EQ(names.size(), 416u);
    std::map<std::string, ActionHandler> byName;
    for (int index = 0; index < kActionCount; ++index) {
        const auto name = names.find(index);
        if (name == names.end()) {
            EXPECT_TRUE(isNullEntry(index)) << index;
            EXPECT_EQ(g_pfnActionHandlers[index], nullptr) << index;
            continue;
        }
        const ActionHandler handler = g_pfnActionHandlers[index];
        ASSERT_NE(handler, nullptr) << index << " " << name->second;
        // emplace keeps the function first seen under a name. Entry 2 stores the one for
        // SideStepAction, and entry 3 is then compared with it.
        const auto [held, first] = byName.emplace(name->second, handler);
        EXPECT_EQ(held->second, handler)
            << index << " holds another function than the other " << name->second << " entries";
        const auto known = kKnownHandlers.find(name->second);
        if (known != kKnownHandlers.end()) {
            EXPECT_EQ(handler, known->second) << index << " " << name->second;
        }
    }
    // Two names, two functions.
    std::set<ActionHandler> distinct;
    for (const auto& [name, handler] : byName) {
        // The insertion fails when the function is already there under another name.
        EXPECT_TRUE(distinct.insert(handler).second) << name << " shares its function with another handler";
    }
    DeleteActions();
}

TEST(ActionHandlerTable, CategoriesFollowTheTable) {
    RegisterActionHandlers();
    // Many samples sit on both sides of a change, such as 35 and 36 (2, then 0), 46 to 49 (3, 2,
    // 3, 4) and 60 and 61 (4, then 0), so a boundary moved by one entry is noticed.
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
    // Deleting must also null the pointers, or the table would go on pointing at destroyed
    // actions.
    for (Action* action : g_apActions) {
        EXPECT_EQ(action, nullptr);
    }
}

TEST(ActionHandlerTable, RegistrationsOutsideTheTableAreRefused) {
    CapturedLog log;
    // The last valid index is 511, so 512 is the first one past the end. A refused registration
    // shows only in the log, which must be captured before the call.
    setActionHandler(512, &RefuseAction);
    setActionHandler(-3, &RefuseAction);
    EXPECT_TRUE(log.contains("handler index 512 lies outside the table")) << log.text();
    EXPECT_TRUE(log.contains("handler index -3 lies outside the table"));
}

// A handler of the network's entries that records the reader it was given.
RecordReader* g_pSeenReader = reinterpret_cast<RecordReader*>(1);

int readingHandler(ActionSubject*, ActionStep*, int32_t* params, RecordReader* reader) {
    // The pointer starts out as 1, an address no reader has, so a null found here later means that
    // the handler ran without a message and not that it never ran.
    g_pSeenReader = reader;
    // Reads a single byte, which moves the reader on by one; -7 marks a call without a reader.
    params[0] = reader != nullptr ? reader->U8() : -7;
    return 0;
}

// Registrations live in a global table and last beyond a world, as the test below shows. Both
// entries therefore go back to NoAction, which the table tests expect to find in them.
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
    // Return value 0 and an untouched parameter are what NoAction gives; the 5 would have changed
    // under any handler that writes its parameter.
    EXPECT_EQ(params[0], 5);
    // Registered after the actions exist: the loaded step takes the handler at once.
    setActionHandler(36, readingHandler);
    const uint8_t message[] = {0x2A, 0x01};
    RecordReader reader(message, sizeof(message));
    EXPECT_EQ(heard.Execute(11.0, params, &reader), 0);
    EXPECT_EQ(g_pSeenReader, &reader);
    EXPECT_EQ(params[0], 0x2A);
    // The message has two bytes and the handler took one, so this also shows that the reader
    // itself was passed on and not a copy.
    EXPECT_EQ(reader.Position(), 1u);
    // Without a reader argument the handler gets null, not the reader of the call before.
    EXPECT_EQ(heard.Execute(12.0, params), 0);
    EXPECT_EQ(g_pSeenReader, nullptr);
    EXPECT_EQ(params[0], -7);
    // A registration made before the world logic holds for the steps it loads.
    setActionHandler(497, readingHandler);
    world.reset();
    LoadDemo();
    // A step's number is its action's number times 16, so action 497 has its first step at 7952.
    // The handler set for 36 before the reload must survive it as well.
    EXPECT_EQ(findStep(497 << 4)->m_pfnHandler, &readingHandler);
    EXPECT_EQ(findStep(demo::kStepShoutHeard)->m_pfnHandler, &readingHandler);
}

// ComputeHit on a catalogue written for it: action 5 with rows for type 16 (attack type 0 weighted by
// lost health), action 70 (step 1120), action 6 with two equal weights, and the fall and jump steps.
class ComputeHitTest : public HandlerHarness {
protected:
    // Rows are indexed by creature type and then by attack type, for weights and animations alike.
    // Every animation number in the wolf's rows of actions 5, 6 and 70 is different within its
    // action, so m_iAnim reveals which attack type was played. The Hirudon's -1 stands for a
    // missing animation.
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
        // The model only borrows the mesh, which is a member of the fixture.
        model->m_pMesh = &mesh;
    }
    void TearDown() override { TakeMeshes(); }

    // Runs ComputeHit once with the given health and returns the attack type it left in bits 4 to
    // 6 of the parameter: 0x0F7F gives 7. The whole parameter is kept in lastParam for tests that
    // check the other bits.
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
    // From 0x7FFF the low four bits and bits 8 to 11 remain. Bits 4 to 6 now hold the chosen type,
    // 0, and bit 7 and the bits from 12 up are cleared.
    EXPECT_EQ(lastParam, 0x0F0F);
    EXPECT_EQ(model->m_iAnim, 5);
    EXPECT_EQ(model->m_iAttackMark, 1);
}

TEST_F(ComputeHitTest, WithoutAnyWeightThePreviousTypeStays) {
    // Another creature replays type 3 from its parameter; that call's type is the previous one.
    model->m_bLocal = 0;
    EXPECT_EQ(Hit(5 << 4, 3 << 4), 3);
    EXPECT_EQ(model->m_iAnim, 9);
    // All three type bits are set, so the type is 7; the result 0x0F7F shows that bit 7 is dropped
    // and not read as part of it.
    EXPECT_EQ(Hit(5 << 4, 0xFFFF), 7);
    EXPECT_EQ(lastParam, 0x0F7F);
    // Sets the previous type back to 3 after the 7, ready for the local calls below.
    EXPECT_EQ(Hit(5 << 4, 3 << 4), 3);
    model->m_bLocal = 1;
    // At health 50, and still at 40, the only weighted type counts for nothing, while 30 was
    // enough in the test before. With no weight to draw from, type 3 stays instead of the
    // parameter's 0.
    EXPECT_EQ(Hit(5 << 4, 0, 50.0f), 3);
    EXPECT_EQ(Hit(5 << 4, 0, 40.0f), 3);
}

TEST_F(ComputeHitTest, StepsOfLaterActionsAlwaysUseTypeZero) {
    model->m_bLocal = 0;
    // 1120 is the first step of action 70. The parameter keeps type 2, but the animation is 11
    // from type 0 and not the 12 stored for type 2.
    EXPECT_EQ(Hit(1120, 2 << 4), 2);
    EXPECT_EQ(model->m_iAnim, 11);
}

TEST_F(ComputeHitTest, AMissingAnimationAsksFor255AndPlaysZero) {
    model->m_iType = demo::kRaceHirudon;
    model->m_bLocal = 0;
    // A start value other than 0 shows that the missing animation really replaces the current one.
    model->m_iAnim = 7;
    Hit(5 << 4, 2 << 4);
    EXPECT_EQ(model->m_iAnim, 0);
}

TEST_F(ComputeHitTest, TypesOutsideTheTablesKeepTypeZeroAndPlayNothing) {
    // No row exists for creature type 80, so nothing may be looked up with it. The type 3 carried
    // in 0x3F is cleared, leaving 0x0F, and the animation stays at 7.
    model->m_iType = 80;
    model->m_iAnim = 7;
    EXPECT_EQ(Hit(5 << 4, 0x3F), 0);
    EXPECT_EQ(model->m_iAnim, 7);
    EXPECT_EQ(lastParam, 0x0F);
}

TEST_F(ComputeHitTest, BlendsUnlessTheStepContinuesOrFallsOrJumps) {
    // Takes the type from the parameter, so no random draw affects which animation plays.
    model->m_bLocal = 0;
    const struct {
        const char* name;
        int32_t currentStep;
        bool blended;
        // Steps are action numbers times 16: 96 belongs to action 6, 80 to action 5, 16 to the
        // fall (action 1) and 256 to the jump (action 16). A fall suppresses the blend both as the
        // step being left and as the step being started.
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
        // A blended animation carries on from the old time of 77; one that isn't blended starts
        // from 0.
        EXPECT_EQ(model->m_fAnimTime, c.blended ? 77.0f : 0.0f);
    }
}

TEST_F(ComputeHitTest, TheLotteryIsSeededAndFollowsTheWeights) {
    crtSrand(1234);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) {
        first.push_back(Hit(6 << 4, 0));
    }
    // The same seed must repeat the first 20 draws one by one, which also shows that the draw uses
    // no other source of chance.
    crtSrand(1234);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Hit(6 << 4, 0), first[i]);
    }
    int ones = 0;
    for (int i = 0; i < 10000; ++i) {
        // Only types 0 and 1 have a weight in action 6, so the sum counts how often type 1 came
        // up.
        ones += Hit(6 << 4, 0);
    }
    // Two equal weights of 2 should give half of the draws each. The standard deviation of 10000
    // such draws is 50, so the tolerance is five times that.
    EXPECT_NEAR(ones, 5000, 250);
}

TEST(StepProtocol, RequestsAndAnswers) {
    FakeServices services;
    ScratchGameDir dir("protocol");
    OfflineWorld world(demo::kRaceHirudon, D3DXVECTOR3(0, 0, 0));
    Model& model = *world.Local();
    leaveRequest(model, 53, 77);
    // The step number, 53 x 16 = 848, is shifted up by 11 bits to 0x1A8000 and stored low byte
    // first in bytes 4 to 6, as 00 80 1A. The value follows in bytes 7 to 10, which makes the
    // length 11.
    EXPECT_EQ((model.m_abRequest[4] | model.m_abRequest[5] << 8 | model.m_abRequest[6] << 16), 848 << 11);
    EXPECT_EQ(readLeI32(model.m_abRequest + 7), 77);
    EXPECT_EQ(model.m_iRequestLength, 11);
    EXPECT_EQ(model.m_bRequestPending, 1);
    for (unsigned int seed : {1u, 77u, 4096u}) {
        // Draws the two numbers that answerParameter will use, then seeds again so that it draws
        // the same ones. Each gives 12 bits: the first goes to bits 8 to 19, the second to bits 20
        // to 31.
        crtSrand(seed);
        const uint32_t low = static_cast<uint32_t>(crtRand()) & 0xFFF;
        const uint32_t high = static_cast<uint32_t>(crtRand()) & 0xFFF;
        crtSrand(seed);
        const uint32_t yes = static_cast<uint32_t>(answerParameter(5));
        EXPECT_EQ(yes & 1, 1u);
        EXPECT_EQ((yes >> 8) & 0xFFF, low);
        EXPECT_EQ(yes >> 20, high);
        // The argument 5 also has bit 2 set; none of that may reach the parameter, where bit 0
        // alone says yes.
        EXPECT_EQ(yes & 0xFE, 0u);
        crtSrand(seed);
        // A refusal draws the same random bits and differs from the consent in bit 0 only.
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
    // Without a mesh there is no length to read, and the result is 0.
    EXPECT_EQ(animationSteps(model, 3), 0.0f);
    const LentMesh lent(model, mesh);
    // Only whole hundreds of the length count: 1234 gives 12 of them, so 1.2, and 99 gives none.
    EXPECT_FLOAT_EQ(animationSteps(model, 3), 1.2f);
    EXPECT_FLOAT_EQ(animationSteps(model, 4), 0.0f);
    // Heading 0 looks along negative z, and a positive turn goes to the left. Straight ahead and
    // straight behind expect acos of 0.999 and -0.999, about 0.045 and 3.097 radians, because the
    // cosine is held just inside its range instead of reaching 1 or -1.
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
        // The rate counts half turns, so rate times timer times pi gives the angle. For the target
        // to the right that is a rate of -1: -1 x 0.5 x pi = -pi/2.
        EXPECT_NEAR(model.m_fTurnRate * 0.5f * 3.141592f, c.turn, 1e-4f);
    }
    model.m_fTurnRate = 0.25f;
    // A target at the model's own position gives no direction, so the old rate stays.
    turnToFace(model, model.m_vPos);
    EXPECT_EQ(model.m_fTurnRate, 0.25f);
    // The rate is an angle divided by the timer; with a timer of 0 it must stay as it was.
    model.m_fStepTimer = 0.0f;
    turnToFace(model, D3DXVECTOR3(5, 0, 5));
    EXPECT_EQ(model.m_fTurnRate, 0.25f);
}

} // namespace
