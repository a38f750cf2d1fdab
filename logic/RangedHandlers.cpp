/*
 * Carries out ranged combat through action handlers, which answer 0 when the action is taken and 1
 * when it is refused. A ranged attack checks the shooter and target, turns the shooter if needed
 * and launches ballistic projectiles timed by the animation's events. A guided shot is launched
 * once and then steered leg by leg by GuideShotAction, which follows the shooter's
 * m_iApproachTarget. Speeds, effects and kinds come from the step's parameters.
 * RegisterRangedHandlers has to run before the action table can reach any of this.
 */
#include "logic/RangedHandlers.h"

#include "logic/Action.h"
#include "logic/ActionHandlers.h"
#include "logic/ActionInstance.h"
#include "logic/EffectPresets.h"
#include "logic/LogicServices.h"
#include "logic/MeshObject.h"
#include "logic/Model.h"
#include "logic/Shoot.h"
#include "logic/StepProtocol.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"
#include "logic/WorldLogic.h"

#include <cmath>

namespace {

// Offsets of step parameters, which the handlers read differently: 80 is the effect time of a
// ranged attack but the speed of a guided shot, and 56 is an effect id for one and the ammunition
// kind for another.
constexpr int kShotEffectOffset = 52;
constexpr int kSecondShotEffectOffset = 56;
constexpr int kShooterEffectOffset = 60;
constexpr int kShotSpeedOffset = 76;
constexpr int kEffectTimeOffset = 80;
constexpr int kGravityOffset = 84;
constexpr int kShotCountOffset = 88;
constexpr int kWeaponKindOffset = 92;
constexpr int kKindValueOffset = 96;
// The guided projectile's parameters.
constexpr int kGuidedSpeedOffset = 80;
constexpr int kGuidedLifeOffset = 88;
constexpr int kGuidedEndStepOffset = 92;
constexpr int kGuidedHitsOffset = 96;
constexpr int kAmmunitionKindOffset = 56;

constexpr int kWeaponSlot = 10;
constexpr int kAmmunitionSlot = 44;
// A cosine: 0.88 is about 28 degrees away from the target, beyond which the shooter turns first.
constexpr float kFacingLimit = 0.88f;
constexpr float kShotTurnTrim = 0.02f;
constexpr float kAmmunitionMargin = 0.001f;
constexpr float kExtraEffectTime = 2.0f;
constexpr float kGuidedEffectTime = 20.0f;
constexpr double kAimMargin = 0.1;
constexpr float kAimHeight = 1.0f;
constexpr double kSteerInterval = 1.0;
constexpr float kNearAim = 1e-3f;
constexpr uint8_t kLaunchedFlags = 3;
constexpr int kMaxShotEvents = 32;

const char kReloadText[] = "Time to reload.\n";

Thing* weaponInHand(const Model& model) {
    return model.m_Slots.At(kWeaponSlot);
}

int weaponKind(const Thing& weapon) {
    return weapon.m_pPreset != nullptr ? weapon.m_pPreset->m_iKind : -1;
}

// Whether the quiver holds enough for one more shot; a missing quiver holds nothing.
bool ammunitionLeft(const Model& model) {
    // The margin forgives rounding from repeated subtraction: at a cost of 0.1 a condition of
    // 0.0995 still counts as one shot, and spending it leaves -0.0005.
    const Thing* ammunition = model.m_Slots.At(kAmmunitionSlot);
    return ammunition != nullptr && ammunition->m_pPreset != nullptr &&
           !(ammunition->m_pPreset->m_fUseCost > ammunition->m_fCondition + kAmmunitionMargin);
}

void spendAmmunition(Model& model) {
    Thing* ammunition = model.m_Slots.At(kAmmunitionSlot);
    if (ammunition != nullptr && ammunition->m_pPreset != nullptr) {
        ammunition->m_fCondition -= ammunition->m_pPreset->m_fUseCost;
    }
}

// The effects of a shot: on the projectile, on the shooter's marker points, on the projectile again,
// each id of the step that is not 0.
void startShotEffects(const Model& shooter, const Shoot& shot, const ActionStep& step, float seconds) {
    EffectPresets* presets = shooter.m_pOwner != nullptr ? shooter.m_pOwner->m_pEffectPresets : nullptr;
    if (presets == nullptr) {
        return;
    }
    if (const auto id = static_cast<int32_t>(step.Param(kShotEffectOffset))) {
        presets->StartOnShoot(id, shot, seconds);
    }
    if (const auto id = static_cast<int32_t>(step.Param(kShooterEffectOffset))) {
        presets->StartOnModel(id, shooter.m_iId, 1, seconds);
    }
    if (const auto id = static_cast<int32_t>(step.Param(kSecondShotEffectOffset))) {
        presets->StartOnShoot(id, shot, seconds);
    }
}

// Hands the shot to the world, or deletes it when the shooter has none. The callers go on to
// startShotEffects, which returns on the same missing world before it uses the shot.
void addShot(Model& shooter, Shoot* shot) {
    if (shooter.m_pOwner != nullptr) {
        shooter.m_pOwner->AddShoot(shot);
    } else {
        delete shot;
    }
}

// The event times of the current animation in milliseconds; their count.
int shotEventTimes(const Model& model, int32_t* times) {
    return model.m_pMesh != nullptr
               ? model.m_pMesh->GetAnimationEventTimes(model.m_iAnim, times, kMaxShotEvents)
               : 0;
}

// One aimed projectile of the attack, leaving the hand after the delay; null when the speed gives no
// time of flight.
Shoot* aimedShot(Model& shooter, const Model& target, const ActionStep& step, double delay) {
    const float speed = step.Param(kShotSpeedOffset) * 2.0f;
    const float distance = groundDistance(shooter.m_vPos, target.m_vPos);
    // Written as a negation so that a speed that is not a number is refused along with zero and
    // negative ones.
    if (!(speed > 0.0f)) {
        return nullptr;
    }
    const float gravity = step.Param(kGravityOffset);
    auto* shot = new Shoot(&shooter, speed, gravity, 1.0, delay);
    if (distance > 0.0f) {
        shot->m_vVelocity.x = (target.m_vPos.x - shooter.m_vPos.x) / distance * speed;
        shot->m_vVelocity.z = (target.m_vPos.z - shooter.m_vPos.z) / distance * speed;
    }
    // The vertical speed solves height = vy * t - 3 * gravity * t * t for the moment of arrival. A
    // speed parameter of 10 means 20 in flight, so a distance of 40 takes 2 seconds; on level
    // ground with gravity 1, vy is -1 / 2 + 3 * 2 = 5.5. At distance 0 the time is 0 and vy
    // becomes 0 instead of a division by zero.
    const float time = distance / speed;
    shot->m_vVelocity.y =
        time > 0.0f ? (target.m_vPos.y - shooter.m_vPos.y - kAimHeight) / time + 3.0f * gravity * time : 0.0f;
    // The life outlasts the flight by 0.1 seconds, 2.1 in that example, so that the shot does not
    // end just short of the target.
    shot->m_dLifeTime = time + kAimMargin;
    shot->m_iStepId = step.m_iStepId;
    shot->Sweep();
    ActionStep* nothing = findStep(kStepShotDoesNothing);
    shot->m_pHitStep = nothing;
    shot->m_pEndStep = nothing;
    shot->m_pThirdStep = nothing;
    shot->m_uFlags = kLaunchedFlags;
    shot->m_iKindValue = static_cast<int32_t>(step.Param(kKindValueOffset));
    shot->m_iTarget = target.m_iId;
    return shot;
}

// The checks of a ranged attack before it looks at the target's place: 1 refuses.
int rangedChecks(Model& model, const ActionStep& step, const int32_t* params) {
    // Only the local player's weapon is checked; other creatures may shoot with an empty weapon
    // slot.
    if ((model.m_bLocal & 1) != 0) {
        const Thing* weapon = weaponInHand(model);
        if (weapon == nullptr) {
            return 1;
        }
        if (weaponKind(*weapon) != static_cast<int>(step.Param(kWeaponKindOffset))) {
            chatAddText("Wrong weapon or armmo.\n", 0, 5);
            return 1;
        }
    }
    if (isPartyMember(model, params[0])) {
        chatAddText("H's your friends.\n", 0, 0);
        return 1;
    }
    if (model.m_iCoreInfluence != 0) {
        chatAddText("Zezereza'v Iredu Deru blocks you from doing that.\n", 0, 0);
        return 1;
    }
    return 0;
}

// Turns to the target through the turn-to-face step, which runs this attack again once faced.
int turnBeforeShooting(Model& model, const Model& target, ActionStep* step, int32_t* params) {
    model.m_iApproachTarget = target.m_iId;
    model.m_iPendingStep = step->m_iStepId;
    // The attack has just set this timer to its animation length; left positive, it would refuse
    // the attack when it runs again after the turn.
    model.m_fStepTimer = -0.1f;
    ActionInstance* turn = model.m_Steps.Find(kStepTurnToFaceTarget);
    if (turn != nullptr && turn->m_iStepId == kStepTurnToFaceTarget) {
        turn->m_dLastUse = 0.0;
        turn->Execute(worldTime(model), params);
    }
    return 0;
}

// The projectiles of the attack, one per event of the animation, while the local player's quiver
// lasts.
void shootAt(Model& model, const Model& target, const ActionStep& step, int32_t* params) {
    const bool local = (model.m_bLocal & 1) != 0;
    int32_t times[kMaxShotEvents] = {};
    const int events = shotEventTimes(model, times);
    const int count = static_cast<int>(step.Param(kShotCountOffset));
    // With 3 shots and 2 events, k = 0 and 1 launch and k = 2 only passes the ammunition checks.
    for (int k = 0; k < count; ++k) {
        if (local && !ammunitionLeft(model)) {
            chatAddText(kReloadText, 0, 2);
            return;
        }
        // An animation with fewer events than shots launches one shot per event.
        if (k < events) {
            if (local) {
                spendAmmunition(model);
            }
            if (Shoot* shot = aimedShot(model, target, step, times[k] * 0.001)) {
                addShot(model, shot);
                startShotEffects(model, *shot, step, step.Param(kEffectTimeOffset) + kExtraEffectTime);
            }
        }
        // Tested again after the shot, so that the reload text comes with the last shot and not
        // with the next attack.
        if (local && !ammunitionLeft(model)) {
            chatAddText(kReloadText, 0, 2);
            return;
        }
        params[0] = target.m_iId;
    }
}

int RangedAttackAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model* model = subject->AsModel();
    if (model == nullptr || rangedChecks(*model, *step, params) != 0) {
        return 1;
    }
    Model* target = params[0] != 0 ? creatureWithId(params[0]) : nullptr;
    // A timer above 0 means that an earlier action is still running. The model's motion and timer
    // are untouched up to here, so a refusal does not disturb it.
    if (target == nullptr || target == model || model->m_fStepTimer > 0.0f) {
        return 1;
    }
    model->m_vVelocity.x = 0.0f;
    model->m_vVelocity.z = 0.0f;
    ComputeHit(model, step, params);
    model->m_fStepTimer = animationSteps(*model, model->m_iAnim);
    float cosine = 1.0f;
    // The angle is taken before turnToFace, so the choice below rests on the heading the shooter
    // had when the attack began.
    facingAngle(*model, target->m_vPos, cosine);
    turnToFace(*model, target->m_vPos);
    if (cosine < kFacingLimit) {
        return turnBeforeShooting(*model, *target, step, params);
    }
    model->m_fTurnRate -= kShotTurnTrim;
    shootAt(*model, *target, *step, params);
    return 0;
}

int LaunchGuidedShotAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model* model = subject->AsModel();
    if (model == nullptr || ((model->m_bLocal & 1) != 0 && weaponInHand(*model) == nullptr)) {
        return 1;
    }
    Model* target = params[0] != 0 ? creatureWithId(params[0]) : nullptr;
    if (target == nullptr || target == model || model->m_fStepTimer > 0.0f) {
        return 1;
    }
    // GuideShotAction reads the target from here on each leg, so a later change of the shooter's
    // approach target redirects a projectile already in flight.
    model->m_iApproachTarget = target->m_iId;
    model->m_vVelocity.x = 0.0f;
    model->m_vVelocity.z = 0.0f;
    ComputeHit(model, step, params);
    model->m_fStepTimer = animationSteps(*model, model->m_iAnim) + 0.1f;
    int32_t times[kMaxShotEvents] = {};
    // Only the first event counts: at 350 milliseconds the shot leaves after 0.35 seconds, and
    // without events at once.
    const double delay = shotEventTimes(*model, times) > 0 ? times[0] * 0.001 : 0.0;
    const double lifeTime = step->Param(kGuidedLifeOffset);
    auto* shot =
        new Shoot(model, step->Param(kGuidedSpeedOffset), step->Param(kGravityOffset), lifeTime, delay);
    shot->m_iHitsLeft = static_cast<int32_t>(step->Param(kGuidedHitsOffset));
    shot->m_dLifeTime = lifeTime;
    shot->Sweep();
    shot->m_pHitStep = findStep(kStepGuideShot);
    shot->m_pEndStep = findStep(static_cast<int32_t>(step->Param(kGuidedEndStepOffset)));
    shot->m_uFlags = kLaunchedFlags;
    addShot(*model, shot);
    startShotEffects(*model, *shot, *step, kGuidedEffectTime);
    params[0] = target->m_iId;
    return 0;
}

