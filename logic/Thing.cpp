/*
 * Gives an item its life on a creature: it is built from a shared preset, placed in a slot or
 * carried, and its effects are added and taken off again. Equip and Unequip are mirror images
 * guarded by m_bEquipped, which keeps bonuses from being counted twice or removed without having
 * been added. CheckRequirements chooses between the two by the creature's level, attributes and
 * class. The map helpers at the end find and unlink things by id and pointer, and both Detach and
 * the tavern build on them.
 */
#include "logic/Thing.h"

#include "engine/Log.h"
#include "logic/ActionInstance.h"
#include "logic/ActionStep.h"
#include "logic/AttributeOffsetTable.h"
#include "logic/ItemModifiers.h"
#include "logic/Model.h"
#include "logic/ModelSkill.h"
#include "logic/Skill.h"
#include "logic/ThingPreset.h"
#include "logic/Truncate.h"

#include <vector>

namespace {

constexpr int kHighestSlot = CSlots::kCount - 1;

bool isFixed(const ThingPreset& preset) {
    // A set bit 0 makes CheckRequirements pass without equipping and makes Unequip do nothing, so
    // effects once applied to such an item stay.
    return (preset.m_uFixedFlags & 1) != 0;
}

bool isHandSlot(int slot) {
    return slot == CSlots::kFirstHand || slot == CSlots::kSecondHand;
}

// The counter starts from the preset file's word: it counts with the wrap of 32 bits, never past the
// int32 range.
void countInstance(ThingPreset& preset, uint32_t step) {
    preset.m_iInstanceCounter = static_cast<int32_t>(static_cast<uint32_t>(preset.m_iInstanceCounter) + step);
}

} // namespace

Thing::Thing(ThingPreset& preset, int32_t id) : m_iId(id), m_iPresetId(preset.m_iId), m_pPreset(&preset) {
    // Adding 0xFFFFFFFF takes one off modulo 2^32, so a counter of 10 becomes 9; the destructor
    // adds the one back. The preset is kept by pointer and must outlive the thing.
    countInstance(preset, 0xFFFFFFFFu);
    UpdateValue();
}

Thing::~Thing() {
    countInstance(*m_pPreset, 1u);
}

int32_t Thing::UpdateValue() {
    // A price of 200 at condition 0.5 gives 100. The stored value follows a change of condition
    // only when this is called.
    m_iValue = truncateToInt32(static_cast<double>(m_pPreset->m_fPrice * m_fCondition));
    return m_iValue;
}

int Thing::Wear(float amount) {
    // Condition 1.0 with amount 2 and factor 0.25 drops to 0.5. It is not clamped, and exactly 0
    // still returns 0.
    m_fCondition = m_fCondition - amount * m_pPreset->m_fWearFactor;
    return m_fCondition < 0.0f ? 1 : 0;
}

int Thing::CheckRequirements(Model& model) {
    const ThingPreset& preset = *m_pPreset;
    if (isFixed(preset)) {
        return 0;
    }
    // The totals include bonuses, so other equipped items can help to meet a requirement. Testing
    // stops at the first failure. A class mask of 6 admits class bit 4, but not 1.
    bool fails = static_cast<float>(preset.m_iRequiredLevel) > model.m_Level.fTotal;
    for (int i = 0; i < ThingPreset::kAttributes && !fails; ++i) {
        fails = preset.m_aAttributes[i].fRequired > model.m_aAttributes[i].fTotal;
    }
    fails = fails || (preset.m_uClassMask & model.m_uClassBit) == 0;
    if (fails) {
        model.m_iRequirementsFailed = 1;
        Unequip(model);
        return 1;
    }
    Equip(model);
    return 0;
}

