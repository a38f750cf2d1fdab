// Drawing, sheathing and changing weapons: the states of drawing and sheathing by what the hands and
// slot 4 hold, the animation column each plays with its timer, the things shown and put away, and the
// settlement of a weapon change's marks as the sequence of columns it plays.

#include "logic/WeaponHandlers.h"
#include "logic/ActionInstance.h"
#include "logic/Model.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"
#include "tests/logic/HandlerHarness.h"

#include <algorithm>
#include <initializer_list>

namespace {

// A step id is its action's number shifted left by four bits, so 475 becomes 7600. SetUp loads the
// actions 475, 477 and 479 by the unshifted number.
constexpr int32_t kWeaponChange = 475 << 4;
constexpr int32_t kSheathe = 477 << 4;
constexpr int32_t kDraw = 479 << 4;
constexpr int32_t kFirstColumnAnimation = 20; // column k plays animation 20 + k
constexpr int32_t kSwordMesh = 2;
constexpr int32_t kDaggerMesh = 3;

// SetUp loads the actions and meshes, Hold puts the local player into a chosen starting state, and
// Run executes one step on it. The tests then read the outcome from the model's own fields and
// from the shared event log.
class WeaponHandlersTest : public HandlerHarness {
protected:
    void SetUp() override {
        std::vector<ActionFile> actions = {OneStepAction(0), OneStepAction(476)};
        for (int32_t number : {475, 477, 479}) {
            ActionFile action = OneStepAction(number);
            for (int column = 0; column < 8; ++column) {
                // The column row is filled for one race alone, so the expected animations hold for
                // a creature that reads the row of kRaceHirudon.
                action.animation[demo::kRaceHirudon][column] =
                    static_cast<int8_t>(kFirstColumnAnimation + column);
            }
            actions.push_back(action);
        }
        LoadActions(actions);
        for (int column = 0; column < 8; ++column) {
            // All columns get the same length, which the step timer shows as 1.0 when it runs in
            // full. An expected timer of 0.75, 0.7 or 0.65 therefore comes from the handler's own
            // shortening and not from the mesh.
            mesh.lengths[kFirstColumnAnimation + column] = 1000;
        }
        Weapon(swordPreset, kSwordMesh, CSlots::kMaskHand10 | CSlots::kMaskHand11);
        Weapon(daggerPreset, kDaggerMesh, CSlots::kMaskHand10 | CSlots::kMaskHand11);
    }
    void TearDown() override {
        Model& model = *world->Local();
        // Hold stores raw addresses of the fixture's own things in these slots. They are zeroed
        // here so that the model holds no pointer to a thing that dies with the fixture.
        for (int slot : {4, 10, 11}) {
            model.m_Slots.m_aSlots[slot] = 0;
        }
        TakeMeshes();
    }

    static void Weapon(ThingPreset& preset, int32_t meshId, uint16_t mask) {
        preset.m_uSlotMask = mask;
        // The mesh id placed in the effect is the value the tests expect in m_aHeldItems once the
        // weapon is shown on a bone.
        preset.m_Effects.push_back({meshId, 0xFF, {0, 0, 0, 0}});
    }
    // The local player with the things in hand 10, hand 11 and slot 4, in or out of combat, at a weapon
    // state, its weapon-change marks clear.
    Model& Hold(Thing* hand10, Thing* hand11, Thing* slot4, bool combat, int32_t state, int32_t stepId) {
        CreatureStart start = CreatureStart().Mesh(&mesh).Moving({1.0f, 0.0f, 1.0f});
        if (combat) {
            start.InCombat();
        }
        Model& model = Prepare(start, stepId);
        // Slots hold addresses as integers, and a null pointer is stored as 0, which is how an
        // empty slot looks to the handlers.
        model.m_Slots.m_aSlots[10] = reinterpret_cast<uintptr_t>(hand10);
        model.m_Slots.m_aSlots[11] = reinterpret_cast<uintptr_t>(hand11);
        model.m_Slots.m_aSlots[4] = reinterpret_cast<uintptr_t>(slot4);
        model.m_iWeaponState = state;
        model.m_iAnim = 0;
        // The tables call Hold once per row, so shown meshes, marks and the change position are
        // cleared to keep one row's outcome from leaking into the next.
        for (HeldItem& held : model.m_aHeldItems) {
            held.iMeshId = 0;
        }
        for (uint8_t& mark : model.m_abWeaponChangeMarks) {
            mark = 0;
        }
        model.m_iWeaponChangePosition = 0;
        return model;
    }
    int Run(Model& model, int32_t stepId) {
        world->m_dGameTime = 10.0;
        int32_t params[3] = {};
        // The last use is put back to 0 before each call, so repeated calls at the same game time
        // of 10.0 each find it ten seconds old.
        model.m_Steps.Find(stepId)->m_dLastUse = 0.0;
        return model.m_Steps.Find(stepId)->Execute(10.0, params);
    }

