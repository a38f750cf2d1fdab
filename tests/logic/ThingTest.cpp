// Items on creatures: value and wear, the requirement test, equipping and unequipping (modifiers drawn
// per id, granted steps, skill rows, on-equip steps), placing into slots or the backpack, removal,
// detaching used-up things, the attribute offset table and the instance counters as a leak check.

#include "logic/Thing.h"
#include "logic/ActionInstance.h"
#include "logic/AttributeOffsetTable.h"
#include "logic/ItemModifiers.h"
#include "logic/ItemValueGenerator.h"
#include "logic/ThingPresetCache.h"
#include "tests/logic/ItemFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <set>

namespace {

using ThingTest = ItemFixture;

// Every value that equipping may change, in one list.
std::vector<float> equipmentValues(const Model& model) {
    std::vector<float> values;
    for (const StatValue& attribute : model.m_aAttributes) {
        values.insert(values.end(), {attribute.fBonus, attribute.fTotal});
    }
    for (float armour : model.m_afArmourByPart) {
        values.push_back(armour);
    }
    for (const ArmourValue& armour : model.m_aArmours) {
        values.push_back(armour.fItems);
    }
    for (const StatValueInverse& resistance : model.m_aResistances) {
        values.push_back(resistance.fItems);
    }
    // The load's base and the speeds' fSecond stay out: item bonuses go into fBonus and fThird,
    // and fTotal and fFirst are the sums that follow.
    values.insert(values.end(), {model.m_afWeaponValues[0], model.m_afWeaponValues[1], model.m_Load.fBonus,
                                 model.m_Load.fTotal, model.m_WalkSpeed.fFirst, model.m_WalkSpeed.fThird,
                                 model.m_RunSpeed.fFirst, model.m_RunSpeed.fThird});
    return values;
}

// Equal within a few units in the last place: float sums are not associative.
void expectCloseValues(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        // The scale is at least 1, so an expected 0 still allows an absolute error of about
        // 9.5e-7; an expected 100 allows about 9.5e-5.
        const float scale = std::max(1.0f, std::fabs(expected[i]));
        EXPECT_LE(std::fabs(actual[i] - expected[i]), 8.0f * std::numeric_limits<float>::epsilon() * scale)
            << "value " << i;
    }
}

// A preset with every kind of modifier: attributes, armour by part, extras of indexes 1 to 18 and
// weapon values, with spreads.
void fillModifiers(ThingPreset& preset, int variant) {
    for (int i = 0; i < ThingPreset::kAttributes; ++i) {
        preset.m_aAttributes[i].fBase = 0.25f * static_cast<float>(i + variant);
        preset.m_aAttributes[i].uSpread = static_cast<uint8_t>(1 + (i + variant) % 5);
    }
    preset.m_Armour = {3.5f + static_cast<float>(variant), static_cast<uint8_t>(2 + variant % 3), 0.0f};
    for (int b = 0; b < ThingPreset::kArmourParts; ++b) {
        preset.m_afArmourByPart[b] = 10.0f * static_cast<float>(b + 1);
    }
    for (int k = 0; k < ThingPreset::kExtras; ++k) {
        // The index stays within 1 to 18. Variant 0 starts at 1 and variant 3 at 1 + 12 = 13, so
        // the variants reach different fields of the model.
        preset.m_aExtras[k] = {0.5f * static_cast<float>(k + 1), static_cast<uint8_t>(k + variant % 2),
                               static_cast<uint8_t>(1 + (variant * 4 + k) % 18)};
    }
    preset.m_fWeaponValue1 = 2.5f + static_cast<float>(variant);
    preset.m_fWeaponValue2 = 1.25f;
}

