#pragma once
// Values that fade to a new target over a duration in milliseconds of timeGetTime, with a cosine-
// squared ease: w = ((1 - cos(pi x)) / 2)^2 at the fraction x of the duration. The boid emitter's
// script and the compound effects fade their settings with them.

#include "platform/d3dx/d3dx8.h"
#include "platform/sys/WinTypes.h"

#include <cstdint>

// The ease at the fraction x (0 to 1) of a fade.
float fxFadeWeight(float x);

// A float; 16 bytes in an FX file: target, start value, start time, duration.
struct FxFadeValue {
    float target = 0.0f;
    float start = 0.0f;
    int32_t startTime = 0;
    int32_t duration = 0;

    // The value at the time: the blend while the fade runs, else the target.
    float value(DWORD now) const;
    // Fades from the old target to the value, starting now; the duration is set separately.
    void fadeTo(float value);
    // The value at once.
    void set(float value);
};

// Three floats; the current vector holds the blend of the last value().
struct FxFadeVector {
    D3DXVECTOR3 target{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 start{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 current{0.0f, 0.0f, 0.0f};
    int32_t startTime = 0;
    int32_t duration = 0;

    const D3DXVECTOR3& value(DWORD now);
    void fadeTo(const D3DXVECTOR3& value);
    void fadeTo(float x, float y, float z);
    // The target at once (from the old target, with start time 0).
    void set(const D3DXVECTOR3& value);
    // Start and target both the value, start time 0.
    void reset(const D3DXVECTOR3& value);
};
