#pragma once
// Connects the atmospherics to the start-up (creation, time settings, weather, fog map, the terrain's
// cloud texture), the shut-down, the frame (weather, light and fog, clear colour, terrain light, sky
// dome, sun, the rain loops stopped under the log-in screens) and the device loss. The start-up wiring
// also fills the weather's table of the particle effects over the rain and snow emitters.

#include "engine/FrameHooks.h"
#include "engine/StartupHooks.h"

void wireAtmosphericsStartup(StartupHooks& hooks);
void wireAtmosphericsFrame(FrameHooks& hooks);
// The video options' terrain details (view distance and with it the fog limits, texture detail, water
// timing) and weather detail (rain, clouds on the ground), applied once the options are read when there
// is no UI manager (with one, the video options page applies them).
void applyAtmosphereOptions(int terrainDetails, int weatherDetail);
