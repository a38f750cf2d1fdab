#include "client/EffectsWiring.h"

#include "client/EffectsGameHooks.h"
#include "client/Showcase.h"
#include "client/ShowcaseArm.h"
#include "client/ShowcaseEffects.h"
#include "client/ShowcaseShots.h"
#include "engine/EngineGlobals.h"
#include "engine/Frame.h"
#include "fx/FxManager.h"
#include "fx/FxWeather.h"

namespace {

// The locals' particle step: the manager sees the device and the camera, and the rain and snow exist.
void initParticles() {
    g_FxManager.SetResourcePaths(&g_pD3DDevice, &g_matFxView, nullptr, &g_vEyePosition, &g_vLookTarget);
    fxCreateWeatherEmitters(g_FxManager);
}

// Every emitter left once the logic has given up its own, while the device exists.
void releaseEffects() {
    releaseShowcaseShots();
    releaseShowcaseEffects();
    releaseShowcaseArm();
    g_FxManager.ReleaseAllEmitters();
    fxForgetWeatherEmitters();
}

void updateEffects(float frameFactor) {
    if (showcaseEnabled()) {
        stepShowcaseEffects();
        stepShowcaseShots();
        stepShowcaseArm();
    }
    g_FxManager.Update(frameFactor);
}

void renderEffects() {
    g_FxManager.Render();
}

} // namespace

void wireEffectsStartup(StartupHooks& hooks) {
    wireEffectsGameHooks();
    hooks.initParticles = initParticles;
    hooks.releaseEffects = releaseEffects;
}

void wireEffectsFrame(FrameHooks& hooks) {
    hooks.updateEffects = updateEffects;
    hooks.renderEffects = renderEffects;
    hooks.placeWeatherEmitters = fxPlaceWeatherEmitters;
}
