/*
 * Keeps what a model wears in an array of slots and carries each change over to its effects, held
 * items and fighting skill. A slot value is kEmpty, kBlocked or, above kBlocked, the address of a
 * Thing. CanPut tests, Put places a thing and pushes occupants out through TakeOff, and Remove
 * also revalidates what is still worn. Held weapons and hand gear only set change marks when put
 * on or taken off; AttachHeldEffects, DetachHeldEffects and RemoveHandEffects do the visible work
 * in separate calls, while other things change m_Effects at once.
 */
#include "logic/Slots.h"

#include "logic/EffectEntry.h"
#include "logic/Model.h"
#include "logic/ModelSkill.h"
#include "logic/Race.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"
#include "logic/WorldLogic.h"

#include <vector>

namespace {

// Bits 0 to 9 of a slot mask stand for the slots of the same number.
constexpr int kBodySlots = 10;
constexpr int kLastBeltSlot = 17;
constexpr int kBeltWalkEnd = 28;
constexpr int kRevalidatePasses = 20;

// A fixed thing stays on: TestSlot answers 2 for its slot, and TakeOff and Remove return at once.
bool isFixedPreset(const ThingPreset& preset) {
    return (preset.m_uFixedFlags & 1) != 0;
}

// A weapon held in the hands: a hand or two-handed bit without the hand-gear bits.
bool isHeldWeapon(uint32_t mask) {
    return (mask & (CSlots::kMaskHand10 | CSlots::kMaskHand11 | CSlots::kMaskTwoHanded)) != 0 &&
           (mask & CSlots::kMaskHandGear) == 0;
}

bool classMatches(const Model& model, int32_t classMask) {
    return (static_cast<uint32_t>(classMask) & 0xFF & model.m_uClassBit) != 0;
}

// A race default as a slot value: free, or blocked for any other value.
uintptr_t raceDefault(const Model& model, int slot) {
    if (model.m_pRace == nullptr || model.m_pRace->m_aiDefaultSlots[slot] == 0) {
        return CSlots::kEmpty;
    }
    return CSlots::kBlocked;
}

bool validSlot(int slot) {
    return slot >= 0 && slot < CSlots::kCount;
}

void eraseEffectEntry(Model& model, int32_t effectId) {
    // Find leaves the map's cursor on its result and EraseFound works on that cursor, so no other
    // search of m_Effects may come between them.
    EffectEntry* entry = model.m_Effects.Find(effectId);
    if (model.m_Effects.IsNil(model.m_Effects.Cursor())) {
        return;
    }
    model.m_Effects.EraseFound();
    delete entry;
    model.m_bAppearanceChanged = 1;
}

void addEffectEntry(Model& model, const ThingPreset::Effect& effect) {
    model.m_Effects.Insert(new EffectEntry(effect.iId, effect.aiValues));
    model.m_bAppearanceChanged = 1;
}

} // namespace

void CSlots::FillFromRace(Model& model) {
    for (int i = 0; i < kCount; ++i) {
        m_aSlots[i] = raceDefault(model, i);
    }
}

// Only the slot values change here: the things stay in m_Worn and their effects stay on.
void CSlots::ResetThingSlots(Model& model) {
    for (int i = 0; i < kCount; ++i) {
        if (m_aSlots[i] > kBlocked) {
            m_aSlots[i] = raceDefault(model, i);
        }
    }
}

void CSlots::ResetFreeSlots(Model& model) {
    for (int i = 0; i < kCount; ++i) {
        // Holds for kEmpty and kBlocked alike, so a block set by Block is lost unless the race has
        // it too.
        if (m_aSlots[i] <= kBlocked) {
            m_aSlots[i] = raceDefault(model, i);
        }
    }
}

void CSlots::Block(Model& model, int slot) {
    if (!validSlot(slot)) {
        return;
    }
    if (Thing* thing = At(slot)) {
        Remove(model, *thing);
    }
    m_aSlots[slot] = kBlocked;
}

void CSlots::Unblock(Model& model, int slot) {
    if (!validSlot(slot)) {
        return;
    }
    if (Thing* thing = At(slot)) {
        Remove(model, *thing);
    }
    m_aSlots[slot] = raceDefault(model, slot);
}

// 1 means blocked or no such slot, 2 held by a fixed thing, 0 free or held by a thing that Replace
// can push out.
int CSlots::TestSlot(int slot) const {
    if (!validSlot(slot) || m_aSlots[slot] == kBlocked) {
        return 1;
    }
    const Thing* thing = At(slot);
    return thing != nullptr && isFixedPreset(*thing->m_pPreset) ? 2 : 0;
}

