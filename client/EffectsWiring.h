#pragma once
// Plugs the particle effects into the start-up, the frame and the shut-down: the resource paths and
// the weather emitters at start-up, the update and the render pass, the weather emitters following
// the player, and the release of every emitter while the device lives.

#include "engine/FrameHooks.h"
#include "engine/StartupHooks.h"

void wireEffectsStartup(StartupHooks& hooks);
void wireEffectsFrame(FrameHooks& hooks);
