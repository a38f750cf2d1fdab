#pragma once
// The stance and life-cycle handlers: the idle and combat stances (the default steps that run whenever
// a step's animation has ended, running the queued step when there is one), entering and leaving combat
// mode, and dying, lying dead and respawning.

#include <cstdint>

// Steps these handlers queue.
constexpr int32_t kStepDrawWeapons = 7664;
constexpr int32_t kStepSheatheWeapons = 7632;
constexpr int32_t kStepDead = 448;
constexpr int32_t kStepRespawn = 432;

// Sets the handler entries of the stance family.
void RegisterStanceHandlers();
