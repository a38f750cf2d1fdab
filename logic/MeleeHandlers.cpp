#include "logic/MeleeHandlers.h"

#include "logic/Action.h"
#include "logic/ActionHandlers.h"
#include "logic/ActionInstance.h"
#include "logic/CreatureEffect.h"
#include "logic/LogicServices.h"
#include "logic/Model.h"
#include "logic/ModelSkill.h"
#include "logic/StepProtocol.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"
#include "platform/sys/CrtRand.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr int kPowerOffset = 52;  // the blow's power factor
constexpr int kSpreadOffset = 56; // the spread of the power in thousandths per unit
constexpr int kSimpleReachOffset = 72;
constexpr float kSkillReach = 2.1f;
constexpr float kReachAttackReach = 1.1f;
constexpr float kSimpleReachMargin = 0.4f;
constexpr float kEnterCombatTimer = 0.1f;
constexpr float kBlowTimer = 2.0f;
constexpr int32_t kBlowExperience = 1000;
constexpr float kMaxTrailValue = 1023.0f;
constexpr uint32_t kOtherTrailColour = 0x207F7F7F;
// Hit records 1 to 3 take their weapon values from the things in these slots, or from the race's pairs.
constexpr int kHitRecordSlots[Model::kHitRecords] = {11, 10, 9};
constexpr int kHitRecordPairs[Model::kHitRecords] = {24, 24, 25};

const char kFriendsText[] = "H's your friends.\n";
const char kProtectedText[] = "Zezereza'v Iredu Deru blocks you from doing that.\n";

// What sets the two melee attack families apart.
struct MeleeKind {
    float reach;          // the gap (distance less both radii) must be below it
    bool chargeApproach;  // the walk up to the target pays the attack's cost
    bool colourTrails;    // the weapon trails take the blow's colour
    int hitRecords;       // records 1 to n are armed
    int32_t approachStep; // run when the target is out of reach
};

constexpr MeleeKind kSkillAttack{kSkillReach, false, true, 2, kStepApproachAttack};
constexpr MeleeKind kReachAttack{kReachAttackReach, true, false, 3, kStepApproachTarget};

void stopOnGround(Model& model) {
    model.m_vVelocity.x = 0.0f;
    model.m_vVelocity.z = 0.0f;
}

// The gap between the two creatures' circles on the ground.
float meleeGap(const Model& model, const Model& target) {
    return groundDistance(model.m_vPos, target.m_vPos) - model.m_vRadius.x - target.m_vRadius.x;
}

void armHitRecord(Model& model, int record, ActionInstance* attack) {
    WeaponHitRecord& hit = model.m_aHitRecords[record];
    hit.hit.m_pModel = &model;
    hit.hit.m_iStepId = kHitSteps[record];
    hit.hit.m_pStep = findStep(kHitSteps[record]);
    hit.hit.m_pSkill = attack->m_pSkill;
    const Thing* held = model.m_Slots.At(kHitRecordSlots[record]);
    if (held != nullptr && held->m_pPreset != nullptr) {
        hit.afWeaponValues[0] = held->m_pPreset->m_fWeaponValue1;
        hit.afWeaponValues[1] = held->m_pPreset->m_fWeaponValue2;
    } else {
        const Model::Coefficients defaults = model.RaceCoefficients(kHitRecordPairs[record]);
        hit.afWeaponValues[0] = defaults.base;
        hit.afWeaponValues[1] = defaults.factor;
    }
    hit.iCounter = WeaponHitRecord::kArmedCounter;
    hit.pArming = attack;
    hit.iLastPart = -1; // a new blow may strike the part the last one struck
}

// The blow's value from the attack's skill level, the step's power and spread and the first two
// attributes, with a spread drawn from the 15-bit generator.
float trailValue(const Model& model, const ActionStep& step, const ModelSkill* skill) {
    const float level = skill != nullptr ? skill->m_fLevel : 0.0f;
    const int spread = crtRand() % 20 - 10;
    const float attributes = model.m_aAttributes[0].fTotal + model.m_aAttributes[1].fTotal;
    return (static_cast<float>(spread) * step.Param(kSpreadOffset) * 0.001f + 1.0f) *
           std::sqrt(level * step.Param(kPowerOffset) * 20.0f + attributes * 5.0f) * 32.0f;
}

// Every hand whose mesh is attached and whose effect list is not empty colours its trail effects.
void colourTrails(Model& model, const ActionStep& step, const ModelSkill* skill) {
    for (int hand = 0; hand < Model::kHeldItems; ++hand) {
        HeldItem& held = model.m_aHeldItems[hand];
        if (model.m_apHeldMesh[hand] == nullptr || held.pEffects == nullptr || held.pEffects->Count() == 0) {
            continue;
        }
        const uint32_t colour = weaponTrailColour(trailValue(model, step, skill), (model.m_bLocal & 1) != 0);
        for (CreatureEffect* effect : *held.pEffects) {
            if (effect != nullptr && effect->Category() == CreatureEffect::kTrail) {
                effect->SetTrailColor(colour);
            }
        }
        held.bTrailMark = 1;
    }
}

// The model's own instance of the step, or null when it has none.
ActionInstance* ownInstance(Model& model, int32_t stepId) {
    ActionInstance* instance = model.m_Steps.Find(stepId);
    return instance != nullptr && instance->m_iStepId == stepId ? instance : nullptr;
}

