#pragma once
// The movement handlers: walking, running, side steps, turning, jumping, falling, landing and stopping,
// turning to face a target, walking up to a target or to a point, starting a combo, and LimitMove,
// which keeps the local player from walking into other creatures. Each sets the creature's velocity,
// turning speed, stance and step timer and starts its animation; while the step timer runs, every
// moving step is refused (1).

#include "logic/ActionStep.h"

#include <cstdint>

class Model;

// Steps these handlers queue, run or test.
constexpr int32_t kStepFallOn = 16;
constexpr int32_t kStepTakeOff = 224;
constexpr int32_t kStepCrouch = 240;
constexpr int32_t kStepStandingJumpOn = 256;
constexpr int32_t kStepTurnToFace = 288;
constexpr int32_t kStepLand = 304;
constexpr int32_t kStepStop = 320;

// Sets the handler entries of the movement family.
void RegisterMovementHandlers();

// The move fraction 0 to 15 of a moving step (bits 0 to 3 of params[0]): the local player's is computed
// from the creatures its move would push into, another creature's came with the server's record. The
// velocity is scaled by fraction / 16.
int32_t LimitMove(Model& model, ActionStep* step, int32_t* params);
