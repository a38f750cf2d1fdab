#pragma once
// FX files of the emitter types as their factories make them, with the type parts and the child
// emitters' files in their stored order: fire (1) with its smoke, flare (2), water (7), drops (9) with
// their five splashes, the splash (10), snow (11), streak sparks (15) and the spiral (25).

#include "tools/fxwriter/FxWriter.h"

// Blend factors as FX files store them.
constexpr int32_t kFxBlendOne = 2;
constexpr int32_t kFxBlendSourceColour = 3;
constexpr int32_t kFxBlendInverseSourceColour = 4;

struct FxFireSettings {
    int32_t smokeOnDeath = 1;
    int32_t secondChildOn = 0;
    int32_t deathModulus = 20;
    int32_t smokePerDeath = 1;
    float smokeOffset[3] = {0.0f, 0.1f, 0.0f};
    float smokeSizeFactor = 1.5f;
};

struct FxDropSettings {
    int32_t splashPerHit = 1;
    int32_t splashModulus = 1;
    int32_t splashesOn = 1;
};

FxFileDesc fxWaterFile(int32_t blendKind = 1);
// The fire's smoke: a water emitter with the fire's smoke set-up.
FxFileDesc fxSmokeFile();
FxFileDesc fxFireFile(const FxFireSettings& settings = {});
FxFileDesc fxFlareFile(int32_t storedValue = 0);
FxFileDesc fxSplashFile(uint32_t colour);
// Range maximum and minimum are stored in the base part and again in the type part.
FxFileDesc fxDropFile(const FxDropSettings& settings = {});
FxFileDesc fxSnowFile();
FxFileDesc fxStreakFile(int32_t burstCount = 100);
FxFileDesc fxSpiralFile();
