#pragma once
// The effects' random numbers: every draw goes through the game's 15-bit generator, so a seed
// (crtSrand) repeats an effect exactly.

#include "platform/sys/CrtRand.h"

// A uniform number u from 0 to 1, both included.
inline float fxUniform() {
    return static_cast<float>(crtRand()) * 3.0518509e-05f;
}
