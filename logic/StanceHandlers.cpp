#include "logic/StanceHandlers.h"

#include "logic/Action.h"
#include "logic/ActionHandlers.h"
#include "logic/ActionInstance.h"
#include "logic/BallManager.h"
#include "logic/CreatureEffect.h"
#include "logic/MeshObject.h"
#include "logic/Model.h"
#include "logic/StepProtocol.h"
#include "logic/WorldLogic.h"

namespace {

constexpr float kQueuedStepTimer = 0.1f; // the idle stance runs a queued step below this timer
constexpr float kDeadTime = 15.0f;
constexpr float kLocalRespawnTimer = 0.1f;
constexpr float kOtherRespawnTimer = 3.0f;
constexpr int32_t kRespawnNotice = 1792; // the step id given to the model's slot 9 on respawn
constexpr float kRespawnNearRange = 1000.0f;

Model& stanceModel(ActionSubject* subject) {
    return *subject->AsModel();
}

void haltHorizontal(Model& model) {
    model.m_vVelocity.x = 0.0f;
    model.m_vVelocity.z = 0.0f;
}

// The weapon trails of the hands that hold a mesh end.
void stopTrails(Model& model) {
    for (int hand = 0; hand < Model::kHeldItems; ++hand) {
        PtrArray<CreatureEffect>* trails = model.m_aHeldItems[hand].pEffects;
        if (model.m_apHeldMesh[hand] == nullptr || trails == nullptr) {
            continue;
        }
        for (CreatureEffect* effect : *trails) {
            if (effect != nullptr) {
                effect->Stop();
            }
        }
    }
}

bool fallsOrDies(int32_t stepId) {
    const ActionStep* step = findStep(stepId);
    return step != nullptr && step->m_pAction != nullptr &&
           step->m_pAction->m_uCategory == kCategoryFallOrDeath;
}

// The idle and combat stances: the queued step runs when there is one; else the stance's own animation
// plays and the creature stands still. combat: the combat stance, which answers 0 instead of 1.
int stance(Model& model, ActionStep* step, int32_t* params, bool combat) {
    const int answer = combat ? 0 : 1;
    model.m_iPhysicalRegenFactor = combat ? 1 : 2;
    model.m_bRegenMental = 1;
    model.ClearHitRecords();
    stopTrails(model);
    model.m_fCameraLag = 0.0f;
    const int32_t queued = model.m_iQueuedStep;
    if (queued != 0) {
        if (combat || model.m_fStepTimer < kQueuedStepTimer) {
            model.m_iQueuedStep = 0;
            const double now = model.m_pOwner != nullptr ? model.m_pOwner->m_dGameTime : 0.0;
            model.m_Steps.Find(queued)->Execute(now, params);
            if (fallsOrDies(queued)) {
                return answer;
            }
        }
    } else {
        model.m_iPendingStep = 0;
        model.m_fTurnRate = 0.0f;
        ComputeHit(&model, step, params);
        haltHorizontal(model);
        params[0] = -1;
        if (!combat) {
            model.m_iCurrentStep = 0;
            model.m_fFallTime = 0.0f;
        }
    }
    model.m_iAnimMode = 0;
    return answer;
}

int IdleAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    return stance(stanceModel(subject), step, params, false);
}

int CombatIdleAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    return stance(stanceModel(subject), step, params, true);
}

// Answers 1 also when it acted, so that no use is recorded and nothing is charged.
int EnterCombatAction(ActionSubject* subject, ActionStep*, int32_t*, RecordReader*) {
    Model& model = stanceModel(subject);
    if (model.m_fStepTimer <= 0.0f) {
        model.m_iQueuedStep = kStepDrawWeapons;
        model.m_iWeaponState = 0;
        model.EnterCombatMode();
    }
    return 1;
}

int LeaveCombatAction(ActionSubject* subject, ActionStep*, int32_t*, RecordReader*) {
    Model& model = stanceModel(subject);
    if (model.m_fStepTimer <= 0.0f) {
        model.m_iWeaponState = 5;
        model.m_iQueuedStep = kStepSheatheWeapons;
        model.LeaveCombatMode();
    }
    return 1;
}

int DieAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model& model = stanceModel(subject);
    model.m_iQueuedStep = 0;
    model.m_iApproachTarget = 0;
    model.m_vRespawnPos = model.m_vStartPos;
    model.m_vPos = model.m_vPrevPos;
    model.m_vVelocity = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    model.m_fTurnRate = 0.0f;
    ComputeHit(&model, step, params);
    model.m_iTouchCount = 0;
    model.m_bAlive = 0;
    model.m_iAnimMode = 1;
    model.m_iQueuedStep = kStepDead;
    model.m_uLifeState = 1;
    model.m_fStepTimer = animationSteps(model, model.m_iAnim);
    return 0;
}

int DeadAction(ActionSubject* subject, ActionStep*, int32_t*, RecordReader*) {
    Model& model = stanceModel(subject);
    model.m_iApproachTarget = 0;
    model.m_fStepTimer = kDeadTime;
    haltHorizontal(model);
    model.m_fTurnRate = 0.0f;
    model.m_iQueuedStep = kStepRespawn;
    model.m_iTouchCount = 0;
    model.m_uLifeState = 2;
    model.m_iAnimMode = 1;
    return 0;
}

// What a respawn resets on every creature besides its place: slots, water and ground, the pools, the
// body parts, the life flags and the near range.
void restoreLife(Model& model) {
    model.m_Slots.ResetFreeSlots(model);
    model.m_cWaterState = 0;
    model.m_pGroundFace = nullptr;
    model.m_dSimTime = 0.0;
    model.m_iTouchCount = 0;
    model.m_bAlive = 1;
    model.m_bActive = 1;
    model.m_iAnimMode = 0;
    model.m_uLifeState = 0;
    for (StatPool* pool : {&model.m_Health, &model.m_PhysicalFatigue, &model.m_MentalFatigue}) {
        pool->fCurrent = pool->maximum.fTotal;
    }
    model.m_fAnimTime = 0.0f;
    model.m_BodyParts.Reset();
    model.m_fNeighbourRadiusSq = kRespawnNearRange;
}

// The creature's look starts over: no queued moves, no held items, no bone effects running, every
// mesh part shown, the body parts' injuries shown anew.
void restoreLook(Model& model) {
    model.VirtualSlot9(kRespawnNotice);
    model.m_aMoveQueue[0].iStepId = 0;
    model.m_aMoveQueue[1].iStepId = 0;
    for (int hand = 0; hand < Model::kHeldItems; ++hand) {
        model.m_aHeldItems[hand].iMeshId = 0;
        model.m_apHeldMesh[hand] = nullptr;
    }
    model.m_bAppearanceChanged = 1;
    if (model.m_pFxList != nullptr) {
        for (CreatureEffect* effect : *model.m_pFxList) {
            if (effect != nullptr) {
                effect->Stop();
            }
        }
    }
    model.m_uPartMask = 0;
    model.m_BodyParts.Apply(model.m_pMesh);
}

// The local player comes back at its respawn position at once; another creature waits 3 s where it
// lay. It comes back under the Zezereza'v Iredu Deru influence, which the balls then decide anew.
int RespawnAction(ActionSubject* subject, ActionStep*, int32_t*, RecordReader*) {
    Model& model = stanceModel(subject);
    model.m_iApproachTarget = 0;
    if ((model.m_bLocal & 1) != 0) {
        model.m_vPos = model.m_vRespawnPos;
        model.m_vPrevPos = model.m_vRespawnPos;
        model.m_fStepTimer = kLocalRespawnTimer;
    } else {
        model.m_fStepTimer = kOtherRespawnTimer;
    }
    restoreLife(model);
    restoreLook(model);
    decideInfluence(model);
    return 0;
}

} // namespace

void RegisterStanceHandlers() {
    g_pfnActionHandlers[0] = IdleAction;
    g_pfnActionHandlers[26] = DieAction;
    g_pfnActionHandlers[27] = RespawnAction;
    g_pfnActionHandlers[28] = DeadAction;
    g_pfnActionHandlers[476] = CombatIdleAction;
    g_pfnActionHandlers[478] = LeaveCombatAction;
    g_pfnActionHandlers[480] = EnterCombatAction;
}
