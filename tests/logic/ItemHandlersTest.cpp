// The item handlers on the demo's actions and presets: equipping and taking off, leaving and using a
// structure, potions drunk and given, the health step, the fame and experience records, and the
// on-equip steps that drive the screens' map features and effect-value window.

#include "logic/ItemHandlers.h"
#include "logic/ActionInstance.h"
#include "logic/Model.h"
#include "logic/RecordReader.h"
#include "logic/Structure.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"
#include "logic/ThingPresetCache.h"
#include "tests/logic/HandlerHarness.h"

#include <algorithm>

namespace {

// Each test sets up a creature on an offline world, grants it the steps under test, executes one
// with a parameter or a record, and then compares the answer, the model's fields, the request
// bytes and what the fake services noted. Most runs go through Run, which empties the noted chat
// and events and moves the clock on, so the checks after it see that run alone. Tables whose cases
// would disturb each other rebuild the world with Reload before preparing the model; others keep
// one world, and their later rows rely on what the earlier ones left.
constexpr int32_t kEquip = 38 << 4;
constexpr int32_t kUnequip = 39 << 4;
constexpr int32_t kUseStructure = 40 << 4;
constexpr int32_t kUsePotion = 237 << 4;
constexpr int32_t kGivePotion = 238 << 4;
constexpr int32_t kHealthPercent = 472 << 4;
constexpr int32_t kAddFame = 473 << 4;
constexpr int32_t kAddExperience = 474 << 4;
constexpr int32_t kCompass = 511 << 4;
constexpr int32_t kWorldMap = 503 << 4;
constexpr int32_t kEffectDisplay = 506 << 4;
// These are ids of single things, the values the handlers look up and send, and not the preset ids
// that Give and Wear also take. The refused axe carries kSwordId too.
constexpr int32_t kSwordId = 77;
constexpr int32_t kPotionId = 78;

// Adds a clock and ways to hand things to a model on top of the harness. Models, things and
// presets belong to the current world, so references to them must be taken again after Reload.
class ItemHandlersTest : public HandlerHarness {
protected:
    void SetUp() override { LoadDemo(); }
    // A fresh world for the next case (the old one goes first: it deletes the shared actions).
    void Reload() {
        // The clock is a member of the fixture and runs on through a reload, while changes made to
        // a preset, such as a use cost, have to be made again.
        world.reset();
        LoadDemo();
    }

    // Gives the shared preset itself, so a change made here shows in the things built from it. The
    // id must be one the demo has, since the result is dereferenced unchecked.
    ThingPreset& Preset(int32_t id) { return *world->m_pThingPresetCache->Get(id); }
    // A thing of the preset in the model's backpack.
    Thing* Give(Model& model, int32_t presetId, int32_t id, float condition = 1.0f) {
        auto* thing = new Thing(Preset(presetId), id);
        thing->m_fCondition = condition;
        model.m_Backpack.Insert(thing);
        return thing;
    }
    // A thing of the preset worn in its slots.
    Thing* Wear(Model& model, int32_t presetId, int32_t id, float condition = 1.0f) {
        // Places the thing directly, without the backpack or the equip step, so no request is made
        // by a handler. The thing's requirements must already be met: tests that wear the sword
        // call Strengthen first.
        auto* thing = new Thing(Preset(presetId), id);
        thing->m_fCondition = condition;
        EXPECT_EQ(thing->Place(model), 0);
        return thing;
    }
    // Runs the step on the prepared model with one parameter, a second after the last run (past every
    // cooldown).
    int Run(Model& model, int32_t stepId, int32_t param, RecordReader* reader = nullptr) {
        services.chat.clear();
        services.events.clear();
        // The world's clock and the time given to Execute are kept equal. With now starting at 10,
        // the first run happens at 11.
        now += 1.0;
        world->m_dGameTime = now;
        // The parameter array is local, so values a handler writes back are lost to the caller.
        // Tests that check them call Execute themselves.
        int32_t params[3] = {param, 0, 0};
        // The step must have been granted by Prepare or Grant before, because the result of Find
        // is used without a check.
        return model.m_Steps.Find(stepId)->Execute(now, params, reader);
    }
    // Looks for an exact match anywhere in the list, for runs that may cause other events as well.
    bool Saw(const std::string& event) const {
        return std::find(services.events.begin(), services.events.end(), event) != services.events.end();
    }

