#pragma once
// The melee attack handlers: checks (stance, party, protected zone, target, reach), the walk up to a
// target out of reach, the attack animation and the turn toward the target, the weapon hit records that
// the collision test uses while the blow runs, and the colour of the weapon trails. The server decides
// hits and damage.

#include <cstdint>

// Steps the melee handlers queue or arm.
constexpr int32_t kStepEnterCombatMode = 7680;
constexpr int32_t kStepApproachTarget = 464; // + the index of the approach step
constexpr int32_t kStepApproachAttack = 465;
constexpr int32_t kHitSteps[3] = {976, 992, 1008};

// The ARGB colour of a weapon trail for a blow of value v (0 to 1023): the local player's fades from
// 0x20767F7F (v = 0) to 0x20200000 (v = 1023); every other creature's is 0x207F7F7F.
uint32_t weaponTrailColour(float v, bool local);

// Sets the handler entries of the melee family.
void RegisterMeleeHandlers();