// The checks every melee attack makes before it looks at the target: 1 refuses.
int meleeChecks(Model& model, const int32_t* params) {
    if (model.m_fStepTimer > 0.0f) {
        return 1;
    }
    if (model.m_bCombat == 0) {
        if ((model.m_bLocal & 1) != 0) {
            model.m_iQueuedStep = kStepEnterCombatMode;
            model.m_fStepTimer = kEnterCombatTimer;
            return 1;
        }
        model.m_bCombat = 1;
    }
    if (isPartyMember(model, params[0])) {
        chatAddText(kFriendsText, 0, 0);
        return 1;
    }
    if (model.m_iCoreInfluence != 0) {
        chatAddText(kProtectedText, 0, 0);
        return 1;
    }
    return 0;
}

int meleeAttack(Model& model, ActionStep* step, int32_t* params, const MeleeKind& kind) {
    if (meleeChecks(model, params) != 0) {
        return 1;
    }
    Model* target = creatureWithId(params[0]);
    if (target == nullptr || target == &model || target->m_vPos.x < 0.0f) {
        return 1;
    }
    stopOnGround(model);
    const float cost = step->m_fPhysicalCost;
    model.m_PhysicalFatigue.fCurrent += cost;
    if (kind.chargeApproach) {
        model.m_PhysicalFatigue.fCurrent -= cost;
    }
    if (meleeGap(model, *target) < kind.reach) {
        ActionInstance* attack = model.m_Steps.Find(step->m_iStepId);
        // The animation's attack type is drawn into a word of its own: the first parameter stays the
        // target's id, which goes to the server with the step.
        int32_t word = params[0];
        ComputeHit(&model, step, &word);
        model.m_fStepTimer = animationSteps(model, model.m_iAnim);
        turnToFace(model, target->m_vPos);
        for (int record = 0; record < kind.hitRecords; ++record) {
            armHitRecord(model, record, attack);
        }
        if (kind.colourTrails) {
            colourTrails(model, *step, attack->m_pSkill);
        }
        if (!kind.chargeApproach) {
            model.m_PhysicalFatigue.fCurrent -= cost;
        }
        return 0;
    }
    model.m_iQueuedStep = kind.approachStep;
    model.m_iApproachTarget = target->m_iId;
    model.m_iPendingStep = step->m_iStepId;
    if (ActionInstance* approach = ownInstance(model, kind.approachStep)) {
        int32_t none[3] = {};
        approach->Execute(worldTime(model), none);
    }
    return 0;
}

int MeleeSkillAttackAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model* model = subject->AsModel();
    return model != nullptr ? meleeAttack(*model, step, params, kSkillAttack) : 1;
}

int MeleeReachAttackAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model* model = subject->AsModel();
    return model != nullptr ? meleeAttack(*model, step, params, kReachAttack) : 1;
}

int SimpleAttackAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model* model = subject->AsModel();
    if (model == nullptr || params[0] == 0) {
        return 1;
    }
    Model* target = creatureWithId(params[0]);
    if (target == nullptr || target == model || model->m_iCoreInfluence != 0 ||
        target->m_iCoreInfluence != 0) {
        return 1;
    }
    stopOnGround(*model);
    if (target->m_bActive == 0) {
        return 1;
    }
    if (model->m_fStepTimer > 0.0f) {
        model->m_fTurnRate = 0.0f;
        model->m_iQueuedStep = 0;
        model->m_iPendingStep = 0;
        return 1;
    }
    const float reach = step->Param(kSimpleReachOffset);
    if (!(reach + kSimpleReachMargin > meleeGap(*model, *target))) {
        model->m_iQueuedStep = kStepApproachTarget + static_cast<int32_t>(reach);
        model->m_iApproachTarget = target->m_iId;
        model->m_iPendingStep = step->m_iStepId;
        return 0;
    }
    ComputeHit(model, step, params);
    model->m_fStepTimer = animationSteps(*model, model->m_iAnim);
    turnToFace(*model, target->m_vPos);
    return 0;
}

int WeaponBlowAction(ActionSubject* subject, ActionStep*, int32_t*, RecordReader*) {
    Model* model = subject->AsModel();
    if (model == nullptr) {
        return 1;
    }
    model->m_fStepTimer = kBlowTimer;
    model->m_iExperienceTotal += kBlowExperience;
    return 0;
}

struct EntryRange {
    int first;
    int last;
};

void setMeleeEntries(std::initializer_list<EntryRange> ranges, ActionHandler handler) {
    for (const EntryRange& range : ranges) {
        for (int entry = range.first; entry <= range.last; ++entry) {
            g_pfnActionHandlers[entry] = handler;
        }
    }
}

} // namespace

uint32_t weaponTrailColour(float v, bool local) {
    if (!local) {
        return kOtherTrailColour;
    }
    // A value below 0 (a spread above 100 thousandths) or without a sound value counts as 0, so the
    // channels never run into each other.
    const float clamped = std::fmin(std::fmax(v, 0.0f), kMaxTrailValue);
    const float w = kMaxTrailValue - clamped;
    const uint32_t red = 0x2020u - static_cast<uint32_t>(static_cast<int32_t>(w * -0.084375f));
    const uint32_t grey = static_cast<uint32_t>(static_cast<int32_t>(w) / 8) * 257u;
    return (red << 16) + grey;
}

void RegisterMeleeHandlers() {
    setMeleeEntries({{64, 116}, {141, 169}, {349, 373}, {376, 380}}, MeleeSkillAttackAction);
    setMeleeEntries({{227, 236}, {239, 254}, {340, 348}, {374, 375}}, MeleeReachAttackAction);
    setMeleeEntries({{138, 140}, {191, 214}, {382, 395}, {397, 442}, {444, 448}}, SimpleAttackAction);
    g_pfnActionHandlers[62] = WeaponBlowAction;
}