// Adds (sign 1) or takes off (sign -1) the modifiers of this item: attribute bonuses (then the derived
// stats follow), the extras through the attribute offset table, armour by body part and the two weapon
// values.
void Thing::ApplyModifiers(Model& model, float sign) const {
    const ThingPreset& preset = *m_pPreset;
    // The modifiers are worked out anew from preset and id on both calls and are not stored.
    // Taking off cancels adding only while the same inputs give the same numbers.
    const ItemModifiers modifiers = computeItemModifiers(preset, m_iId);
    for (int i = 0; i < ItemModifiers::kAttributes; ++i) {
        StatValue& attribute = model.m_aAttributes[i];
        attribute.fBonus += sign * modifiers.afAttributes[i];
        attribute.UpdateTotal();
    }
    model.UpdateDerivedStats();
    for (int k = 0; k < ItemModifiers::kExtras; ++k) {
        applyAttributeModifier(model, modifiers.aiIndices[k], sign * modifiers.afExtras[k]);
    }
    for (int b = 0; b < ThingPreset::kArmourParts; ++b) {
        // fArmour is a percentage: a part value of 40 at 110 adds 44.
        model.m_afArmourByPart[b] += sign * (preset.m_afArmourByPart[b] * modifiers.fArmour * 0.01f);
    }
    model.m_afWeaponValues[0] += sign * preset.m_fWeaponValue1;
    model.m_afWeaponValues[1] += sign * preset.m_fWeaponValue2;
}

// The skill rows whose sub-skill goes with this item's category and kind: granted on equipping; on
// unequipping the skill's bonus steps are revoked.
void Thing::MatchSkillRows(Model& model, bool equip) const {
    for (auto* node = model.m_Skills.Head(); node != nullptr; node = node->next) {
        ModelSkill* skill = node->value;
        for (int row = 0; row < Skill::kSubSkills; ++row) {
            uint8_t category = 0;
            uint8_t kind = 0;
            if (!skill->GovernedKind(row, category, kind) || category != m_pPreset->m_iCategory ||
                kind != m_pPreset->m_iKind) {
                continue;
            }
            if (equip) {
                skill->GrantRow(row, 0);
            } else {
                skill->RevokeBonusSteps();
            }
        }
    }
}

void Thing::RunOnEquipSteps(Model& model, int32_t parameter) {
    // The list is copied: a handler may change what the creature wears.
    const std::vector<ActionStep*> steps = m_pPreset->m_OnEquipSteps;
    for (ActionStep* step : steps) {
        if (step == nullptr) {
            continue;
        }
        // Each step gets a fresh array, so what one handler writes there does not reach the next.
        int32_t params[3] = {parameter, 0, 0};
        step->CallHandler(&model, params);
    }
}

void Thing::Equip(Model& model) {
    if (m_bEquipped) {
        return;
    }
    for (const ThingPreset::GrantedStep& granted : m_pPreset->m_GrantedSteps) {
        if (granted.pStep != nullptr) {
            model.m_Steps.Insert(new ActionInstance(&model, granted.pStep));
        }
    }
    ApplyModifiers(model, 1.0f);
    // Set before the on-equip steps run, so a handler that calls Equip on this item again returns
    // at once.
    m_bEquipped = 1;
    MatchSkillRows(model, true);
    // The steps receive the item's id with kEquipBit set; Unequip passes it with the bit cleared,
    // which is how one handler can tell the two apart.
    RunOnEquipSteps(model, static_cast<int32_t>(static_cast<uint32_t>(m_iId) | kEquipBit));
}

void Thing::Unequip(Model& model) {
    if (!m_bEquipped || isFixed(*m_pPreset)) {
        return;
    }
    for (const ThingPreset::GrantedStep& granted : m_pPreset->m_GrantedSteps) {
        if (granted.pStep != nullptr) {
            // Equip made a new instance for the step, so it is looked up by step id here.
            model.RemoveStepInstance(granted.pStep->m_iStepId);
        }
    }
    ApplyModifiers(model, -1.0f);
    m_bEquipped = 0;
    MatchSkillRows(model, false);
    RunOnEquipSteps(model, static_cast<int32_t>(static_cast<uint32_t>(m_iId) & ~kEquipBit));
}

