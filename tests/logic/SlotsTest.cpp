// Equipment slots: race defaults and blocking, hands and two-handed things, the belt walk, the fighting
// skill chosen from the hands, the effect entries and weapon-change marks, and the held weapons drawn in
// the hand bones.

#include "logic/Slots.h"
#include "logic/CreatureEffect.h"
#include "logic/EffectEntry.h"
#include "logic/MeshCache.h"
#include "logic/Race.h"
#include "tests/logic/ItemFixture.h"

#include <string>

namespace {

using SlotsTest = ItemFixture;

// The two-handed bit plus the bits of both hands. A weapon made with this mask and slot 10 is held
// in slots 10 and 11 at once.
constexpr uint16_t kTwoHanded = CSlots::kMaskTwoHanded | CSlots::kMaskHand10 | CSlots::kMaskHand11;

// One race goes through the life of the slot array: filling from the race, refusing a thing, the
// two partial resets, and filling again with no race set.
TEST_F(SlotsTest, RaceDefaultsFillAndBlockSlots) {
    Race race;
    race.m_aiDefaultSlots[5] = 1;
    // Blocking tests for a value other than zero: 1 in slot 5 and 7 in slot 40 both give kBlocked,
    // while slot 6, left alone, stays empty.
    race.m_aiDefaultSlots[40] = 7; // any other value blocks as well
    model->m_pRace = &race;
    model->m_Slots.FillFromRace(*model);
    EXPECT_EQ(model->m_Slots.m_aSlots[5], CSlots::kBlocked);
    EXPECT_EQ(model->m_Slots.m_aSlots[40], CSlots::kBlocked);
    EXPECT_EQ(model->m_Slots.m_aSlots[6], CSlots::kEmpty);
    // A race's blocked slot never receives a thing.
    Thing* boots = Give(Preset(5, -1, 0x0020), 1);
    // An answer of 1 is a refusal here and 0 means the thing was placed. The blocked marker must
    // survive the failed attempt, which the third check covers.
    EXPECT_EQ(model->m_Slots.CanPut(*model, *boots, 5), 1);
    EXPECT_EQ(PlaceFromBackpack(boots), 1);
    EXPECT_EQ(model->m_Slots.m_aSlots[5], CSlots::kBlocked);
    // Resets: things keep their slots until their reset; free slots take the defaults.
    Thing* ring = Give(Preset(30), 2);
    ASSERT_EQ(PlaceFromBackpack(ring), 0);
    // Emptied by hand so that slot 5 counts as free. ResetFreeSlots then writes the race's block
    // back into it but passes over slot 30, where the ring is.
    model->m_Slots.m_aSlots[5] = CSlots::kEmpty;
    model->m_Slots.ResetFreeSlots(*model);
    EXPECT_EQ(model->m_Slots.m_aSlots[5], CSlots::kBlocked);
    EXPECT_EQ(model->m_Slots.At(30), ring);
    // This reset clears the slot entry and nothing else. The ring still carries its equipped flag
    // although no slot points to it, so a caller cannot use it in place of taking things off.
    model->m_Slots.ResetThingSlots(*model);
    EXPECT_EQ(model->m_Slots.m_aSlots[30], CSlots::kEmpty);
    EXPECT_EQ(ring->m_bEquipped, 1); // not taken off
    // With no race there are no defaults to apply, so filling also wipes the blocks that slots 5
    // and 40 still had from before.
    model->m_pRace = nullptr;
    model->m_Slots.FillFromRace(*model);
    // The array holds plain integers because a slot stores either a thing's address or a marker
    // such as kEmpty or kBlocked. Code that wants a thing should go through At.
    for (uintptr_t value : model->m_Slots.m_aSlots) {
        EXPECT_EQ(value, CSlots::kEmpty);
    }
}

TEST_F(SlotsTest, BlockAndUnblockTakeTheThingOff) {
    Thing* helmet = Give(Preset(0, -1, 0x0001), 3);
    ASSERT_EQ(PlaceFromBackpack(helmet), 0);
    // Blocking an occupied slot has to return the thing to the backpack and clear its equipped
    // flag before the marker overwrites the entry, or the helmet would be lost from both places.
    model->m_Slots.Block(*model, 0);
    EXPECT_EQ(model->m_Slots.m_aSlots[0], CSlots::kBlocked);
    EXPECT_NE(nodeOfThing(model->m_Backpack, helmet), nullptr);
    EXPECT_EQ(helmet->m_bEquipped, 0);
    // Unblocking leaves the slot empty. The helmet that was pushed out stays in the backpack and
    // is not put on again.
    model->m_Slots.Unblock(*model, 0);
    EXPECT_EQ(model->m_Slots.m_aSlots[0], CSlots::kEmpty);
    // Numbers past the end and below zero are both tried, since either would reach outside the
    // array if it were used as an index.
    model->m_Slots.Block(*model, 53); // outside: nothing
    model->m_Slots.Block(*model, -1);
}

// A two-handed thing is one object whose address stands in both hand slots, so whatever clears one
// hand has to clear the other too.
TEST_F(SlotsTest, TwoHandedThingsFillBothHands) {
    Thing* axe = Give(Weapon(1, kTwoHanded, 10, 0), 10);
    ASSERT_EQ(PlaceFromBackpack(axe), 0);
    EXPECT_EQ(model->m_Slots.At(10), axe);
    EXPECT_EQ(model->m_Slots.At(11), axe);
    // Called once for the thing, not once per hand: both entries go, and the axe returns to the
    // backpack.
    model->m_Slots.TakeOff(*model, *axe);
    EXPECT_EQ(model->m_Slots.At(10), nullptr);
    EXPECT_EQ(model->m_Slots.At(11), nullptr);
    EXPECT_NE(nodeOfThing(model->m_Backpack, axe), nullptr);
    EXPECT_EQ(axe->m_bEquipped, 0);
    // A one-handed thing put into a hand of a two-handed one takes it off both hands.
    eraseThing(model->m_Backpack, axe);
    // The axe was erased from the backpack just before, so the last check of this test can find it
    // there only if putting on the shield sent it back.
    ASSERT_EQ(axe->Place(*model), 0);
    Thing* shield = Give(Preset(11, -1, CSlots::kMaskHand11), 11);
    ASSERT_EQ(PlaceFromBackpack(shield), 0);
    EXPECT_EQ(model->m_Slots.At(11), shield);
    // Hand 10 ends up empty although the shield asked for hand 11. Keeping the axe there would
    // leave it held by half.
    EXPECT_EQ(model->m_Slots.At(10), nullptr);
    EXPECT_NE(nodeOfThing(model->m_Backpack, axe), nullptr);
}

TEST_F(SlotsTest, TheBeltWalksToAFreeSlot) {
    std::vector<Thing*> belt;
    // Makes a thing whose preset asks for the given slot, puts it on and returns it, so the caller
    // can look up where it landed. Ids follow the belt's size: 200, then 201 and so on.
    auto fill = [&](int slot) {
        Thing* thing = Give(Preset(static_cast<int8_t>(slot)), 200 + static_cast<int32_t>(belt.size()));
        belt.push_back(thing);
        EXPECT_EQ(PlaceFromBackpack(thing), 0);
        return thing;
    };
    fill(14);
    fill(15);
    // Slots 14 and 15 are taken by now, so the second request for 14 moves on to 16. The next
    // three calls fill 12, 13 and 17 to leave no free slot in the range.
    Thing* third = fill(14);
    EXPECT_EQ(model->m_Slots.At(16), third);
    fill(12);
    fill(13);
    fill(17);
    // 12 to 17 full: a request for 14 replaces the thing in 12.
    Thing* first = model->m_Slots.At(12);
    // The request succeeds even on a full belt: the thing in 12 makes room and goes back to the
    // backpack.
    Thing* seventh = fill(14);
    EXPECT_EQ(model->m_Slots.At(12), seventh);
    EXPECT_NE(nodeOfThing(model->m_Backpack, first), nullptr);
    // A request for 20 ends in slot 12.
    Thing* eighth = fill(20);
    // The eighth thing pushes out the seventh, which was put in slot 12 just before. Slot 20
    // itself stays empty.
    EXPECT_EQ(model->m_Slots.At(12), eighth);
    EXPECT_EQ(model->m_Slots.At(20), nullptr);
    // Slots from 28 are filled directly.
    Thing* far = fill(40);
    EXPECT_EQ(model->m_Slots.At(40), far);
}

// The code in the case names is built from both hands: the low byte describes slot 10 and the high
// byte slot 11, with 0 for a blade, 1 for a heavy weapon and 3 for no weapon. A heavy weapon alone
// is 1 + 0x300 = 0x301.
TEST_F(SlotsTest, TheHandsChooseTheFightingSkill) {
    GiveFightingSkills();
    ThingPreset& blade = Weapon(0);
    ThingPreset& heavy = Weapon(1);
    ThingPreset& fist = Weapon(2);
    ThingPreset& shieldPreset = Preset(11, -1, CSlots::kMaskHand11);
    // The shield's category differs from that of the weapon presets, so it does not count as a
    // second weapon: a blade with a shield gives skill 4, just like a blade alone.
    shieldPreset.m_iCategory = 1;
    // These things live on the stack and are in no backpack. The slots must let go of them before
    // the test returns.
    Thing a(blade, 1);
    Thing b(blade, 2);
    Thing h(heavy, 3);
    Thing f(fist, 4);
    Thing s(shieldPreset, 5);
    const struct {
        const char* name;
        Thing* first;
        Thing* second;
        int skill;
    } cases[] = {
        {"two blades (code 0)", &a, &b, 6},          {"heavy and blade (code 1)", &h, &b, 5},
        {"blade and heavy (code 0x100)", &a, &h, 5}, {"two-handed heavy (code 0x101)", &h, &h, 5},
        {"blade in 11 (code 3)", nullptr, &a, 4},    {"blade in 10 (code 0x300)", &a, nullptr, 4},
        {"empty hands", nullptr, nullptr, 3},        {"fists", &f, nullptr, 3},
        {"blade and a shield", &a, &s, 4},           {"heavy alone (0x301)", &h, nullptr, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The hands are written directly, without placing anything, so the outcome depends on
        // ChooseFightingSkill alone. A null pointer becomes 0, an empty hand.
        model->m_Slots.m_aSlots[10] = reinterpret_cast<uintptr_t>(c.first);
        model->m_Slots.m_aSlots[11] = reinterpret_cast<uintptr_t>(c.second);
        model->m_Slots.ChooseFightingSkill(*model);
        // The cases share one model, so checking the four steps together also proves that the
        // skill chosen by the previous case was taken away again.
        EXPECT_EQ(Has(kFirstListStep + 3), c.skill == 3);
        EXPECT_EQ(Has(kSecondListStep + 4), c.skill == 4);
        EXPECT_EQ(Has(kSecondListStep + 5), c.skill == 5);
        EXPECT_EQ(Has(kSecondListStep + 6), c.skill == 6);
    }
    // Rows granted more than once by equipping leave nothing of another skill behind.
    model->m_Slots.m_aSlots[10] = reinterpret_cast<uintptr_t>(&a);
    model->m_Slots.m_aSlots[11] = reinterpret_cast<uintptr_t>(&b);
    // The row is granted twice on purpose. Two blades select skill 6, and taking back a single
    // grant of skill 4 would leave its step known.
    model->FindSkill(4)->GrantRow(0, 0);
    model->FindSkill(4)->GrantRow(0, 0);
    model->FindSkill(3)->GrantLevelSteps(0);
    model->m_Slots.ChooseFightingSkill(*model);
    EXPECT_FALSE(Has(kSecondListStep + 4));
    EXPECT_FALSE(Has(kFirstListStep + 3));
    EXPECT_TRUE(Has(kSecondListStep + 6));
    // The model outlives the local things, so their addresses are cleared before they go out of
    // scope.
    model->m_Slots.m_aSlots[10] = 0;
    model->m_Slots.m_aSlots[11] = 0;
}

TEST_F(SlotsTest, EffectsOfWornThingsBecomeEntries) {
    ThingPreset& cloak = Preset(1, -1, 0x0002);
    cloak.m_Effects = {{77, 0x01, {1, 2, 3, 4}}, {78, 0x100, {0, 0, 0, 0}}}; // the second matches no class
    Thing* thing = Give(cloak, 20);
    // Cleared first so that the flag seen after placing comes from putting the cloak on.
    model->m_bAppearanceChanged = 0;
    ASSERT_EQ(PlaceFromBackpack(thing), 0);
    // Two effects are listed but one entry appears: the class mask 0x01 matches this model and
    // 0x100 does not.
    ASSERT_EQ(model->m_Effects.Count(), 1);
    const EffectEntry* entry = model->m_Effects.Find(77);
    EXPECT_EQ(entry->m_iId, 77);
    // The four values are carried over in order, so index 3 holds the last of 1, 2, 3, 4.
    EXPECT_EQ(entry->m_aiValues[3], 4);
    EXPECT_EQ(entry->m_bActive, 1);
    EXPECT_EQ(model->m_bAppearanceChanged, 1);
    thing->Remove(*model);
    EXPECT_EQ(model->m_Effects.Count(), 0);
    // Removing the effects of a preset whose class never matched finds nothing.
    ThingPreset& foreign = Preset(1, -1, 0x0002);
    foreign.m_Effects = {{79, 0x02, {}}};
    model->m_Slots.AddThingEffects(*model, foreign);
    EXPECT_EQ(model->m_Effects.Count(), 0);
    // Reset between adding and removing, so the final check speaks for the removal alone: when no
    // entry is found, the appearance is not marked as changed.
    model->m_bAppearanceChanged = 0;
    model->m_Slots.RemoveThingEffects(*model, foreign, CSlots::kNoHand);
    EXPECT_EQ(model->m_Effects.Count(), 0);
    EXPECT_EQ(model->m_bAppearanceChanged, 0);
}

TEST_F(SlotsTest, WeaponChangeMarksAsATable) {
    const struct {
        const char* name;
        uint16_t mask;
        int slot;
        std::string added;   // marks set by putting it on, as digits
        std::string removed; // marks set by taking it off
    } cases[] = {
        {"weapon in hand 10", CSlots::kMaskHand10, 10, "3", "2"},
        {"weapon in hand 11", CSlots::kMaskHand11, 11, "6", "5"},
        {"two-handed", kTwoHanded, 10, "8", "02"},
        {"hand gear", CSlots::kMaskHand10 | 0x30, 10, "34", "12"},
    };
    // Returns the marks set since the last call as ascending digits and clears them while reading.
    // Marks 3 and 4 give "34", and a second call right after gives an empty string.
    auto marks = [&] {
        std::string set;
        for (int i = 0; i < Model::kWeaponChangeMarks; ++i) {
            if (model->m_abWeaponChangeMarks[i] != 0) {
                set += std::to_string(i);
                model->m_abWeaponChangeMarks[i] = 0;
            }
        }
        return set;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ThingPreset& preset = Weapon(0, c.mask, static_cast<int8_t>(c.slot), 0);
        // The mask 0xFF lets the effect match the model's class. Without a matching effect,
        // putting the weapon on would set no mark, as the end of this test shows.
        preset.m_Effects = {{2, 0xFF, {}}};
        Thing* thing = Give(preset, 300 + (&c - cases));
        // The result is dropped: the call clears marks left from earlier, so the next one reports
        // just the placing.
        marks();
        ASSERT_EQ(PlaceFromBackpack(thing), 0);
        EXPECT_EQ(marks(), c.added);
        model->m_Slots.TakeOff(*model, *thing);
        EXPECT_EQ(marks(), c.removed);
        // The hand gear row also has to leave its preset behind in m_pLastHandGearRemoved.
        if (c.removed == "12") {
            EXPECT_EQ(model->m_pLastHandGearRemoved, &preset);
        }
    }
    // Without an effect of its class a weapon sets no mark on putting it on.
    ThingPreset& plain = Weapon(0);
    Thing* thing = Give(plain, 399);
    ASSERT_EQ(PlaceFromBackpack(thing), 0);
    EXPECT_EQ(marks(), "");
}

TEST_F(SlotsTest, HeldWeaponsHangInTheHandBones) {
    ThingPreset& sword = Weapon(0);
    // For a held weapon the effect id is the mesh id, and the first of the four values is the
    // texture.
    sword.m_Effects = {{demo::kMeshSword, 0xFF, {demo::kTextureSword, 6, 7, 8}}};
    ThingPreset& axe = Weapon(1, kTwoHanded, 10, 0);
    axe.m_Effects = {{demo::kMeshAxe, 0xFF, {1, 2, 3, 4}}};
    Thing* held = Give(sword, 1);
    ASSERT_EQ(PlaceFromBackpack(held), 0);
    // The mesh's bone effects are copied, and the first copy reset.
    auto* mesh = dynamic_cast<FakeMeshObject*>(world->m_pMeshCache->Get(demo::kMeshSword, 1));
    ASSERT_NE(mesh, nullptr);
    mesh->boneEffects = {"trail", "spark"};
    // Out of combat nothing hangs in the hands.
    model->m_Slots.AttachHeldEffects(*model, sword, 10);
    EXPECT_EQ(model->m_apHeldMesh[Model::kHeldBoneI], nullptr);
    model->m_bCombat = 1;
    services.events.clear();
    model->m_bAppearanceChanged = 0;
    // Combat is on now, so the slot is the reason for the refusal: the sword is in 10, and asking
    // for 11 must not hang a second one.
    model->m_Slots.AttachHeldEffects(*model, sword, 11); // not the hand it is in
    EXPECT_EQ(model->m_apHeldMesh[Model::kHeldBoneII], nullptr);
    model->m_Slots.AttachHeldEffects(*model, sword, 10);
    // A reference, not a copy: the check after DetachHeldEffects reads the live record through it.
    const HeldItem& record = model->m_aHeldItems[Model::kHeldBoneI];
    EXPECT_EQ(record.iMeshId, demo::kMeshSword);
    EXPECT_EQ(record.aiValues[0], demo::kTextureSword);
    EXPECT_EQ(record.aiValues[3], 8);
    EXPECT_EQ(model->m_apHeldMesh[Model::kHeldBoneI], mesh);
    ASSERT_NE(record.pEffects, nullptr);
    EXPECT_EQ(record.pEffects->Count(), 2);
    const EventList expected = {"copy effects models\\sword.msh", "reset trail"};
    EXPECT_EQ(services.events, expected);
    EXPECT_EQ(model->m_bAppearanceChanged, 1);
    // Attaching again replaces the copies.
    services.events.clear();
    model->m_Slots.AttachHeldEffects(*model, sword, 10);
    // The old copies are deleted before new ones are made, last to first: spark, then trail.
    const EventList again = {"delete spark", "delete trail", "copy effects models\\sword.msh", "reset trail"};
    EXPECT_EQ(services.events, again);
    model->m_Slots.DetachHeldEffects(*model, sword, 10);
    EXPECT_EQ(record.iMeshId, 0);
    EXPECT_EQ(model->m_apHeldMesh[Model::kHeldBoneI], nullptr);
    // A two-handed weapon hangs in the two-handed bone.
    Thing* twoHanded = Give(axe, 2);
    ASSERT_EQ(PlaceFromBackpack(twoHanded), 0);
    model->m_Slots.AttachHeldEffects(*model, axe, 10);
    EXPECT_EQ(model->m_aHeldItems[Model::kHeldTwoHanded].iMeshId, demo::kMeshAxe);
    EXPECT_NE(model->m_apHeldMesh[Model::kHeldTwoHanded], nullptr);
    // The record of the one-handed bone stays empty, so the axe is not drawn twice although it
    // fills both hand slots.
    EXPECT_EQ(model->m_aHeldItems[Model::kHeldBoneI].iMeshId, 0);
    model->m_Slots.DetachHeldEffects(*model, axe, 10);
    EXPECT_EQ(model->m_apHeldMesh[Model::kHeldTwoHanded], nullptr);
}

TEST_F(SlotsTest, HandGearEffectsAreEntries) {
    ThingPreset& glove = Preset(10, -1, CSlots::kMaskHand10 | 0x30);
    glove.m_Effects = {{55, 0xFF, {9, 9, 9, 9}}};
    // The glove is not placed and combat is off, yet an effect appears: with the bits 0x30 the
    // effects become ordinary entries instead of a mesh in a hand bone.
    model->m_Slots.AttachHeldEffects(*model, glove, 10);
    EXPECT_EQ(model->m_Effects.Count(), 1);
    EXPECT_EQ(model->m_Effects.Find(55)->m_aiValues[0], 9);
    model->m_bAppearanceChanged = 0;
    model->m_Slots.RemoveHandEffects(*model, glove);
    EXPECT_EQ(model->m_Effects.Count(), 0);
    EXPECT_EQ(model->m_bAppearanceChanged, 1);
    // A thing without the hand-10 bit keeps its entries.
    ThingPreset& cloak = Preset(1, -1, 0x0002);
    cloak.m_Effects = {{56, 0xFF, {}}};
    model->m_Slots.AddThingEffects(*model, cloak);
    // The entry's own mask would match the class, so it is the cloak's slot mask 0x0002 that makes
    // this call leave it alone.
    model->m_Slots.RemoveHandEffects(*model, cloak);
    EXPECT_EQ(model->m_Effects.Count(), 1);
}

} // namespace
