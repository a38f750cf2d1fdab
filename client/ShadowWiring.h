#pragma once
// Connects the terrain's shadow passes, the ground-plane shadow projector, the projective shadows (their
// shared resources and their terrain side) and the selection marker to the start-up, the shut-down, the
// frame and the device-loss handling; the marker to the selection colour fade (held back while the
// local player is dead) and to the two ways of choosing a target, the target keys and a click on a
// creature in the world.

#include "engine/FrameHooks.h"
#include "engine/InputStep.h"
#include "engine/StartupHooks.h"

void wireShadowsStartup(StartupHooks& hooks);
void wireShadowsFrame(FrameHooks& hooks);
// The target keys' marker colour (the input step) and the world click's (the user interface).
void wireSelectionMarker(InputHooks& input);