int Thing::Place(Model& model) {
    const ThingPreset& preset = *m_pPreset;
    int slot = preset.m_cSlot;
    bool alternative = false;
    if (slot == -1) {
        slot = preset.m_cAltSlot;
        alternative = true;
        if (slot == -1) {
            return 1;
        }
    }
    // A taken hand slot gives way to the alternative (0 and -1 name none).
    const CSlots& slots = model.m_Slots;
    // The hands are compared because equal entries mean no switch: the first slot is kept and
    // CanPut decides. With one hand taken and the other empty they differ, and the alternative is
    // used.
    if (!alternative && preset.m_cAltSlot != 0 && preset.m_cAltSlot != -1 && isHandSlot(slot) &&
        slots.m_aSlots[slot] != CSlots::kEmpty &&
        slots.m_aSlots[CSlots::kFirstHand] != slots.m_aSlots[CSlots::kSecondHand]) {
        slot = preset.m_cAltSlot;
        alternative = true;
    }
    if (slot == CSlots::kBackpack) {
        // The backpack counts only as the preset's main slot. Such an item takes effect while
        // carried, without going through CanPut or Put.
        if (alternative || preset.m_cSlot != CSlots::kBackpack) {
            return 1;
        }
        model.m_CarriedEquipped.Append(this);
        Equip(model);
        model.m_Slots.Revalidate(model);
        model.m_pThingBeingEquipped = nullptr;
        return 0;
    }
    if (slot < 0 || slot > kHighestSlot) {
        logDebug("Thing %d: preset %d names slot %d, which does not exist\n", m_iId, preset.m_iId, slot);
        return 1;
    }
    if (model.m_Slots.CanPut(model, *this, slot) != 0 || model.m_Slots.Put(model, *this, slot) != 0) {
        return 1;
    }
    model.m_Worn.Insert(this);
    // An item already marked equipped gives its effects back before the slots are revalidated; for
    // one that is not, this does nothing.
    Unequip(model);
    model.m_Slots.Revalidate(model);
    model.m_pThingBeingEquipped = nullptr;
    model.m_bAppearanceChanged = 1;
    return 0;
}

void Thing::Remove(Model& model) {
    model.m_Slots.Remove(model, *this);
    Unequip(model);
    model.m_Slots.Revalidate(model);
    model.m_bAppearanceChanged = 1;
}

void Thing::Detach(Model& model) {
    if (nodeOfThing(model.m_Worn, this) != nullptr) {
        model.m_Slots.Remove(model, *this);
    }
    eraseThing(model.m_Backpack, this);
    // Asked again because the slot removal may have changed m_Worn: a thing still worn is not
    // released. Callers should treat the pointer as given up.
    if (nodeOfThing(model.m_Worn, this) == nullptr) {
        model.ReleaseThing(this);
    }
}

Thing* findThing(ThingMap& map, int32_t id) {
    if (id == 0) {
        return nullptr;
    }
    Thing* found = map.Find(id);
    // Find moves the map's cursor, and a nil cursor means a miss. nodeOfThing relies on the cursor
    // staying on the hit.
    return map.IsNil(map.Cursor()) ? nullptr : found;
}

ThingMap::Node* nodeOfThing(ThingMap& map, const Thing* thing) {
    if (thing == nullptr || findThing(map, thing->m_iId) == nullptr) {
        return nullptr;
    }
    // Things of one id stand side by side on the thread: look both ways from the one found.
    ThingMap::Node* found = map.Cursor();
    // The match is by pointer, since ids may repeat. If Find lands on the middle of three things
    // with id 7, this loop checks it and the one before, and the next loop checks the one after.
    for (ThingMap::Node* node = found; !map.IsNil(node) && node->GetKey() == thing->m_iId;
         node = node->Prev()) {
        if (node->Value() == thing) {
            return node;
        }
    }
    for (ThingMap::Node* node = found->Next(); !map.IsNil(node) && node->GetKey() == thing->m_iId;
         node = node->Next()) {
        if (node->Value() == thing) {
            return node;
        }
    }
    return nullptr;
}

bool eraseThing(ThingMap& map, const Thing* thing) {
    ThingMap::Node* node = nodeOfThing(map, thing);
    if (node == nullptr) {
        return false;
    }
    // Unlinks the node only; the thing lives on, which Tavern::PutThing needs when it stores the
    // same pointer.
    map.Erase(node);
    return true;
}

void RemoveBrokenThings(Model& model) {
    std::vector<Thing*> broken;
    // Collected first and detached afterwards, because Detach can change m_Worn while it is being
    // walked. Repair flag bit 0 exempts an item, and a condition of exactly 0 counts as broken.
    for (Thing* thing : model.m_Worn) {
        if ((thing->m_pPreset->m_uRepairFlags & 1) == 0 && thing->m_fCondition <= 0.0f) {
            broken.push_back(thing);
        }
    }
    for (Thing* thing : broken) {
        thing->Detach(model);
    }
}