int CSlots::CanPut(Model&, const Thing& thing, int slot) const {
    const uint32_t mask = thing.m_pPreset->m_uSlotMask;
    // Past the hands only the slot asked for counts. Up to kSecondHand the mask decides, and the
    // slot asked for matters only to a thing that fits either hand.
    if (slot > kSecondHand) {
        return TestSlot(slot);
    }
    std::vector<int> tested;
    for (int i = 0; i < kBodySlots; ++i) {
        if ((mask & (1u << i)) != 0) {
            tested.push_back(i);
        }
    }
    // Both hand bits together mean either hand; kMaskTwoHanded is the bit that needs both slots.
    if ((mask & kMaskHand10) != 0 && (mask & kMaskHand11) != 0) {
        tested.push_back(slot);
    } else {
        if ((mask & kMaskHand10) != 0) {
            tested.push_back(kFirstHand);
        }
        if ((mask & kMaskHand11) != 0) {
            tested.push_back(kSecondHand);
        }
    }
    if ((mask & kMaskTwoHanded) != 0) {
        tested.push_back(kFirstHand);
        tested.push_back(kSecondHand);
    }
    for (int candidate : tested) {
        if (int result = TestSlot(candidate)) {
            return result;
        }
    }
    return 0;
}

// TakeOff clears every slot of the occupant, so a two-handed weapon leaves both hands when one is
// needed. A fixed occupant is not taken off, yet its slot is written over, so CanPut has to be
// asked first.
void CSlots::Replace(Model& model, Thing& thing, int slot) {
    if (Thing* occupant = At(slot)) {
        TakeOff(model, *occupant);
    }
    m_aSlots[slot] = reinterpret_cast<uintptr_t>(&thing);
}

int CSlots::Put(Model& model, Thing& thing, int slot) {
    const uint32_t mask = thing.m_pPreset->m_uSlotMask;
    if (slot >= kFirstBelt && slot < kBeltWalkEnd) {
        // The belt: the first free slot from the one asked for; past the belt, slot 12.
        while (slot < kBeltWalkEnd && m_aSlots[slot] != kEmpty) {
            ++slot;
        }
        // The walk can pass the belt's end, but only slots up to 17 count: asked for 16 with 16
        // and 17 taken, it stops at 18 or later and falls back to slot 12, whose occupant Replace
        // takes off.
        if (slot <= kLastBeltSlot) {
            m_aSlots[slot] = reinterpret_cast<uintptr_t>(&thing);
        } else {
            slot = kFirstBelt;
        }
        Replace(model, thing, slot);
    } else if (slot >= kFirstDirectSlot) {
        if (slot < kCount) {
            Replace(model, thing, slot);
        }
    } else if (slot >= 0) {
        for (int i = 0; i < kBodySlots; ++i) {
            if ((mask & (1u << i)) != 0) {
                Replace(model, thing, i);
            }
        }
        if ((mask & kMaskHand10) != 0 && (mask & kMaskHand11) != 0) {
            Replace(model, thing, slot);
        } else {
            if ((mask & kMaskHand10) != 0) {
                Replace(model, thing, kFirstHand);
            }
            if ((mask & kMaskHand11) != 0) {
                Replace(model, thing, kSecondHand);
            }
        }
        if ((mask & kMaskTwoHanded) != 0) {
            Replace(model, thing, kFirstHand);
            Replace(model, thing, kSecondHand);
        }
    }
    // Comes after the placing, because AddThingEffects looks in the hand slots to tell which hand
    // got the weapon.
    AddThingEffects(model, *thing.m_pPreset);
    return 0;
}

void CSlots::TakeOff(Model& model, Thing& thing) {
    ThingPreset& preset = *thing.m_pPreset;
    if (isFixedPreset(preset)) {
        return;
    }
    // The hand has to be found before the slots are cleared; RemoveThingEffects needs it to mark
    // the right weapon as removed.
    int hand = kNoHand;
    for (int slot : {static_cast<int>(preset.m_cSlot), static_cast<int>(preset.m_cAltSlot)}) {
        if ((slot == kFirstHand || slot == kSecondHand) && At(slot) == &thing) {
            hand = slot;
            break;
        }
    }
    for (uintptr_t& value : m_aSlots) {
        if (value == reinterpret_cast<uintptr_t>(&thing)) {
            value = kEmpty;
        }
    }
    // A thing with id 0, or one not found in m_Worn, only leaves its slots: it does not go to the
    // backpack and its effects stay.
    if (thing.m_iId == 0 || !eraseThing(model.m_Worn, &thing)) {
        return;
    }
    model.m_Backpack.Insert(&thing);
    thing.Unequip(model);
    RemoveThingEffects(model, preset, hand);
}

void CSlots::Remove(Model& model, Thing& thing) {
    if (isFixedPreset(*thing.m_pPreset)) {
        return;
    }
    TakeOff(model, thing);
    Revalidate(model);
}

