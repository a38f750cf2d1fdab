#pragma once
// atan of a quotient as the drawing and the camera facing use it: a zero divisor gives the quotient's
// infinity (plus or minus pi/2), and 0 / 0, which has no direction, gives 0.

#include <cmath>

inline float fxAtanRatio(float a, float b) {
    return a == 0.0f && b == 0.0f ? 0.0f : std::atan(a / b);
}