// Construction lowers the preset's counter and destruction raises it again, so two living things
// make 0 - 1 - 1 = -2 and the end of the block brings back 0. A counter that does not return to
// its start means that some thing was not destroyed exactly once.
TEST_F(ThingTest, ThingsKeepTheirPresetsInstanceCounter) {
    ThingPreset& preset = Preset(28);
    // Set before the things are made, since the constructor already computes the value: 120 * 1.0
    // = 120.
    preset.m_fPrice = 120.0f;
    {
        Thing first(preset, 7);
        Thing second(preset, 8);
        EXPECT_EQ(preset.m_iInstanceCounter, -2);
        EXPECT_EQ(first.m_iId, 7);
        EXPECT_EQ(first.m_iPresetId, preset.m_iId);
        EXPECT_EQ(first.m_fCondition, 1.0f);
        EXPECT_EQ(first.m_iValue, 120);
        EXPECT_EQ(first.m_bEquipped, 0);
        EXPECT_EQ(first.m_vPos, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
        EXPECT_EQ(first.m_iBagOwner, 0);
    }
    EXPECT_EQ(preset.m_iInstanceCounter, 0);
}

// The counter's start comes from the preset file: any word counts on with the wrap of 32 bits.
TEST_F(ThingTest, TheInstanceCounterWrapsAtTheEndsOfItsRange) {
    ThingPreset& preset = Preset(28);
    // One below INT32_MIN is INT32_MAX only with wrapping arithmetic; a plain signed decrement
    // would overflow, which C++ leaves undefined.
    preset.m_iInstanceCounter = INT32_MIN;
    {
        Thing thing(preset, 9);
        EXPECT_EQ(preset.m_iInstanceCounter, INT32_MAX);
    }
    EXPECT_EQ(preset.m_iInstanceCounter, INT32_MIN);
    preset.m_iInstanceCounter = 0;
}

// 5.5 becomes 5 and -5.5 becomes -5, where rounding down would give -6. Products beyond the range
// of int32_t are clamped to its ends, and NaN gives 0; a bare cast of such floats is undefined in
// C++.
TEST_F(ThingTest, ValueTruncatesTowardZero) {
    ThingPreset& preset = Preset(28);
    const struct {
        float price;
        float condition;
        int32_t value;
    } cases[] = {
        {10.0f, 0.55f, 5},
        {10.0f, 0.99f, 9},
        {10.0f, -0.55f, -5},
        {0.0f, 1.0f, 0},
        {3e9f, 1.0f, INT32_MAX},
        {-3e9f, 1.0f, INT32_MIN},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0},
    };
    Thing thing(preset, 1);
    for (const auto& c : cases) {
        preset.m_fPrice = c.price;
        thing.m_fCondition = c.condition;
        EXPECT_EQ(thing.UpdateValue(), c.value) << c.price << " x " << c.condition;
        EXPECT_EQ(thing.m_iValue, c.value);
    }
}

// Each call lowers the condition by amount * factor: 1.0 - 2 * 0.25 = 0.5, then 0.0, then 0.0 -
// 0.5 * 0.25 = -0.125. These numbers are exact in binary, so they can be compared exactly. The
// result is 1 only once the condition lies below 0.
TEST_F(ThingTest, WearLowersTheCondition) {
    ThingPreset& preset = Preset(28);
    preset.m_fWearFactor = 0.25f;
    Thing thing(preset, 1);
    EXPECT_EQ(thing.Wear(0.0f), 0);
    EXPECT_EQ(thing.m_fCondition, 1.0f);
    EXPECT_EQ(thing.Wear(2.0f), 0);
    EXPECT_EQ(thing.m_fCondition, 0.5f);
    EXPECT_EQ(thing.Wear(2.0f), 0); // exactly 0 is not below 0
    EXPECT_EQ(thing.m_fCondition, 0.0f);
    EXPECT_EQ(thing.Wear(0.5f), 1);
    EXPECT_EQ(thing.m_fCondition, -0.125f);
}

// A modifier is the generator's value for a row and the item's id, times the spread, plus the
// base. Attributes use the rows from 0, extras those from 7 and the armour row 11, so each draws
// from a row of its own; a changed row would give existing items other bonuses. The test repeats
// the operations in the same order, as the floats are compared exactly.
TEST_F(ThingTest, ModifiersComeFromThePresetAndTheId) {
    ThingPreset& preset = Preset(28);
    fillModifiers(preset, 1);
    for (int32_t id : {1, 17, 1001, -5, 123456}) {
        const ItemModifiers modifiers = computeItemModifiers(preset, id);
        for (int i = 0; i < ItemModifiers::kAttributes; ++i) {
            EXPECT_EQ(modifiers.afAttributes[i], g_ItemValueGenerator.Value(i, id) *
                                                         static_cast<float>(preset.m_aAttributes[i].uSpread) +
                                                     preset.m_aAttributes[i].fBase);
        }
        EXPECT_EQ(modifiers.fArmour,
                  g_ItemValueGenerator.Value(11, id) * static_cast<float>(preset.m_Armour.uSpread) +
                      preset.m_Armour.fBase);
        for (int k = 0; k < ItemModifiers::kExtras; ++k) {
            EXPECT_EQ(modifiers.afExtras[k], g_ItemValueGenerator.Value(7 + k, id) *
                                                     static_cast<float>(preset.m_aExtras[k].uSpread) +
                                                 preset.m_aExtras[k].fBase);
            EXPECT_EQ(modifiers.aiIndices[k], preset.m_aExtras[k].uAttribute);
        }
    }
    // A spread of 0 gives exactly the base, for every id.
    ThingPreset& flat = Preset(28);
    // With spread 0 the drawn part is multiplied away, whatever the id. Later tests use this to
    // get round amounts.
    flat.m_aAttributes[0] = {1.75f, 0, 0.0f};
    flat.m_Armour = {4.0f, 0, 0.0f};
    for (int32_t id : {3, 99, 4096}) {
        const ItemModifiers modifiers = computeItemModifiers(flat, id);
        EXPECT_EQ(modifiers.afAttributes[0], 1.75f);
        EXPECT_EQ(modifiers.fArmour, 4.0f);
    }
}