    FakeCreatureMesh mesh{services.events, "body"};
    // The presets must stay above the things: members are initialised in declaration order, and
    // each thing is built from its preset.
    ThingPreset swordPreset{700};
    ThingPreset daggerPreset{701};
    Thing sword{swordPreset, 71};
    Thing dagger{daggerPreset, 72};
};

// One row is one call of a step: the hands and state before it, and what the model shows after it.
// In both tables a row without an animation still sets a short timer of 0.1.
struct WeaponCase {
    const char* name;
    int hands; // 0 empty, 1 the sword in hand 10, 2 sword and dagger, 3 the sword in hand 10 and slot 4
    int32_t state;
    int32_t anim;     // the animation played, 0 none
    double timer;     // the step timer afterwards
    int32_t newState; // the weapon state afterwards
    bool queued;      // the step stays queued
    int32_t heldI;    // the mesh id shown on weapon bone I (hand 10) afterwards
    int32_t heldII;   // and on weapon bone II (hand 11)
};

// Drawing counts the state upwards. With sword and dagger the rows chain: state 3 plays column 3
// and shows the sword, state 4 plays column 4, state 5 plays column 5, shows the dagger and ends
// at 6 unqueued. A sword alone jumps from 3 to 6 with a shortened timer, because no second hand
// follows.
TEST_F(WeaponHandlersTest, DrawingWeapons) {
    const WeaponCase cases[] = {
        {"the thing of slot 4 in hand 10 comes out first", 3, 0, 20, 0.7, 4, true, 0, 0},
        {"empty hands play column 1 at state 1", 0, 0, 21, 0.65, 2, true, 0, 0},
        {"empty hands pass states 2, 3 and 4", 0, 2, 0, 0.1, 7, false, 0, 0},
        {"hand 10", 1, 2, 22, 1.0, 3, true, 0, 0},
        {"hand 10 alone is shown and ends the drawing", 1, 3, 23, 0.65, 6, true, kSwordMesh, 0},
        {"hand 10 before hand 11", 2, 3, 23, 1.0, 4, true, kSwordMesh, 0},
        {"hand 11", 2, 4, 24, 1.0, 5, true, 0, 0},
        {"hand 11 is shown last", 2, 5, 25, 0.75, 6, false, 0, kDaggerMesh},
    };
    for (const WeaponCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Case 3 passes the address of the same sword for hand 10 and for slot 4, so the two slots
        // hold equal values.
        Thing* hand10 = c.hands == 0 ? nullptr : &sword;
        Model& model = Hold(hand10, c.hands == 2 ? &dagger : nullptr, c.hands == 3 ? &sword : nullptr, true,
                            c.state, kDraw);
        // Events logged while Hold prepared the model, or by an earlier row, must not count as
        // this call's blend.
        services.events.clear();
        EXPECT_EQ(Run(model, kDraw), 0);
        EXPECT_EQ(model.m_iAnim, c.anim);
        EXPECT_NEAR(model.m_fStepTimer, c.timer, 1e-5);
        EXPECT_EQ(model.m_iWeaponState, c.newState);
        EXPECT_EQ(model.m_iQueuedStep, c.queued ? kDraw : 0);
        EXPECT_EQ(model.m_aHeldItems[Model::kHeldBoneI].iMeshId, c.heldI);
        EXPECT_EQ(model.m_aHeldItems[Model::kHeldBoneII].iMeshId, c.heldII);
        // Hold starts the creature with a velocity of 1.0 along x, so a zero here shows that the
        // step stopped it, even in the row that plays nothing.
        EXPECT_EQ(model.m_vVelocity.x, 0.0f);
        const bool blended =
            std::find(services.events.begin(), services.events.end(), "blend 300") != services.events.end();
        EXPECT_EQ(blended, c.hands == 3 && c.state == 0) << "only column 0 blends, over 0.3 s";
    }
}

// Sheathing counts the state downwards, and the column is 5 minus the state: state 5 plays column
// 0, state 1 plays column 4. The thing of slot 4 is the exception, playing column 5 and going
// straight to state 0. With nothing left at state 0 the state becomes -1.
TEST_F(WeaponHandlersTest, SheathingWeapons) {
    const WeaponCase cases[] = {
        {"hand 10 first", 1, 5, 20, 1.0, 4, true, 0, 0},
        {"the thing of slot 4 goes last with column 5", 3, 5, 25, 0.75, 0, false, 0, 0},
        {"hand 10 is put away", 1, 4, 21, 1.0, 3, true, 0, 0},
        {"hand 11", 2, 3, 22, 1.0, 2, true, 0, 0},
        {"hand 11 is put away", 2, 2, 23, 1.0, 1, true, 0, 0},
        {"empty hands end with column 4", 0, 1, 24, 0.75, 0, false, 0, 0},
        {"nothing left", 0, 0, 0, 0.1, -1, false, 0, 0},
    };
    for (const WeaponCase& c : cases) {
        SCOPED_TRACE(c.name);
        Model& model = Hold(c.hands == 0 ? nullptr : &sword, c.hands == 2 ? &dagger : nullptr,
                            c.hands == 3 ? &sword : nullptr, false, c.state, kSheathe);
        // Both bones start with a mesh, whatever the hands hold, so a bone the step should leave
        // alone can be told from one it cleared.
        model.m_aHeldItems[Model::kHeldBoneI].iMeshId = kSwordMesh;
        model.m_aHeldItems[Model::kHeldBoneII].iMeshId = kDaggerMesh;
        EXPECT_EQ(Run(model, kSheathe), 0);
        EXPECT_EQ(model.m_iAnim, c.anim);
        EXPECT_NEAR(model.m_fStepTimer, c.timer, 1e-5);
        EXPECT_EQ(model.m_iWeaponState, c.newState);
        EXPECT_EQ(model.m_iQueuedStep, c.queued ? kSheathe : 0);
        // A mesh goes away one state after its hand's first animation: hand 10 plays at 5 and is
        // cleared at 4, hand 11 plays at 3 and is cleared at 2.
        const bool tenAway = c.state == 4 && c.hands != 0;
        const bool elevenAway = c.state == 2 && c.hands == 2;
        EXPECT_EQ(model.m_aHeldItems[Model::kHeldBoneI].iMeshId, tenAway ? 0 : kSwordMesh);
        EXPECT_EQ(model.m_aHeldItems[Model::kHeldBoneII].iMeshId, elevenAway ? 0 : kDaggerMesh);
    }
}

TEST_F(WeaponHandlersTest, NothingWhileTheTimerRuns) {
    for (int32_t stepId : {kDraw, kSheathe, kWeaponChange}) {
        Model& model = Hold(&sword, nullptr, nullptr, true, 2, stepId);
        // The mark gives the weapon change something to do, and a sword at state 2 would make
        // drawing play column 2, so it is the running timer that holds these back.
        model.m_abWeaponChangeMarks[Model::kHand10Added] = 1;
        model.m_fStepTimer = 0.3f;
        EXPECT_EQ(Run(model, stepId), 0);
        EXPECT_EQ(model.m_iWeaponState, 2);
        EXPECT_EQ(model.m_iAnim, 0);
        EXPECT_EQ(model.m_iQueuedStep, 0);
        EXPECT_FLOAT_EQ(model.m_fStepTimer, 0.3f);
    }
}

// The marks a weapon change starts with and the animations it plays, one per step.
struct ChangeCase {
    const char* name;
    bool combat;
    // The list only refers to an array that lives as long as the table it is written in. Copying a
    // row copies that reference and not the positions.
    std::initializer_list<int> marks; // positions marked 1
    std::vector<int32_t> played;
};

// Emptying and filling a hand belong together, so a single mark can bring two animations: {5} and
// {6} both give 22, then 23. The hand gear marks 1 and 4 stand alone with one animation each, and
// out of combat mark 4 runs while mark 5 waits.
TEST_F(WeaponHandlersTest, WeaponChangeSettlesItsMarks) {
    const ChangeCase cases[] = {
        {"hand 11 emptied is filled again", true, {5}, {22, 23}},
        {"hand 11 filled was emptied first", true, {6}, {22, 23}},
        {"the two-handed thing removed: hand 10 filled", true, {0}, {20, 21}},
        {"a two-handed thing added: hand 10 emptied", true, {8}, {20, 21}},
        {"hand 10 filled: emptied first", true, {3}, {20, 21}},
        {"hand 10 emptied for a two-handed thing", true, {2, 8}, {20, 21}},
        {"hand gear removed", true, {1}, {24}},
        {"hand gear added out of combat", false, {4}, {25}},
        {"out of combat without hand gear", false, {5}, {}},
        {"nothing marked", true, {}, {}},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Model& model = Hold(&sword, nullptr, nullptr, c.combat, 0, kWeaponChange);
        for (int position : c.marks) {
            model.m_abWeaponChangeMarks[position] = 1;
        }
        std::vector<int32_t> played;
        // The bound of ten makes a change that never finishes fail the comparison below instead of
        // looping forever.
        for (int step = 0; step < 10; ++step) {
            model.m_iAnim = 0;
            // A running timer would make the step do nothing, and a leftover animation or queued
            // step would be taken for this call's result, so all three are cleared first.
            model.m_fStepTimer = 0.0f;
            model.m_iQueuedStep = 0;
            EXPECT_EQ(Run(model, kWeaponChange), 0);
            // The end of a change is a call that queues nothing, and it is not recorded. For {5}
            // that is the third call, after 22 and 23.
            if (model.m_iQueuedStep == 0) {
                break;
            }
            played.push_back(model.m_iAnim);
        }
        EXPECT_EQ(played, c.played);
        EXPECT_EQ(model.m_iWeaponChangePosition, 0);
        // A change that may not run keeps its marks for later; one that ran has used them up.
        const bool ran = c.combat || !c.played.empty();
        for (int position = 0; position < Model::kWeaponChangeMarks; ++position) {
            const bool marked = std::find(c.marks.begin(), c.marks.end(), position) != c.marks.end();
            EXPECT_EQ(model.m_abWeaponChangeMarks[position], !ran && marked ? 1 : 0) << position;
        }
    }
}

TEST_F(WeaponHandlersTest, TheLastPositionOfAChangeShortensItsStep) {
    Model& model = Hold(&sword, nullptr, nullptr, true, 0, kWeaponChange);
    model.m_abWeaponChangeMarks[Model::kHand10Removed] = 1;
    model.m_abWeaponChangeMarks[Model::kTwoHandedAdded] = 1;
    EXPECT_EQ(Run(model, kWeaponChange), 0);
    EXPECT_EQ(model.m_iAnim, 20) << "position 7";
    EXPECT_FLOAT_EQ(model.m_fStepTimer, 1.0f);
    EXPECT_EQ(model.m_vVelocity.x, 0.0f);
    // The position already names the next one to play, so the second call carries on at 8.
    EXPECT_EQ(model.m_iWeaponChangePosition, 8);
    model.m_fStepTimer = 0.0f;
    // Cleared between the calls so that the value read below can only come from the step at
    // position 8.
    model.m_bAppearanceChanged = 0;
    EXPECT_EQ(Run(model, kWeaponChange), 0);
    EXPECT_EQ(model.m_iAnim, 21) << "position 8";
    EXPECT_NEAR(model.m_fStepTimer, 0.7f, 1e-5);
    EXPECT_EQ(model.m_bAppearanceChanged, 1);
    // The last animation still queues the step; the change closes with a further call that finds
    // nothing more to play.
    EXPECT_EQ(model.m_iQueuedStep, kWeaponChange);
}

TEST_F(WeaponHandlersTest, AChangeShowsTheNewThings) {
    // A sword newly in hand 10 and a dagger newly in hand 11: both shown, the old hand meshes dropped.
    Model& model = Hold(&sword, &dagger, nullptr, true, 0, kWeaponChange);
    model.m_abWeaponChangeMarks[Model::kHand10Added] = 1;
    model.m_abWeaponChangeMarks[Model::kHand11Added] = 1;
    // The loop stops as soon as the dagger appears, so the sword must have been shown by then. Six
    // steps are the limit if it never appears.
    for (int step = 0; step < 6 && model.m_aHeldItems[Model::kHeldBoneII].iMeshId == 0; ++step) {
        model.m_fStepTimer = 0.0f;
        Run(model, kWeaponChange);
    }
    EXPECT_EQ(model.m_aHeldItems[Model::kHeldBoneI].iMeshId, kSwordMesh);
    EXPECT_EQ(model.m_aHeldItems[Model::kHeldBoneII].iMeshId, kDaggerMesh);
}

} // namespace
