/*
 * Three handlers share one pattern: each refuses a subject that is not a model or whose step timer
 * is still above 0, applies the checks of its family, then casts. Hostile and friendly casts go
 * through castOn, which needs a target other than the caster; the self cast plays the animation
 * directly. A refusal answers 1 and a completed cast 0. castAnimation sets the step timer that
 * holds back the next cast.
 */
#include "logic/SpellHandlers.h"

#include "logic/ActionHandlers.h"
#include "logic/CreatureEffect.h"
#include "logic/LogicServices.h"
#include "logic/Model.h"
#include "logic/StepProtocol.h"

namespace {

constexpr int kSpellRangeOffset = 52;
constexpr int kTargetEffectOffset = 92;
constexpr int kCasterEffectOffset = 96;
// The sentinels may cast hostile spells inside a protected zone.
constexpr int32_t kSentinelType = 34;

// Starts the compound effect of a step parameter on the creature when the parameter is above 0.
void startSpellEffect(Model& model, const ActionStep& step, int offset) {
    const float id = step.Param(offset);
    // The float is cut to an integer id, so 12.0 starts effect 12 and 0 starts none.
    if (id > 0.0f && model.m_pCfxManager != nullptr) {
        model.m_pCfxManager->StartEffect(static_cast<int>(id));
    }
}

void castAnimation(Model& caster, ActionStep* step, int32_t* params) {
    ComputeHit(&caster, step, params);
    caster.m_fStepTimer = animationSteps(caster, caster.m_iAnim);
}

// The targeted cast once the checks of its family have passed: the target in range, the animation, the
// turn and both effects.
int castOn(Model& caster, Model* target, ActionStep* step, int32_t* params) {
    if (target == nullptr || target == &caster || target->m_vPos.x < 0.0f) {
        return 1;
    }
    // Stopping comes before the range test, so an out-of-range attempt still halts the caster's
    // horizontal movement.
    caster.m_vVelocity.x = 0.0f;
    caster.m_vVelocity.z = 0.0f;
    // The comparison is strict: with a range of 10, a distance of exactly 10 is refused.
    if (!(groundDistance(caster.m_vPos, target->m_vPos) < step->Param(kSpellRangeOffset))) {
        chatAddText("Your target is out of range.\n", 0, 0);
        return 1;
    }
    castAnimation(caster, step, params);
    turnToFace(caster, target->m_vPos);
    caster.m_iTargetId = target->m_iId;
    startSpellEffect(caster, *step, kCasterEffectOffset);
    startSpellEffect(*target, *step, kTargetEffectOffset);
    return 0;
}

int HostileSpellAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model* caster = subject->AsModel();
    if (caster == nullptr || caster->m_fStepTimer > 0.0f) {
        return 1;
    }
    if (isPartyMember(*caster, params[0])) {
        chatAddText("H's your friends.\n", 0, 0);
        return 1;
    }
    Model* target = creatureWithId(params[0]);
    // A non-zero influence on either creature is enough. A null target leaves only the caster's to
    // test, and castOn refuses it afterwards.
    const bool protectedZone =
        caster->m_iCoreInfluence != 0 || (target != nullptr && target->m_iCoreInfluence != 0);
    if (protectedZone && caster->m_iType != kSentinelType) {
        chatAddText("Zezereza'v Iredu Deru blocks you from doing that.\n", 0, 0);
        return 1;
    }
    return castOn(*caster, target, step, params);
}

int FriendlySpellAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model* caster = subject->AsModel();
    if (caster == nullptr || params[0] == 0 || caster->m_fStepTimer > 0.0f) {
        return 1;
    }
    return castOn(*caster, creatureWithId(params[0]), step, params);
}

int SelfSpellAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model* caster = subject->AsModel();
    if (caster == nullptr || caster->m_fStepTimer > 0.0f) {
        return 1;
    }
    // Unlike castOn, this path does not itself stop the caster, turn it or set m_iTargetId.
    castAnimation(*caster, step, params);
    startSpellEffect(*caster, *step, kCasterEffectOffset);
    return 0;
}

} // namespace

void RegisterSpellHandlers() {
    // The three lists share no entry, so none of these assignments overwrites another.
    for (int entry : {262, 298, 295, 301}) {
        g_pfnActionHandlers[entry] = SelfSpellAction;
    }
    for (int entry : {291, 297, 294, 300}) {
        g_pfnActionHandlers[entry] = HostileSpellAction;
    }
    for (int entry : {293, 299, 296, 302}) {
        g_pfnActionHandlers[entry] = FriendlySpellAction;
    }
}