// Equips everything worn, then unequips what fails until a pass counts no failed requirement. One
// pass may not be enough, as a thing unequipped in it may have given a bonus that another one
// needs. Returns 0 when settled and 20 when the passes run out.
int CSlots::Revalidate(Model& model) {
    EquipAll(model);
    for (int pass = 0; pass < kRevalidatePasses; ++pass) {
        model.m_iRequirementsFailed = 0;
        // Failures are collected first, so that nothing is unequipped while m_Worn is walked and
        // other things are still being checked.
        std::vector<Thing*> failed;
        for (Thing* thing : model.m_Worn) {
            if (thing->m_bEquipped && thing->CheckRequirements(model) == 1) {
                failed.push_back(thing);
            }
        }
        for (Thing* thing : failed) {
            thing->Unequip(model);
        }
        if (model.m_iRequirementsFailed == 0) {
            return 0;
        }
    }
    return kRevalidatePasses;
}

void CSlots::EquipAll(Model& model) {
    for (Thing* thing : model.m_Worn) {
        thing->Equip(model);
    }
    ChooseFightingSkill(model);
}

void CSlots::UnequipAll(Model& model) {
    for (Thing* thing : model.m_Worn) {
        thing->Unequip(model);
    }
}

void CSlots::ChooseFightingSkill(Model& model) {
    enum { kHandToHand = 3, kLightWeapon = 4, kHeavyWeapon = 5, kDualWeapon = 6 };
    // Every instance goes: equipping grants rows more than once (the requirement test equips before the
    // thing is placed), and only the chosen skill may stay.
    if (ModelSkill* skill = model.FindSkill(kHandToHand)) {
        skill->ClearLevelSteps();
    }
    for (int id : {kLightWeapon, kHeavyWeapon, kDualWeapon}) {
        if (ModelSkill* skill = model.FindSkill(id)) {
            skill->ClearBonusSteps();
        }
    }
    // The low byte is the kind of the weapon in slot 10, the next byte that of slot 11; 3 no weapon.
    uint32_t code = 0x303;
    const Thing* first = At(kFirstHand);
    if (first != nullptr && first->m_pPreset->m_iCategory == 0) {
        code = static_cast<uint32_t>(first->m_pPreset->m_iKind) | 0x300;
    }
    const Thing* second = At(kSecondHand);
    if (second != nullptr && second->m_pPreset->m_iCategory == 0) {
        code = (code & 0xFF) | (static_cast<uint32_t>(second->m_pPreset->m_iKind) << 8);
    }
    int skillId = kHandToHand;
    int kind = 0;
    // Kind 0 in both hands gives 0, the dual skill; a single kind 0 weapon gives 0x300 or 3, the
    // light skill. A two-handed weapon of kind 1 fills both slots, so its code is 0x101, the heavy
    // skill. Codes not listed, such as 0x303 for no weapon, keep hand to hand.
    switch (code) {
    case 0:
        skillId = kDualWeapon;
        break;
    case 1:
    case 0x100:
    case 0x101:
        skillId = kHeavyWeapon;
        kind = 1;
        break;
    case 3:
    case 0x300:
        skillId = kLightWeapon;
        break;
    default:
        break;
    }
    ModelSkill* skill = model.FindSkill(skillId);
    // The old steps are already cleared, so a model without the chosen skill is granted nothing in
    // their place.
    if (skill == nullptr) {
        return;
    }
    if (skillId == kHandToHand) {
        skill->GrantLevelSteps(0);
    } else {
        skill->GrantForThing(0, kind);
    }
}

bool CSlots::HoldsPreset(int slot, const ThingPreset& preset) const {
    const Thing* thing = At(slot);
    return thing != nullptr && thing->m_pPreset == &preset;
}

void CSlots::AddThingEffects(Model& model, const ThingPreset& preset) {
    const uint32_t mask = preset.m_uSlotMask;
    uint8_t* marks = model.m_abWeaponChangeMarks;
    for (const ThingPreset::Effect& effect : preset.m_Effects) {
        if (!classMatches(model, effect.iClassMask)) {
            continue;
        }
        // Held weapons add no entry: the marks record which hand changed, and AttachHeldEffects
        // fills the held item. HoldsPreset compares presets, not things, so a weapon that fits
        // either hand sets both marks when the other hand holds one of the same preset.
        if (isHeldWeapon(mask)) {
            if ((mask & kMaskTwoHanded) != 0) {
                marks[Model::kTwoHandedAdded] = 1;
            } else {
                if ((mask & kMaskHand11) != 0 && HoldsPreset(kSecondHand, preset)) {
                    marks[Model::kHand11Added] = 1;
                }
                if ((mask & kMaskHand10) != 0 && HoldsPreset(kFirstHand, preset)) {
                    marks[Model::kHand10Added] = 1;
                }
            }
        } else if ((mask & kMaskHand10) != 0) {
            marks[Model::kHandGearAdded] = 1;
            marks[Model::kHand10Added] = 1;
        } else {
            addEffectEntry(model, effect);
        }
    }
}

