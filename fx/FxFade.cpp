#include "fx/FxFade.h"

#include "platform/sys/SysClock.h"

#include <cmath>
#include <numbers>

namespace {

// The fraction of the fade at the time (0 before it starts), or a value above 1 once it is over or
// when it never started: a start time of 0 marks a value set at once, whatever the clock reads.
float fraction(int32_t startTime, int32_t duration, DWORD now) {
    if (duration <= 0 || startTime == 0) {
        return 2.0f;
    }
    const auto elapsed = static_cast<int32_t>(now - static_cast<DWORD>(startTime));
    return elapsed <= 0 ? 0.0f : static_cast<float>(elapsed) / static_cast<float>(duration);
}

} // namespace

float fxFadeWeight(float x) {
    const float half = (1.0f - std::cos(std::numbers::pi_v<float> * x)) * 0.5f;
    return half * half;
}

float FxFadeValue::value(DWORD now) const {
    const float x = fraction(startTime, duration, now);
    if (x > 1.0f) {
        return target;
    }
    const float w = fxFadeWeight(x);
    return (1.0f - w) * start + w * target;
}

void FxFadeValue::fadeTo(float value) {
    start = target;
    target = value;
    startTime = static_cast<int32_t>(timeGetTime());
}

void FxFadeValue::set(float value) {
    start = target = value;
    startTime = 0;
}

const D3DXVECTOR3& FxFadeVector::value(DWORD now) {
    const float x = fraction(startTime, duration, now);
    if (x > 1.0f) {
        current = target;
    } else {
        const float w = fxFadeWeight(x);
        current = (1.0f - w) * start + w * target;
    }
    return current;
}

void FxFadeVector::fadeTo(const D3DXVECTOR3& value) {
    start = target;
    target = value;
    startTime = static_cast<int32_t>(timeGetTime());
}

void FxFadeVector::fadeTo(float x, float y, float z) {
    fadeTo(D3DXVECTOR3(x, y, z));
}

void FxFadeVector::set(const D3DXVECTOR3& value) {
    start = target;
    target = value;
    startTime = 0;
}

void FxFadeVector::reset(const D3DXVECTOR3& value) {
    start = target = value;
    startTime = 0;
}
