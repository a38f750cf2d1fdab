#pragma once
// Connects the terrain map to the start-up (open, textures archive, the collision grid handed to the
// camera and the effects), the shut-down, the input step's texture streaming, the frame's terrain
// passes and the device loss. Every hook does nothing while no map is open.

#include "engine/FrameHooks.h"
#include "engine/InputStep.h"
#include "engine/StartupHooks.h"

void wireMapStartup(StartupHooks& hooks);
void wireMapFrame(FrameHooks& hooks);
void wireMapInput(InputHooks& hooks);