    double now = 10.0;
    // Makes the model's worn and carried things strong enough for the demo's requirements.
    static void Strengthen(Model& model) {
        // Writes the totals directly and leaves the base values alone. It is called after Prepare
        // and before anything is worn or equipped.
        model.m_Level.fTotal = 5.0f;
        for (StatValue& attribute : model.m_aAttributes) {
            attribute.fTotal = 20.0f;
        }
    }
};

// A refusal answers 500, makes no request and leaves the queue as it was. In the last case the
// sword is carried, so the queued step alone is the reason.
TEST_F(ItemHandlersTest, EquipRefusals) {
    const struct {
        const char* name;
        bool carries;
        int32_t id;
        int32_t queued;
    } cases[] = {
        {"nothing carried", false, kSwordId, 0},
        {"id 0", true, 0, 0},
        {"a step queued", true, kSwordId, 320},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reload();
        Model& model = Prepare(CreatureStart().Queued(c.queued), kEquip);
        if (c.carries) {
            Give(model, demo::kPresetSword, kSwordId);
        }
        // Set beforehand to show that the marks are cleared even when the equip is refused.
        model.m_abWeaponChangeMarks[3] = 1;
        EXPECT_EQ(Run(model, kEquip, c.id), 500);
        EXPECT_EQ(model.m_bRequestPending, 0);
        EXPECT_EQ(model.m_abWeaponChangeMarks[3], 0);
        EXPECT_EQ(model.m_iQueuedStep, c.queued);
    }
}

// Follows a successful equip from the backpack to slot 10. The approach target and the weapon
// change position start non-zero so that their reset can be seen.
TEST_F(ItemHandlersTest, EquipPutsOnAndAsksTheServer) {
    Model& model = Prepare(CreatureStart().Approach(9), kEquip);
    Strengthen(model);
    Thing* sword = Give(model, demo::kPresetSword, kSwordId);
    model.m_iWeaponChangePosition = 4;
    ASSERT_EQ(Run(model, kEquip, kSwordId), 0);
    EXPECT_EQ(findThing(model.m_Backpack, kSwordId), nullptr);
    EXPECT_EQ(findThing(model.m_Worn, kSwordId), sword);
    EXPECT_EQ(model.m_Slots.At(10), sword);
    EXPECT_EQ(model.m_iQueuedStep, kStepWeaponChange);
    EXPECT_EQ(model.m_iWeaponChangePosition, 0);
    EXPECT_EQ(model.m_iApproachTarget, 0);
    EXPECT_EQ(model.m_pThingBeingEquipped, nullptr);
    EXPECT_EQ(model.m_bRequestPending, 1);
    // Compares the seven bytes from offset 4 on with request 53 and the thing's id; the four bytes
    // before them are not checked. Taking off uses 54 and a structure 52 in the same place.
    EXPECT_EQ(std::vector<uint8_t>(model.m_abRequest + 4, model.m_abRequest + 11),
              RequestBytes(53, kSwordId));
    // Putting the sword into hand 10 marks it for the weapon change.
    EXPECT_EQ(model.m_abWeaponChangeMarks[3], 1);
    EXPECT_TRUE(Saw("refresh item screens"));
    EXPECT_TRUE(services.chat.empty());
}

// The request stays pending although the placing failed, whereas the refusals above make none. The
// thing returns to the backpack, no weapon change is queued and the player gets one chat line.
TEST_F(ItemHandlersTest, AFailedEquipPutsTheThingBackAndLeavesTheRequest) {
    const struct {
        const char* name;
        int32_t preset;
        bool blockHands;
    } cases[] = {
        {"requirements failing", demo::kPresetAxe, false},
        {"a blocked slot", demo::kPresetSword, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reload();
        Model& model = Prepare(CreatureStart(), kEquip);
        if (c.blockHands) {
            // Meets the requirements, so that only the blocked slots can make this case fail. The
            // axe case leaves the model weak on purpose.
            Strengthen(model);
            // Both hand slots are blocked, so the sword cannot go to 11 when 10 is closed.
            model.m_Slots.m_aSlots[10] = CSlots::kBlocked;
            model.m_Slots.m_aSlots[11] = CSlots::kBlocked;
        }
        Thing* thing = Give(model, c.preset, kSwordId);
        EXPECT_EQ(Run(model, kEquip, kSwordId), 500);
        EXPECT_EQ(findThing(model.m_Backpack, kSwordId), thing);
        EXPECT_EQ(findThing(model.m_Worn, kSwordId), nullptr);
        EXPECT_EQ(model.m_pThingBeingEquipped, nullptr);
        EXPECT_EQ(model.m_iQueuedStep, 0);
        EXPECT_EQ(model.m_bRequestPending, 1);
        EXPECT_EQ(std::vector<uint8_t>(model.m_abRequest + 4, model.m_abRequest + 11),
                  RequestBytes(53, kSwordId));
        ASSERT_EQ(services.chat.size(), 1u);
        EXPECT_EQ(services.chat[0].text, "You cannot equip that.\n");
        EXPECT_FALSE(Saw("refresh item screens"));
    }
}

TEST_F(ItemHandlersTest, Unequip) {
    Model& model = Prepare(CreatureStart(), kUnequip);
    Strengthen(model);
    EXPECT_EQ(Run(model, kUnequip, kSwordId), 500) << "nothing worn";
    Thing* sword = Wear(model, demo::kPresetSword, kSwordId);
    // The request check that follows covers both refusals, the one with nothing worn and this one.
    EXPECT_EQ(Run(model, kUnequip, 4242), 500) << "an id not worn";
    EXPECT_EQ(model.m_bRequestPending, 0);
    ASSERT_EQ(Run(model, kUnequip, kSwordId), 0);
    EXPECT_EQ(findThing(model.m_Backpack, kSwordId), sword);
    EXPECT_EQ(model.m_Slots.At(10), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(model.m_abRequest + 4, model.m_abRequest + 11),
              RequestBytes(54, kSwordId));
    EXPECT_EQ(model.m_iQueuedStep, kStepWeaponChange);
    EXPECT_TRUE(Saw("refresh item screens"));
    // Id 0 asks nothing, but the screens and the weapon change still follow.
    model.m_bRequestPending = 0;
    // The previous run left a request pending and a weapon change queued. Both are cleared, or the
    // checks below could not tell old results from new ones.
    model.m_iQueuedStep = 0;
    ASSERT_EQ(Run(model, kUnequip, 0), 0);
    EXPECT_EQ(model.m_bRequestPending, 0);
    EXPECT_EQ(model.m_iQueuedStep, kStepWeaponChange);
}

// Parameter 3 sends the structure's id and keeps it in use; parameter 1 leaves it, stops the model
// and sends nothing. With no structure in use, 3 still answers 0 but makes no request.
TEST_F(ItemHandlersTest, UseStructure) {
    Model& model = Prepare(CreatureStart().Timer(0.5f).Moving({1.0f, 0.0f, 2.0f}), kUseStructure);
    // The model holds a plain pointer to this local. The run with parameter 1 clears it before the
    // shop goes out of scope, and the world the shop was made with outlives it.
    Structure shop(world.get());
    shop.m_iId = 4321;
    model.m_pStructureInUse = &shop;
    ASSERT_EQ(Run(model, kUseStructure, 3), 0);
    EXPECT_EQ(model.m_fStepTimer, 0.0f);
    EXPECT_EQ(std::vector<uint8_t>(model.m_abRequest + 4, model.m_abRequest + 11), RequestBytes(52, 4321));
    EXPECT_EQ(model.m_pStructureInUse, &shop);
    model.m_bRequestPending = 0;
    ASSERT_EQ(Run(model, kUseStructure, 1), 0);
    EXPECT_EQ(model.m_pStructureInUse, nullptr);
    EXPECT_EQ(model.m_vVelocity.x, 0.0f);
    EXPECT_EQ(model.m_bRequestPending, 0);
    ASSERT_EQ(Run(model, kUseStructure, 3), 0) << "no structure in use";
    EXPECT_EQ(model.m_bRequestPending, 0);
}

TEST_F(ItemHandlersTest, Potions) {
    // A drink lowers the condition by the use cost plus 0.001: 1 - 0.25 - 0.001 gives 0.749.
    // Healing stops at the maximum, so 90 + 30 gives 100 and not 120.
    const struct {
        const char* name;
        float health;
        float condition;
        float useCost;
        float healthAfter;
        float conditionAfter;
        bool usedUp;
    } cases[] = {
        {"healing 30 at 90 of 100 gives 100", 90.0f, 1.0f, 0.25f, 100.0f, 0.749f, false},
        {"healing 30 at 50", 50.0f, 1.0f, 0.25f, 80.0f, 0.749f, false},
        // 0.499 + 0.001 rounds to exactly 0.5 in single precision: the potion is used up at once.
        {"used up at once", 50.0f, 0.5f, 0.499f, 80.0f, 0.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reload();
        Model& model = Prepare(CreatureStart(), kUsePotion);
        Preset(demo::kPresetHealthPotion).m_fUseCost = c.useCost;
        // Read before the potion is made, because making a thing takes one instance from the
        // preset's counter.
        const int32_t counter = Preset(demo::kPresetHealthPotion).m_iInstanceCounter;
        Thing* potion = Wear(model, demo::kPresetHealthPotion, kPotionId, c.condition);
        ASSERT_EQ(model.m_Slots.At(12), potion);
        model.m_Health.maximum.fTotal = 100.0f;
        model.m_Health.fCurrent = c.health;
        // Executed directly instead of through Run, because the handler writes the potion's belt
        // index back into the first parameter. Slot 12 has index 0.
        int32_t params[3] = {0, 0, 0};
        world->m_dGameTime = 10.0;
        ASSERT_EQ(model.m_Steps.Find(kUsePotion)->Execute(10.0, params), 0);
        EXPECT_FLOAT_EQ(model.m_Health.fCurrent, c.healthAfter);
        // A used-up potion has left its slot and the worn things, yet it can still be read here
        // because it is not deleted at once.
        EXPECT_FLOAT_EQ(potion->m_fCondition, c.conditionAfter);
        EXPECT_EQ(params[0], 0) << "the belt index";
        EXPECT_EQ(model.m_Slots.At(12) == nullptr, c.usedUp);
        EXPECT_EQ(findThing(model.m_Worn, kPotionId) == nullptr, c.usedUp);
        // A used-up potion is kept until the model goes (its instance is given back then).
        EXPECT_EQ(Preset(demo::kPresetHealthPotion).m_iInstanceCounter, counter - 1);
    }
}

// Fills the belt by hand to show what the search passes over: arrows in slot 12, a blocked slot 13
// and empty slots up to the potion in 27.
TEST_F(ItemHandlersTest, PotionsComeFromTheFirstHealingThingOfTheBelt) {
    Model& model = Prepare(CreatureStart(), kUsePotion);
    model.m_Health.fCurrent = 10.0f;
    EXPECT_EQ(Run(model, kUsePotion, 0), 500) << "no healing thing";
    // A slot holds either a thing's address or a marker such as kBlocked in the same integer,
    // hence the cast. The search must not treat the marker in slot 13 as a thing.
    model.m_Slots.m_aSlots[12] = reinterpret_cast<uintptr_t>(new Thing(Preset(demo::kPresetArrows), 90));
    model.m_Worn.Insert(model.m_Slots.At(12));
    model.m_Slots.m_aSlots[13] = CSlots::kBlocked;
    Thing* potion = Give(model, demo::kPresetHealthPotion, kPotionId);
    // Moved to the worn things by hand because Place picks the slot itself, and on an empty belt
    // that is 12.
    eraseThing(model.m_Backpack, potion);
    model.m_Worn.Insert(potion);
    model.m_Slots.m_aSlots[27] = reinterpret_cast<uintptr_t>(potion);
    int32_t params[3] = {0, 0, 0};
    world->m_dGameTime = 20.0;
    ASSERT_EQ(model.m_Steps.Find(kUsePotion)->Execute(20.0, params), 0);
    // The index counts from slot 12, so slot 27 gives 27 - 12 = 15.
    EXPECT_EQ(params[0], 15);
    EXPECT_FLOAT_EQ(model.m_Health.fCurrent, 40.0f);
}

// All three cases answer 0. Too far away, the step queues an approach and heals nobody; close
// enough, the target goes from 20 to 50. Giving without a healing thing is no failure, unlike
// drinking without one, which answers 500.
TEST_F(ItemHandlersTest, GivingAPotion) {
    const struct {
        const char* name;
        D3DXVECTOR3 target;
        bool potion;
        int answer;
        int32_t queued;
        float targetHealth;
    } cases[] = {
        // Radii 1 each: 2.3 apart leaves a gap of 0.3 (a little above it in single precision), 2.29
        // one below it.
        {"a gap of 0.3 approaches", {200.0f, 0.0f, 197.7f}, true, 0, 464, 20.0f},
        {"a gap below 0.3 heals", {200.0f, 0.0f, 197.71f}, true, 0, 0, 50.0f},
        {"no healing thing still runs", {200.0f, 0.0f, 197.71f}, false, 0, 0, 20.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reload();
        Model& model = Prepare(CreatureStart().Target(c.target).Radius(1.0f), kGivePotion);
        if (c.potion) {
            Wear(model, demo::kPresetHealthPotion, kPotionId);
        }
        Model& target = *world->Find(kTargetId);
        // A maximum of 100 leaves room for the 30 points, so the limit does not hide the amount
        // healed.
        target.m_Health.maximum.fTotal = 100.0f;
        target.m_Health.fCurrent = 20.0f;
        EXPECT_EQ(Run(model, kGivePotion, kTargetId), c.answer);
        EXPECT_EQ(model.m_iQueuedStep, c.queued);
        EXPECT_FLOAT_EQ(target.m_Health.fCurrent, c.targetHealth);
        // The approach remembers both whom to walk to and the give step itself as the pending one.
        if (c.queued != 0) {
            EXPECT_EQ(model.m_iApproachTarget, kTargetId);
            EXPECT_EQ(model.m_iPendingStep, kGivePotion);
        }
    }
}

// An unknown target clears the queued and the pending step, both 96 before, and a creature giving
// to itself loses its queued step too. The timer row checks only the answer.
TEST_F(ItemHandlersTest, GivingRefusals) {
    const HandlerRow rows[] = {
        HandlerRow("no such target", CreatureStart().Queued(96).Pending(96), kGivePotion, {555})
            .Answer(500)
            .Fields({{"queued step", 0}, {"pending step", 0}, {"turn rate", 0.0}}),
        HandlerRow("to oneself", CreatureStart().Queued(96), kGivePotion, {65201})
            .Answer(500)
            .Fields({{"queued step", 0}}),
        HandlerRow("while the timer runs", CreatureStart().Timer(0.2f).Target({200.0f, 0.0f, 199.0f}),
                   kGivePotion, {kTargetId})
            .Answer(500),
    };
    for (const HandlerRow& row : rows) {
        RunRow(row);
    }
}

// Only the low seven bits count as the percentage: 0x85 is 128 + 5, so the parameter becomes 5 and
// the health 5 of 100. Seven bits reach up to 127, which is limited to the maximum.
TEST_F(ItemHandlersTest, HealthPercent) {
    const HandlerRow rows[] = {
        HandlerRow("0x85 is 5 percent", CreatureStart().Health(100.0f), kHealthPercent, {0x85})
            .Fields({{"param 0", 5}, {"health", 5.0}}),
        HandlerRow("127 percent is the maximum", CreatureStart().Health(100.0f), kHealthPercent, {127})
            .Fields({{"health", 100.0}}),
    };
    for (const HandlerRow& row : rows) {
        RunRow(row);
    }
}

// A record is a creature id and an amount, four bytes each with the lowest first. The rows share
// one target, so fame stays at the 15 of the first row (10 + 5) in all later ones.
TEST_F(ItemHandlersTest, FameAndExperienceFromTheirRecords) {
    Model& model = Prepare(CreatureStart().Target({210.0f, 0.0f, 200.0f}), kAddFame);
    Grant(model, kAddExperience);
    Model& target = *world->Find(kTargetId);
    target.m_iFame = 10;
    // This is 47 below the largest 32-bit value, so adding 100 gives 2147483700, which wraps by
    // 4294967296 to -2147483596.
    target.m_iExperienceTotal = 2147483600;
    const struct {
        const char* name;
        int32_t stepId;
        std::vector<uint8_t> record;
        int answer;
        int32_t fame;
        int32_t experience;
    } cases[] = {
        {"fame", kAddFame, {101, 0, 0, 0, 5, 0, 0, 0}, 0, 15, 2147483600},
        {"id 0", kAddFame, {0, 0, 0, 0, 5, 0, 0, 0}, 0, 15, 2147483600},
        {"no such creature", kAddFame, {99, 0, 0, 0, 5, 0, 0, 0}, 0, 15, 2147483600},
        {"a record cut short", kAddFame, {101, 0, 0, 0, 5, 0, 0}, 500, 15, 2147483600},
        // The total runs past the range and wraps instead of overflowing.
        {"experience", kAddExperience, {101, 0, 0, 0, 100, 0, 0, 0}, 0, 15, -2147483596},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordReader reader(c.record.data(), c.record.size());
        EXPECT_EQ(Run(model, c.stepId, 0, &reader), c.answer);
        // Only the seven-byte record fails the reader. An id of 0 or of no creature is still read
        // in full and answers 0, but changes nothing.
        EXPECT_EQ(reader.Failed(), c.answer != 0);
        EXPECT_EQ(target.m_iFame, c.fame);
        EXPECT_EQ(target.m_iExperienceTotal, c.experience);
    }
    EXPECT_EQ(Run(model, kAddFame, 0), 500) << "no record at all";
}

// The top bit of the parameter tells putting on from taking off, and the rest is the thing's id.
// Each row compares the whole event list, so a second event would fail it.
TEST_F(ItemHandlersTest, OnEquipStepsDriveTheScreens) {
    Model& model = Prepare(CreatureStart(), kCompass);
    Grant(model, kWorldMap);
    Grant(model, kEffectDisplay);
    // The effect window looks the thing up by id, and the potion's healing of 30 is the value
    // shown. Without it the lookup would end like that of id 999.
    Give(model, demo::kPresetHealthPotion, kPotionId);
    const int32_t on = static_cast<int32_t>(0x80000000u | kPotionId);
    const struct {
        int32_t stepId;
        int32_t param;
        const char* event;
    } cases[] = {
        {kCompass, on, "map feature 1 on"},
        {kCompass, kPotionId, "map feature 1 off"},
        {kWorldMap, on, "map feature 2 on"},
        {kWorldMap, kPotionId, "map feature 2 off"},
        {kEffectDisplay, on, "effect value 30.00 on"},
        {kEffectDisplay, kPotionId, "effect value 30.00 off"},
        {kEffectDisplay, 999, "effect value 0.00 off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        EXPECT_EQ(Run(model, c.stepId, c.param), 0);
        EXPECT_EQ(services.events, EventList{c.event});
    }
    // Switching on for an unknown id shows nothing and still answers 0, while switching off for
    // the same id in the table above does send an event, with the value 0.
    EXPECT_EQ(Run(model, kEffectDisplay, static_cast<int32_t>(0x80000000u | 999)), 0);
    EXPECT_TRUE(services.events.empty()) << "no thing of that id to show";
}

// Only the equip and unequip steps are granted here, so the map feature events must come from the
// ring being put on and taken off.
TEST_F(ItemHandlersTest, TheDemoRingSwitchesTheWorldMapWhenPutOnAndTakenOff) {
    Model& model = Prepare(CreatureStart(), kEquip);
    Strengthen(model);
    Grant(model, kUnequip);
    Give(model, demo::kPresetRing, 88);
    ASSERT_EQ(Run(model, kEquip, 88), 0);
    EXPECT_TRUE(Saw("map feature 1 on"));
    // Drops whatever the equip queued, so that taking off starts with an empty queue as it does in
    // the Unequip test.
    model.m_iQueuedStep = 0;
    ASSERT_EQ(Run(model, kUnequip, 88), 0);
    EXPECT_TRUE(Saw("map feature 1 off"));
}

} // namespace
