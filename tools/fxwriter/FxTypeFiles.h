#pragma once
// FX files of the emitter types as their factories make them, with the type parts and the child
// emitters' files in their stored order: fire (1) with its smoke, flare (2), water (7), drops (9) with
// their five splashes, the splash (10), snow (11), the shock wave (14), streak sparks (15), blood (16)
// with its drip child, mesh particles (24) with their blood template, the spiral (25), the glow sphere
// (28) and the ring pair (29).

#include "tools/fxwriter/FxWriter.h"

// Blend factors as FX files store them.
constexpr int32_t kFxBlendOne = 2;
constexpr int32_t kFxBlendSourceColour = 3;
constexpr int32_t kFxBlendInverseSourceColour = 4;
constexpr int32_t kFxBlendSourceAlpha = 5;
constexpr int32_t kFxBlendInverseSourceAlpha = 6;

// Fixed name fields of the type parts.
constexpr size_t kFxShockwaveNameSize = 255;
constexpr size_t kFxMeshSlotNameSize = 512;
constexpr int kFxMeshSlots = 10;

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

// The shock wave's type part is the mesh name (255 bytes).
FxFileDesc fxShockwaveFile(const std::string& meshName = "shochwave_pion_1.ase");

struct FxBloodSettings {
    int32_t spurtMode = 1;
    int32_t dripModulus = 20;
    float dripSizeFactor = 2.0f;
    int32_t reserved = 1;
    uint32_t colour = 0xFF770000;
};

// The puddle emitter of a blood emitter of the name and colour.
FxFileDesc fxDripFile(const std::string& parentName, uint32_t colour);
// Blood with its drip child (withDrip false: a blood emitter without one).
FxFileDesc fxBloodFile(const FxBloodSettings& settings = {}, bool withDrip = true);

struct FxMeshSlot {
    std::string mesh;
    std::string texture;
};

// Mesh particles: ten slots of mesh and texture names, the name of an FX file for the blood template
// (stored, read by nothing) and the template's own file (a blood emitter with its drip child).
FxFileDesc fxMeshParticleFile(const std::vector<FxMeshSlot>& slots, const FxFileDesc& bloodTemplate,
                              const std::string& templateFileName = "");
// The blood template as a new mesh emitter makes it.
FxFileDesc fxBloodTemplateFile();

FxFileDesc fxGlowSphereFile();
FxFileDesc fxRingPairFile();