// The projectile's next leg toward the shooter's target: the acceleration and gravity that bring it
// there in d / speed seconds; within a second of it the shot flies on to its end.
int GuideShotAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Shoot* shot = subject->AsShoot();
    if (shot == nullptr || shot->m_pOwner == nullptr) {
        return 1;
    }
    // The owner's target is looked up afresh; when it is gone, the handler refuses and leaves the
    // shot's motion as it was.
    params[0] = shot->m_pOwner->m_iApproachTarget;
    const Model* aim = params[0] != 0 ? creatureWithId(params[0]) : nullptr;
    if (aim == nullptr) {
        return 1;
    }
    const float speed = step->Param(kGuidedSpeedOffset);
    const float dx = aim->m_vPos.x - shot->m_vPos.x;
    const float dz = aim->m_vPos.z - shot->m_vPos.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    if (d < kNearAim || !(speed > 0.0f)) {
        // On (or right above) the aim: nothing to steer by; the end comes next.
        shot->m_pHitStep = nullptr;
        shot->m_iHitsLeft = 0;
        shot->m_dLifeTime = 0.0;
        return 0;
    }
    // Seconds to the target at the given speed. The accelerations solve dx = vx * e + a * e * e /
    // 2: dx = 10, dz = 0, speed 5 and vx = 3 give e = 2 and a = (5 - 3) * 2 / 2 = 2, and indeed 3
    // * 2 + 2 * 4 / 2 = 10.
    const float e = d / speed;
    shot->m_vAcceleration.x = (speed * dx / d - shot->m_vVelocity.x) * 2.0f / e;
    shot->m_vAcceleration.z = (speed * dz / d - shot->m_vVelocity.z) * 2.0f / e;
    // The height equation of aimedShot solved for gravity, since the vertical speed is already
    // given here; the factor of -1/3 undoes its -3.
    shot->m_fGravityFactor =
        ((aim->m_vPos.y - shot->m_vPos.y) / (e * e) - shot->m_vVelocity.y / e) * -0.33333334f;
    shot->m_dLifeTime = e;
    shot->Sweep();
    // The life time is read back after Sweep instead of using e. A leg of 2.5 seconds is cut to 1
    // and keeps its guide step, while one of 0.75 becomes the last.
    if (shot->m_dLifeTime < kSteerInterval) {
        shot->m_pHitStep = nullptr;
        shot->m_iHitsLeft = 0;
    } else {
        shot->m_dLifeTime = kSteerInterval;
        shot->m_pContactSurface = nullptr;
    }
    return 0;
}

// Only tells the player what does not fit: the answer is 0 with or without a message, and 1 when
// the subject is no model.
int EquipAmmunitionAction(ActionSubject* subject, ActionStep* step, int32_t*, RecordReader*) {
    Model* model = subject->AsModel();
    if (model == nullptr) {
        return 1;
    }
    const Thing* weapon = weaponInHand(*model);
    if (weapon == nullptr) {
        chatAddText("You need a weapon to equip ammo.\n", 0, 5);
    } else if (weaponKind(*weapon) != static_cast<int>(step->Param(kAmmunitionKindOffset))) {
        chatAddText("Ammunition not designed for this weapon.\n", 0, 5);
    }
    return 0;
}

} // namespace

void RegisterRangedHandlers() {
    g_pfnActionHandlers[449] = LaunchGuidedShotAction;
    g_pfnActionHandlers[450] = GuideShotAction;
    // Five entries share one handler; what sets their attacks apart comes from the parameters of
    // the step.
    for (int entry = 451; entry <= 455; ++entry) {
        g_pfnActionHandlers[entry] = RangedAttackAction;
    }
    g_pfnActionHandlers[456] = NoAction;
    g_pfnActionHandlers[504] = EquipAmmunitionAction;
}
