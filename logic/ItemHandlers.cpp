#include "logic/ItemHandlers.h"

#include "engine/Log.h"
#include "logic/ActionHandlers.h"
#include "logic/ActionStep.h"
#include "logic/ActionTexts.h"
#include "logic/CreatureEffect.h"
#include "logic/LogicServices.h"
#include "logic/Model.h"
#include "logic/RecordReader.h"
#include "logic/StepProtocol.h"
#include "logic/Structure.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"

#include <algorithm>

namespace {

constexpr int32_t kHealingCategory = 4; // medical equipment
constexpr int32_t kHealingKind = 1;
constexpr float kUseMargin = 0.001f;
constexpr int32_t kConsumableEffect = 7777;
constexpr float kGivingReach = 0.3f;
constexpr int32_t kLeaveStructure = 1;
constexpr int32_t kHealthPercentBits = 0x7F;
constexpr int kCompassEntry = 511;
constexpr int kCompassFeature = 1;
constexpr int kWorldMapFeature = 2;

void refreshItemScreens() {
    if (logicServices().refreshItemScreens != nullptr) {
        logicServices().refreshItemScreens();
    }
}

// Equipping and taking off start over the weapon change: its record and its nine marks.
void clearWeaponChange(Model& model) {
    model.m_iApproachTarget = 0;
    model.m_pLastHandGearRemoved = nullptr;
    std::fill(std::begin(model.m_abWeaponChangeMarks), std::end(model.m_abWeaponChangeMarks), 0);
}

// The end of an equip or unequip: the screens show the change, and the weapon-change step shows the
// hands from the first position.
int finishItemStep(Model& model) {
    refreshItemScreens();
    model.m_iWeaponChangePosition = 0;
    model.m_iQueuedStep = kStepWeaponChange;
    return 0;
}

// Puts a thing that may not be worn back into the backpack.
int refuseEquip(Model& model, Thing& thing) {
    model.m_pThingBeingEquipped = nullptr;
    model.m_Backpack.Insert(&thing);
    chatAddText(actiontext::kCannotEquip, 0, 0);
    return 1;
}

int EquipThingAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    Model& model = *subject->AsModel();
    clearWeaponChange(model);
    const int32_t id = params[0];
    if (model.m_Backpack.Count() == 0 || id == 0 || model.m_iQueuedStep != 0) {
        return 1;
    }
    if (Thing* thing = findThing(model.m_Backpack, id)) {
        model.m_pThingBeingEquipped = thing;
        leaveRequest(model, kEquipRequest, id);
        eraseThing(model.m_Backpack, thing);
        // A refusal leaves the request pending: the server decides what the creature wears.
        if (thing->CheckRequirements(model) != 0 || thing->Place(model) != 0) {
            return refuseEquip(model, *thing);
        }
        model.m_Slots.ChooseFightingSkill(model);
    }
    return finishItemStep(model);
}

int UnequipThingAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    Model& model = *subject->AsModel();
    clearWeaponChange(model);
    const int32_t id = params[0];
    if (id != 0 && model.m_iQueuedStep == 0) {
        Thing* thing = findThing(model.m_Worn, id);
        if (thing == nullptr) {
            return 1;
        }
        thing->Remove(model);
        model.m_pThingBeingEquipped = nullptr;
        model.m_Slots.ChooseFightingSkill(model);
        leaveRequest(model, kUnequipRequest, id);
    }
    return finishItemStep(model);
}

// Entry 40, the screens' QuitShopAction: 1 leaves the structure in use, anything else asks the server
// to use it.
int UseStructureAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    Model& model = *subject->AsModel();
    model.m_iApproachTarget = 0;
    model.m_fStepTimer = 0.0f;
    if (params[0] == kLeaveStructure) {
        model.m_vVelocity.x = 0.0f;
        model.m_vVelocity.z = 0.0f;
        model.m_pStructureInUse = nullptr;
    } else if (model.m_pStructureInUse != nullptr) {
        model.m_pThingBeingEquipped = nullptr;
        leaveRequest(model, kStructureRequest, model.m_pStructureInUse->m_iId);
    }
    model.UpdateLoad();
    return 0;
}

bool isHealing(const Thing* thing) {
    return thing != nullptr && thing->m_pPreset != nullptr &&
           thing->m_pPreset->m_iCategory == kHealingCategory && thing->m_pPreset->m_iKind == kHealingKind;
}

// The healing thing's amount goes to the patient's health (at most its maximum) and its use to the
// thing's condition; used up, it leaves the owner's worn things and its slots and is kept until the
// owner goes (a screen may still point at it).
void healWith(Model& owner, Thing& thing, Model& patient) {
    const ThingPreset& preset = *thing.m_pPreset;
    patient.m_Health.fCurrent =
        std::min(patient.m_Health.fCurrent + preset.m_fAmount, patient.m_Health.Maximum());
    thing.m_fCondition -= preset.m_fUseCost + kUseMargin;
    if (thing.m_fCondition > 0.0f) {
        return;
    }
    eraseThing(owner.m_Worn, &thing);
    for (uintptr_t& slot : owner.m_Slots.m_aSlots) {
        if (slot == reinterpret_cast<uintptr_t>(&thing)) {
            slot = CSlots::kEmpty;
        }
    }
    owner.ReleaseThing(&thing);
}

int UsePotionAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model& model = *subject->AsModel();
    int slot = 0;
    Thing* thing = findHealingThing(model, &slot);
    if (thing == nullptr) {
        return 1;
    }
    if (model.m_pCfxManager != nullptr) {
        model.m_pCfxManager->StartEffect(kConsumableEffect);
    }
    playColumn(model, *step, 0, 0.0f);
    params[0] = slot - CSlots::kFirstBelt;
    healWith(model, *thing, model);
    return 0;
}

int GivePotionAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model& model = *subject->AsModel();
    Model* target = creatureWithId(params[0]);
    if (target == nullptr || target == &model || model.m_fStepTimer > 0.0f) {
        model.m_fTurnRate = 0.0f;
        model.m_iQueuedStep = 0;
        model.m_iPendingStep = 0;
        return 1;
    }
    model.m_vVelocity.x = 0.0f;
    model.m_vVelocity.z = 0.0f;
    const float gap = groundDistance(model.m_vPos, target->m_vPos) - model.m_vRadius.x - target->m_vRadius.x;
    if (gap >= kGivingReach) {
        model.m_iQueuedStep = kStepApproachGiving;
        model.m_iApproachTarget = target->m_iId;
        model.m_iPendingStep = step->m_iStepId;
        return 0;
    }
    // Without a healing thing the step still runs: the server decides.
    int slot = 0;
    if (Thing* thing = findHealingThing(model, &slot)) {
        healWith(model, *thing, *target);
    }
    return 0;
}

int SetHealthPercentAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    Model& model = *subject->AsModel();
    params[0] &= kHealthPercentBits;
    const float maximum = model.m_Health.Maximum();
    model.m_Health.fCurrent = std::min(static_cast<float>(params[0]) * maximum * 0.01f, maximum);
    return 0;
}

// The record of a fame or experience step: the model id and the amount, added to that creature's
// field. A record missing or cut short is logged and refused; an id of 0 or of no creature changes
// nothing.
int addFromRecord(RecordReader* reader, const char* what, int32_t Model::*field) {
    if (reader == nullptr || !reader->Has(8)) {
        if (reader != nullptr) {
            reader->Fail();
        }
        logDebug("%s: the record of a model id and an amount is missing or cut short\n", what);
        return 1;
    }
    const int32_t id = reader->I32();
    const int32_t amount = reader->I32();
    if (Model* target = id != 0 ? creatureWithId(id) : nullptr) {
        // Wrapping addition: the server's amounts may run past the range.
        target->*field =
            static_cast<int32_t>(static_cast<uint32_t>(target->*field) + static_cast<uint32_t>(amount));
    }
    return 0;
}

int AddFameAction(ActionSubject*, ActionStep*, int32_t*, RecordReader* reader) {
    return addFromRecord(reader, "Fame step", &Model::m_iFame);
}

int AddExperienceAction(ActionSubject*, ActionStep*, int32_t*, RecordReader* reader) {
    return addFromRecord(reader, "Experience step", &Model::m_iExperienceTotal);
}

// Entries 511 (the compass) and 503 (the world map): on while the thing is put on (bit 31).
int MapFeatureAction(ActionSubject*, ActionStep* step, int32_t* params, RecordReader*) {
    const int feature = step->m_iHandlerIndex == kCompassEntry ? kCompassFeature : kWorldMapFeature;
    if (logicServices().enableMapFeature != nullptr) {
        logicServices().enableMapFeature(feature, params[0] < 0);
    }
    return 0;
}

// The thing of an on-equip step: worn, carried or being equipped.
const Thing* thingOfModel(Model& model, int32_t id) {
    for (ThingMap* map : {&model.m_Worn, &model.m_Backpack}) {
        if (const Thing* thing = findThing(*map, id)) {
            return thing;
        }
    }
    const Thing* equipping = model.m_pThingBeingEquipped;
    return equipping != nullptr && equipping->m_iId == id ? equipping : nullptr;
}

int EffectDisplayAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    const bool on = params[0] < 0;
    const Thing* thing =
        thingOfModel(*subject->AsModel(), static_cast<int32_t>(params[0] & ~Thing::kEquipBit));
    const float value = thing != nullptr ? thing->m_pPreset->m_fAmount : 0.0f;
    if (logicServices().showEffectValue != nullptr && (thing != nullptr || !on)) {
        logicServices().showEffectValue(value, on);
    }
    return 0;
}

} // namespace

Thing* findHealingThing(Model& model, int* slot) {
    for (int s = CSlots::kFirstBelt; s < CSlots::kFirstDirectSlot; ++s) {
        Thing* thing = model.m_Slots.At(s);
        if (isHealing(thing)) {
            *slot = s;
            return thing;
        }
    }
    return nullptr;
}

void RegisterItemHandlers() {
    const struct {
        int32_t entry;
        ActionHandler handler;
    } entries[] = {
        {38, EquipThingAction},     {39, UnequipThingAction},   {40, UseStructureAction},
        {237, UsePotionAction},     {238, GivePotionAction},    {472, SetHealthPercentAction},
        {473, AddFameAction},       {474, AddExperienceAction}, {503, MapFeatureAction},
        {506, EffectDisplayAction}, {511, MapFeatureAction},
    };
    for (const auto& entry : entries) {
        g_pfnActionHandlers[entry.entry] = entry.handler;
    }
}
