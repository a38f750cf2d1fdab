#pragma once
// Connects the terrain's shadow passes, the ground-plane shadow projector, the projective shadows (their
// shared resources and their terrain side) and the selection marker to the start-up, the shut-down, the
// frame and the device-loss handling, and the marker to the
// selection colour fade (the local player's dead flag waits for the player logic).

#include "engine/FrameHooks.h"
#include "engine/StartupHooks.h"

void wireShadowsStartup(StartupHooks& hooks);
void wireShadowsFrame(FrameHooks& hooks);