TEST_F(ThingTest, EquipAddsAndUnequipTakesBackExactlyThat) {
    const std::vector<float> start = equipmentValues(*model);
    for (int variant = 0; variant < 4; ++variant) {
        ThingPreset& preset = Preset(28);
        fillModifiers(preset, variant);
        std::map<int, float> strengthByRun;
        // The ids 1, 8, 15 and so on to 148 give 22 rounds. The thing's own id is id * 37 +
        // variant, for example 8 * 37 = 296 for variant 0, while strengthByRun is keyed by the
        // loop's id.
        for (int32_t id = 1; id <= 150; id += 7) {
            SCOPED_TRACE(id);
            Thing thing(preset, id * 37 + variant);
            thing.Equip(*model);
            EXPECT_EQ(thing.m_bEquipped, 1);
            const ItemModifiers modifiers = computeItemModifiers(preset, thing.m_iId);
            EXPECT_FLOAT_EQ(model->m_aAttributes[0].fBonus, modifiers.afAttributes[0]);
            EXPECT_FLOAT_EQ(model->m_aAttributes[0].fTotal, 9.0f + modifiers.afAttributes[0]);
            // fillModifiers gives part 1 the share 20, a percentage, so the part gets 20 percent
            // of the drawn armour.
            EXPECT_FLOAT_EQ(model->m_afArmourByPart[1], 20.0f * modifiers.fArmour * 0.01f);
            EXPECT_FLOAT_EQ(model->m_afWeaponValues[0], preset.m_fWeaponValue1);
            strengthByRun[id] = model->m_aAttributes[0].fBonus;
            thing.Equip(*model); // already equipped: nothing more
            EXPECT_FLOAT_EQ(model->m_aAttributes[0].fBonus, modifiers.afAttributes[0]);
            thing.Unequip(*model);
            EXPECT_EQ(thing.m_bEquipped, 0);
            expectCloseValues(equipmentValues(*model), start);
            thing.Unequip(*model); // already off: nothing more
            expectCloseValues(equipmentValues(*model), start);
        }
        // Items of one preset draw different bonuses; one item always the same.
        std::set<float> distinct;
        for (const auto& [id, value] : strengthByRun) {
            distinct.insert(value);
        }
        EXPECT_GT(distinct.size(), strengthByRun.size() / 2);
        // A new thing with the id of the run kept under 8 has to get the same bonus: the draw
        // depends on preset and id, not on the object or on what was worn before.
        Thing again(preset, 8 * 37 + variant);
        again.Equip(*model);
        EXPECT_FLOAT_EQ(model->m_aAttributes[0].fBonus, strengthByRun[8]);
        again.Unequip(*model);
    }
}

