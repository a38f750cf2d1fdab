#pragma once
// The ranged attacks and projectiles: the shooter's animation and turn, the ammunition spent, one
// projectile per event of the attack animation (aimed at the target) with its effects, the guided
// projectiles that steer toward the shooter's target at each impact, and the ammunition check of an
// equipped quiver. RegisterRangedHandlers (ActionHandlers.h) sets their entries.

#include <cstdint>

// The step that turns the shooter toward the target before it shoots; the step a projectile's hit and
// end run by default (it does nothing); the steering step of a guided projectile.
constexpr int32_t kStepTurnToFaceTarget = 1008;
constexpr int32_t kStepShotDoesNothing = 456 << 4;
constexpr int32_t kStepGuideShot = 450 << 4;
