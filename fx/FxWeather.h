#pragma once
// The weather's two emitters: the rain (a drop emitter, from "FXPresets\rain.pep" when the game
// archive has it) and the snow, made at start-up, moved with the player every frame and driven by the
// atmospherics through their particles per emission.

#include "platform/d3dx/d3dx8.h"

#include <cstdint>

class FxDropEmitter;
class FxManager;
class FxSnowEmitter;

extern FxDropEmitter* g_pRainEmitter;
extern FxSnowEmitter* g_pSnowEmitter;
// While 1, every new drop asks the terrain where it lands; while 0 its ground flags are 1.
extern int32_t g_bRainGroundQuery;

// Live drops the rain may hold at once.
constexpr int32_t FX_RAIN_PARTICLE_LIMIT = 200;

// Makes both emitters with the manager and starts them: the rain from the archive's "rain.pep" (a
// new drop emitter when that is missing or not a drop emitter), at most 200 drops, its sound looped.
void fxCreateWeatherEmitters(FxManager& manager);
// Both emitters at the position, their new particles' ground at the height.
void fxPlaceWeatherEmitters(const D3DXVECTOR3& position, float groundHeight);
// Forgets both (the manager releases the emitters themselves).
void fxForgetWeatherEmitters();