TEST_F(ThingTest, TheAttributeTableRoutesExtras) {
    ASSERT_TRUE(attributeOffsetTableReady());
    // The pointers lead into the live model, so each row reads the same field before, during and
    // after wearing the thing.
    const struct {
        int32_t index;
        const float* field;
    } cases[] = {
        {1, &model->m_Load.fBonus},
        {2, &model->m_WalkSpeed.fThird},
        {3, &model->m_RunSpeed.fThird},
        {4, &model->m_aArmours[0].fItems},
        {8, &model->m_aArmours[4].fItems},
        {9, &model->m_aResistances[Model::kFireResistance].fItems},
        {12, &model->m_aResistances[Model::kPoisonResistance].fItems},
        {14, &model->m_aResistances[Model::kMentalAttackResistance].fItems},
        {18, &model->m_aResistances[Model::kThumpProtection].fItems},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        ThingPreset& preset = Preset(28);
        preset.m_aExtras[0] = {5.0f, 0, static_cast<uint8_t>(c.index)};
        Thing thing(preset, 3);
        const float before = *c.field;
        thing.Equip(*model);
        EXPECT_EQ(*c.field, before + 5.0f);
        thing.Unequip(*model);
        EXPECT_EQ(*c.field, before);
    }
    // Index 0 and indexes from 19 change nothing.
    const std::vector<float> start = equipmentValues(*model);
    for (uint8_t index : {0, 19, 200}) {
        ThingPreset& preset = Preset(28);
        // The extra has a base and a spread, but with no field behind its index it reaches
        // nothing. The values are then compared exactly, since without an addition there is no
        // rounding.
        preset.m_aExtras[2] = {5.0f, 3, index};
        Thing thing(preset, 3);
        thing.Equip(*model);
        EXPECT_EQ(equipmentValues(*model), start) << static_cast<int>(index);
        thing.Unequip(*model);
    }
}

TEST_F(ThingTest, LoadAndSpeedModifiersSurviveARecompute) {
    const float load = model->m_Load.fBase;
    ASSERT_EQ(model->m_WalkSpeed.fSecond, 3.2f);
    ThingPreset& preset = Preset(28);
    preset.m_aExtras[0] = {5.0f, 0, 1};
    preset.m_aExtras[1] = {0.5f, 0, 2};
    Thing thing(preset, 3);
    thing.Equip(*model);
    EXPECT_EQ(model->m_Load.fBonus, 5.0f);
    EXPECT_EQ(model->m_Load.fTotal, load + 5.0f);
    EXPECT_FLOAT_EQ(model->m_WalkSpeed.fFirst, 3.7f);
    // The recompute builds the totals again from base and bonus. The item's share survives because
    // equipping stored it in fBonus and fThird; a bonus added to the total alone would be lost
    // here.
    model->UpdateDerivedStats();
    EXPECT_EQ(model->m_Load.fTotal, load + 5.0f);
    EXPECT_FLOAT_EQ(model->m_WalkSpeed.fFirst, 3.7f);
    thing.Unequip(*model);
    EXPECT_EQ(model->m_Load.fBonus, 0.0f);
    EXPECT_EQ(model->m_Load.fTotal, load);
    EXPECT_EQ(model->m_WalkSpeed.fFirst, 3.2f);
}

TEST_F(ThingTest, EquipGrantsStepsRowsAndRunsOnEquipSteps) {
    GiveFightingSkills();
    ThingPreset& sword = Weapon(0);
    sword.m_GrantedSteps.push_back({RecordingStep(5000), 7});
    sword.m_OnEquipSteps = {RecordingStep(5100), RecordingStep(5101)};
    Thing thing(sword, 0x1234);
    const int before = model->m_Steps.Count();
    thing.Equip(*model);
    EXPECT_TRUE(Has(5000));
    // The rows of kind 0 (Light Weapon and Dual Weapon) come with the thing.
    EXPECT_TRUE(Has(kSecondListStep + 4));
    EXPECT_TRUE(Has(kSecondListStep + 6));
    EXPECT_FALSE(Has(kSecondListStep + 5));
    // Three more steps: the granted 5000 and those of the two skill rows. The on-equip steps 5100
    // and 5101 are run, not added.
    EXPECT_EQ(model->m_Steps.Count(), before + 3);
    // Both on-equip steps get the item's id with bit 31 set when it is put on: 0x1234 becomes
    // 0x80001234. When it is taken off they get the id with that bit clear, which is how a handler
    // tells the two apart.
    const std::vector<int32_t> onEquip = {static_cast<int32_t>(0x80001234u),
                                          static_cast<int32_t>(0x80001234u)};
    EXPECT_EQ(Received(), onEquip);
    Received().clear();
    thing.Unequip(*model);
    EXPECT_FALSE(Has(5000));
    EXPECT_FALSE(Has(kSecondListStep + 4));
    EXPECT_FALSE(Has(kSecondListStep + 6));
    EXPECT_EQ(model->m_Steps.Count(), before);
    EXPECT_EQ(Received(), std::vector<int32_t>({0x1234, 0x1234}));
    // A negative id keeps its other bits.
    Received().clear();
    // -2 is 0xFFFFFFFE and has bit 31 already, so equipping passes it on unchanged; taking off
    // clears the bit and gives 0x7FFFFFFE. A handler therefore cannot tell the sign of the id from
    // its parameter.
    Thing negative(sword, -2);
    negative.Equip(*model);
    negative.Unequip(*model);
    EXPECT_EQ(Received(), std::vector<int32_t>({-2, -2, 0x7FFFFFFE, 0x7FFFFFFE}));
}

