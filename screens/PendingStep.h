#pragma once
// A screen's request: the step and its first parameter become the frame's pending action, which the
// player logic runs in the next frame as the game's input does.

#include "engine/InputStep.h"

#include <cstdint>

inline void requestPendingStep(int32_t step, int32_t parameter) {
    g_iPendingAction = step;
    g_aPendingActionParams[0] = parameter;
}

// A step that takes no parameter: the parameters stay as they are.
inline void requestPendingStep(int32_t step) {
    g_iPendingAction = step;
}