// TakeOff has already cleared the slots when it calls this, so the hand comes in as a parameter
// instead of being looked up with HoldsPreset.
void CSlots::RemoveThingEffects(Model& model, ThingPreset& preset, int hand) {
    const uint32_t mask = preset.m_uSlotMask;
    uint8_t* marks = model.m_abWeaponChangeMarks;
    if (isHeldWeapon(mask)) {
        if ((mask & kMaskTwoHanded) != 0) {
            marks[Model::kTwoHandedRemoved] = 1;
        }
        if ((mask & kMaskHand11) != 0 && hand == kSecondHand) {
            marks[Model::kHand11Removed] = 1;
        }
        if ((mask & kMaskHand10) != 0 && hand == kFirstHand) {
            marks[Model::kHand10Removed] = 1;
        }
        return;
    }
    for (const ThingPreset::Effect& effect : preset.m_Effects) {
        if ((mask & kMaskHand10) != 0) {
            marks[Model::kHandGearRemoved] = 1;
            marks[Model::kHand10Removed] = 1;
            // The entries of hand gear stay in m_Effects at this point; RemoveHandEffects erases
            // them, given the preset.
            model.m_pLastHandGearRemoved = &preset;
        } else {
            eraseEffectEntry(model, effect.iId);
        }
    }
}

void CSlots::AttachHeldItem(Model& model, int record, const int32_t (&values)[4], int32_t meshId) {
    HeldItem& held = model.m_aHeldItems[record];
    held.iMeshId = meshId;
    for (int i = 0; i < 4; ++i) {
        held.aiValues[i] = values[i];
    }
    // Gets only the record number, so the mesh id and the values must be in the record first.
    model.LoadHeldMesh(record);
    model.m_bAppearanceChanged = 1;
}

// Hand gear gets its entries in or out of combat, held weapons their record only in combat.
// Effects for the same hand share one record, so the last one that matches the class stays.
void CSlots::AttachHeldEffects(Model& model, const ThingPreset& preset, int hand) {
    const uint32_t mask = preset.m_uSlotMask;
    for (const ThingPreset::Effect& effect : preset.m_Effects) {
        if (!classMatches(model, effect.iClassMask)) {
            continue;
        }
        if (!isHeldWeapon(mask)) {
            if ((mask & kMaskHand10) != 0) {
                addEffectEntry(model, effect);
            }
            continue;
        }
        if (!model.m_bCombat) {
            continue;
        }
        if ((mask & kMaskTwoHanded) != 0) {
            AttachHeldItem(model, Model::kHeldTwoHanded, effect.aiValues, effect.iId);
        } else if ((mask & kMaskHand11) != 0 && hand == kSecondHand && HoldsPreset(kSecondHand, preset)) {
            AttachHeldItem(model, Model::kHeldBoneII, effect.aiValues, effect.iId);
        } else if ((mask & kMaskHand10) != 0 && hand == kFirstHand && HoldsPreset(kFirstHand, preset)) {
            AttachHeldItem(model, Model::kHeldBoneI, effect.aiValues, effect.iId);
        }
    }
}

void CSlots::ClearHeldItem(Model& model, int record) {
    model.m_aHeldItems[record].iMeshId = 0;
    model.m_apHeldMesh[record] = nullptr;
}

// Does not ask HoldsPreset, so it also works once the weapon has left its slot; without a hand
// given, only a two-handed weapon is cleared.
void CSlots::DetachHeldEffects(Model& model, const ThingPreset& preset, int hand) {
    const uint32_t mask = preset.m_uSlotMask;
    if (!isHeldWeapon(mask)) {
        return;
    }
    if ((mask & kMaskTwoHanded) != 0) {
        ClearHeldItem(model, Model::kHeldTwoHanded);
    } else if ((mask & kMaskHand11) != 0 && hand == kSecondHand) {
        ClearHeldItem(model, Model::kHeldBoneII);
    } else if ((mask & kMaskHand10) != 0 && hand == kFirstHand) {
        ClearHeldItem(model, Model::kHeldBoneI);
    }
}

// Counterpart of the entries that AttachHeldEffects adds for hand gear; ids without an entry are
// passed over.
void CSlots::RemoveHandEffects(Model& model, const ThingPreset& preset) {
    if ((preset.m_uSlotMask & kMaskHand10) == 0) {
        return;
    }
    for (const ThingPreset::Effect& effect : preset.m_Effects) {
        eraseEffectEntry(model, effect.iId);
    }
    model.m_bAppearanceChanged = 1;
}