// The creature's strength is 9, and a demand equal to the value is met: 9 passes, 9.5 fails. A
// fixed thing passes even with class mask 0. The check is more than a question: a pass also equips
// the thing, unless it is fixed, and a failure takes it off.
TEST_F(ThingTest, RequirementsAsATable) {
    const struct {
        const char* name;
        void (*set)(ThingPreset&);
        int result;
    } cases[] = {
        {"nothing asked", [](ThingPreset&) {}, 0},
        {"level 9", [](ThingPreset& p) { p.m_iRequiredLevel = 9; }, 0},
        {"level 10", [](ThingPreset& p) { p.m_iRequiredLevel = 10; }, 1},
        {"STR 9", [](ThingPreset& p) { p.m_aAttributes[0].fRequired = 9.0f; }, 0},
        {"STR 9.5", [](ThingPreset& p) { p.m_aAttributes[0].fRequired = 9.5f; }, 1},
        {"DEX 10", [](ThingPreset& p) { p.m_aAttributes[1].fRequired = 10.0f; }, 1},
        {"CON 10", [](ThingPreset& p) { p.m_aAttributes[2].fRequired = 10.0f; }, 1},
        {"PER 10", [](ThingPreset& p) { p.m_aAttributes[3].fRequired = 10.0f; }, 1},
        {"INT 10", [](ThingPreset& p) { p.m_aAttributes[4].fRequired = 10.0f; }, 1},
        {"WIL 10", [](ThingPreset& p) { p.m_aAttributes[5].fRequired = 10.0f; }, 1},
        {"CHA 10", [](ThingPreset& p) { p.m_aAttributes[6].fRequired = 10.0f; }, 1},
        {"class mask 0", [](ThingPreset& p) { p.m_uClassMask = 0; }, 1},
        {"another class", [](ThingPreset& p) { p.m_uClassMask = 0x02; }, 1},
        {"fixed with class mask 0",
         [](ThingPreset& p) {
             p.m_uClassMask = 0;
             p.m_uFixedFlags = 1;
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThingPreset& preset = Preset(28);
        // The bonus of 2 on DEX makes it visible whether the thing is on. It does not help in the
        // row "DEX 10": a thing that is not worn yet is tested against the creature's values
        // without its own bonus.
        preset.m_aAttributes[1].fBase = 2.0f;
        c.set(preset);
        Thing thing(preset, 11);
        model->m_iRequirementsFailed = 0;
        EXPECT_EQ(thing.CheckRequirements(*model), c.result);
        EXPECT_EQ(model->m_iRequirementsFailed, c.result);
        const bool fixed = preset.m_uFixedFlags != 0;
        EXPECT_EQ(thing.m_bEquipped, c.result == 0 && !fixed ? 1 : 0);
        EXPECT_EQ(model->m_aAttributes[1].fBonus, thing.m_bEquipped ? 2.0f : 0.0f);
        thing.Unequip(*model);
    }
    // A failing thing that was equipped is unequipped by the test.
    ThingPreset& heavy = Preset(28);
    // Even with the thing's own bonus the creature has 9 + 1 = 10, below the demand of 12.
    heavy.m_aAttributes[0] = {1.0f, 0, 12.0f};
    Thing thing(heavy, 12);
    thing.Equip(*model);
    EXPECT_EQ(thing.CheckRequirements(*model), 1);
    EXPECT_EQ(thing.m_bEquipped, 0);
    EXPECT_EQ(model->m_aAttributes[0].fBonus, 0.0f);
}

// The rows share one creature and build on each other: the dagger must be in slot 10 for the two
// rows about a taken hand, and the first of them leaves it there for the second to replace.
TEST_F(ThingTest, PlacingAsATable) {
    Thing* dagger = Give(Weapon(0), 50);
    ASSERT_EQ(PlaceFromBackpack(dagger), 0);
    ASSERT_EQ(model->m_Slots.At(10), dagger);
    const struct {
        const char* name;
        int8_t slot;
        int8_t alt;
        uint16_t mask;
        int result;
        int filled; // the slot that then holds the thing, -1 none
    } cases[] = {
        {"slot -1 takes the alternative", -1, 30, 0, 0, 30},
        {"slot and alternative -1", -1, -1, 0, 1, -1},
        {"a taken hand gives way to the alternative", 10, 11, CSlots::kMaskHand10 | CSlots::kMaskHand11, 0,
         11},
        {"a taken hand without alternative is replaced", 10, -1, CSlots::kMaskHand10, 0, 10},
        {"a belt slot", 12, -1, 0, 0, 12},
        {"slot 60 does not exist", 60, -1, 0, 1, -1},
        {"slot -2 does not exist", -2, -1, 0, 1, -1},
        {"the backpack as its own slot", 100, -1, 0, 0, -1},
        {"the backpack as the alternative", -1, 100, 0, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Thing* thing = Give(Preset(c.slot, c.alt, c.mask), 100 + (&c - cases));
        // Set by hand to show both outcomes: a thing put into a slot clears it, a refused one
        // leaves it set.
        model->m_pThingBeingEquipped = thing;
        EXPECT_EQ(PlaceFromBackpack(thing), c.result);
        if (c.filled >= 0) {
            EXPECT_EQ(model->m_Slots.At(c.filled), thing);
            EXPECT_EQ(nodeOfThing(model->m_Worn, thing) != nullptr, true);
            EXPECT_EQ(thing->m_bEquipped, 1);
            EXPECT_EQ(model->m_pThingBeingEquipped, nullptr);
        }
        if (c.result != 0) {
            EXPECT_NE(nodeOfThing(model->m_Backpack, thing), nullptr);
            EXPECT_EQ(nodeOfThing(model->m_Worn, thing), nullptr);
            EXPECT_EQ(model->m_pThingBeingEquipped, thing);
        }
    }
    // The hand that gave way still holds the dagger; the replaced one went to the backpack.
    EXPECT_NE(nodeOfThing(model->m_Backpack, dagger), nullptr);
    // The backpack slot: equipped, among the carried equipped things, in no slot.
    ASSERT_EQ(model->m_CarriedEquipped.Count(), 1);
    EXPECT_EQ(model->m_CarriedEquipped.Head()->value->m_bEquipped, 1);
}

TEST_F(ThingTest, PlacingIsRefusedByABlockedSlotOrAFixedThing) {
    model->m_Slots.m_aSlots[3] = CSlots::kBlocked;
    // Mask 0x000E covers slots 1, 2 and 3, so the armour needs all three although it goes into
    // slot 1: the blocked slot 3 alone is enough to refuse it.
    Thing* armour = Give(Preset(1, -1, 0x000E), 60);
    EXPECT_EQ(model->m_Slots.CanPut(*model, *armour, 1), 1);
    EXPECT_EQ(PlaceFromBackpack(armour), 1);
    EXPECT_EQ(model->m_Slots.m_aSlots[1], CSlots::kEmpty);
    model->m_Slots.m_aSlots[3] = CSlots::kEmpty;
    ThingPreset& badge = Preset(2, -1, 0x0004);
    badge.m_uFixedFlags = 1;
    Thing* fixed = Give(badge, 61);
    ASSERT_EQ(PlaceFromBackpack(fixed), 0);
    // CanPut tells the reasons apart, 1 for a blocked slot and 2 for a fixed thing, here the badge
    // in slot 2, while placing answers 1 in both cases.
    EXPECT_EQ(model->m_Slots.CanPut(*model, *armour, 1), 2);
    EXPECT_EQ(PlaceFromBackpack(armour), 1);
    EXPECT_EQ(model->m_Slots.At(2), fixed);
    // A fixed thing never comes off.
    fixed->Remove(*model);
    EXPECT_EQ(model->m_Slots.At(2), fixed);
    EXPECT_EQ(fixed->m_bEquipped, 1);
}

TEST_F(ThingTest, RemovingTakesOffAndRetests) {
    ThingPreset& ring = Preset(30);
    ring.m_aAttributes[0] = {1.0f, 0, 0.0f};
    Thing* thing = Give(ring, 70);
    ASSERT_EQ(PlaceFromBackpack(thing), 0);
    EXPECT_EQ(model->m_aAttributes[0].fTotal, 10.0f);
    // Cleared after placing, so that a 1 at the end can only come from the removal.
    model->m_bAppearanceChanged = 0;
    thing->Remove(*model);
    EXPECT_EQ(model->m_Slots.At(30), nullptr);
    EXPECT_EQ(thing->m_bEquipped, 0);
    EXPECT_EQ(model->m_aAttributes[0].fTotal, 9.0f);
    EXPECT_NE(nodeOfThing(model->m_Backpack, thing), nullptr);
    EXPECT_EQ(nodeOfThing(model->m_Worn, thing), nullptr);
    EXPECT_EQ(model->m_bAppearanceChanged, 1);
}

// While the thing is on, its bonus counts toward its own demand: 9 + 1 = 10 meets 10. Without
// that, Revalidate would take it off again although it had just been placed.
TEST_F(ThingTest, ARequirementMetByTheThingsOwnBonusHolds) {
    ThingPreset& preset = Preset(30);
    preset.m_aAttributes[0] = {1.0f, 0, 10.0f}; // needs STR 10 and gives 1
    Thing* thing = Give(preset, 80);
    ASSERT_EQ(PlaceFromBackpack(thing), 0);
    EXPECT_EQ(model->m_Slots.Revalidate(*model), 0);
    EXPECT_EQ(thing->m_bEquipped, 1);
    EXPECT_EQ(model->m_aAttributes[0].fTotal, 10.0f);
}

TEST_F(ThingTest, RevalidateSettlesAChain) {
    // B gives STR; A needs STR 10 and gives DEX; C needs DEX 10. Taking B off brings A down, then C.
    ThingPreset& giver = Preset(30);
    giver.m_aAttributes[0] = {1.0f, 0, 0.0f};
    ThingPreset& middle = Preset(31);
    middle.m_aAttributes[0].fRequired = 10.0f;
    middle.m_aAttributes[1] = {1.0f, 0, 0.0f};
    ThingPreset& last = Preset(32);
    last.m_aAttributes[1].fRequired = 10.0f;
    Thing* b = Give(giver, 90);
    Thing* a = Give(middle, 91);
    Thing* c = Give(last, 92);
    // Placed in this order, each thing finds the bonus it needs: b lifts STR to 10 for a, and a
    // lifts DEX to 10 for c.
    for (Thing* thing : {b, a, c}) {
        ASSERT_EQ(PlaceFromBackpack(thing), 0);
        EXPECT_EQ(thing->m_bEquipped, 1);
    }
    // Remove settles the rest by itself: STR falls to 9 and a comes off, then DEX falls to 9 and c
    // comes off. A single look at each thing may not be enough, since a removal can undo a
    // requirement that was met a moment before.
    b->Remove(*model);
    EXPECT_EQ(a->m_bEquipped, 0);
    EXPECT_EQ(c->m_bEquipped, 0);
    EXPECT_EQ(model->m_aAttributes[0].fTotal, 9.0f);
    EXPECT_EQ(model->m_aAttributes[1].fTotal, 9.0f);
    EXPECT_EQ(model->m_Slots.Revalidate(*model), 0);
    EXPECT_EQ(a->m_bEquipped, 0);
}

// The on-equip step of the cyclic fixture puts its thing on again whenever it is taken off.
Thing* g_pStubborn = nullptr;
// Bit 31 clear means taking off: the thing with id 95 arrives as 0x5F and is put on again. That
// inner Equip runs the step with 0x8000005F, which skips the branch, so the calls do not recurse
// without end.
int ReequipOnRemoval(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    if ((static_cast<uint32_t>(params[0]) & 0x80000000u) == 0 && g_pStubborn != nullptr) {
        g_pStubborn->Equip(*subject->AsModel());
    }
    return 0;
}

TEST_F(ThingTest, RevalidateStopsAfterTwentyPasses) {
    ThingPreset& preset = Preset(30);
    preset.m_aAttributes[0].fRequired = 99.0f;
    ActionStep* step = RecordingStep(5200);
    step->m_pfnHandler = ReequipOnRemoval;
    preset.m_OnEquipSteps = {step};
    Thing* thing = Give(preset, 95);
    g_pStubborn = thing;
    // Moved to the worn things by hand, without a slot: Revalidate has to reach it through m_Worn.
    eraseThing(model->m_Backpack, thing);
    model->m_Worn.Insert(thing);
    // A strength of 9 cannot meet 99, and the handler undoes the removal, so the passes would not
    // settle by themselves. The limit ends them, and its 20 is what the caller gets.
    EXPECT_EQ(model->m_Slots.Revalidate(*model), 20);
    EXPECT_EQ(model->m_iRequirementsFailed, 1);
    // Cleared so that the handler cannot reach this thing through a stale pointer after the test.
    g_pStubborn = nullptr;
}

TEST_F(ThingTest, UsedUpThingsAreDetachedUnlessRepairable) {
    ThingPreset& plain = Preset(30);
    ThingPreset& repairable = Preset(31);
    repairable.m_uRepairFlags = 1;
    ThingPreset& other = Preset(32);
    Thing* broken = Give(plain, 100);
    Thing* mended = Give(repairable, 101);
    Thing* whole = Give(other, 102);
    for (Thing* thing : {broken, mended, whole}) {
        ASSERT_EQ(PlaceFromBackpack(thing), 0);
    }
    // Here exactly 0 already counts as used up, while Wear returns 1 only below 0.
    broken->m_fCondition = 0.0f;
    mended->m_fCondition = -0.5f;
    whole->m_fCondition = 0.01f;
    RemoveBrokenThings(*model);
    EXPECT_EQ(nodeOfThing(model->m_Worn, broken), nullptr);
    EXPECT_EQ(nodeOfThing(model->m_Backpack, broken), nullptr);
    EXPECT_EQ(model->m_Slots.At(30), nullptr);
    EXPECT_EQ(broken->m_bEquipped, 0);
    // A detached thing is not deleted at once but handed to m_ReleasedThings, so the pointer to it
    // can still be read in the checks above.
    ASSERT_EQ(model->m_ReleasedThings.size(), 1u);
    EXPECT_EQ(model->m_ReleasedThings[0], broken);
    EXPECT_EQ(model->m_Slots.At(31), mended);
    EXPECT_EQ(model->m_Slots.At(32), whole);
    // Detaching a carried thing takes it out of the backpack.
    Thing* carried = Give(plain, 103);
    carried->Detach(*model);
    EXPECT_EQ(nodeOfThing(model->m_Backpack, carried), nullptr);
    EXPECT_EQ(model->m_ReleasedThings.size(), 2u);
}

// The counters are compared before and after a creature's life. A thing that is not deleted leaves
// its preset's counter too low, and one deleted twice leaves it too high. The moves below put
// things into several maps at once, into one or into none, so the creature has to give each back
// once, wherever it is listed.
TEST_F(ThingTest, ACreatureGivesEveryInstanceBack) {
    ThingPresetCache& cache = *world->m_pThingPresetCache;
    const int32_t ids[] = {demo::kPresetNothing, demo::kPresetSword,        demo::kPresetDagger,
                           demo::kPresetAxe,     demo::kPresetArrows,       demo::kPresetLeatherArmour,
                           demo::kPresetHelmet,  demo::kPresetHealthPotion, demo::kPresetRing};
    std::map<int32_t, int32_t> counters;
    for (int32_t id : ids) {
        counters[id] = cache.Get(id)->m_iInstanceCounter;
    }
    {
        ProbeCreature creature(world.get(), demo::kRaceHirudon, 7, D3DXVECTOR3(210.0f, 0.0f, 200.0f));
        // Give and PlaceFromBackpack work on the fixture's model, so it points to the new creature
        // for a while. It has to be put back before the block ends, or it would point to a
        // destroyed creature.
        Model* saved = model;
        model = &creature;
        int32_t next = 1;
        std::vector<Thing*> given;
        for (int32_t id : ids) {
            // The first id is compared but not given out, so index 0 in given is the sword, 3 the
            // arrows, 4 the armour and 6 the potion.
            if (id != demo::kPresetNothing) {
                given.push_back(Give(*cache.Get(id), next++));
            }
        }
        for (Thing* thing : given) {
            PlaceFromBackpack(thing);
        }
        given[0]->Remove(creature);     // the sword back to the backpack
        given[2]->Place(creature);      // the axe placed again while worn: in the backpack and worn
        given[4]->m_fCondition = 0.0f;  // used-up armour (repairable: stays)
        given[6]->m_fCondition = -1.0f; // a used-up potion
        RemoveBrokenThings(creature);
        given[1]->Detach(creature);                  // the dagger leaves every map
        creature.m_CarriedEquipped.Append(given[3]); // the arrows listed twice
        model = saved;
    }
    for (int32_t id : ids) {
        EXPECT_EQ(cache.Get(id)->m_iInstanceCounter, counters[id]) << id;
    }
}

} // namespace
