#pragma once
// Connects the terrain map to the start-up (open, textures archive, the collision grid handed to the
// camera, the effects and the plants), the shut-down, the input step's texture streaming, the frame's terrain
// passes and the device loss. Every hook does nothing while no map is open.

#include "engine/FrameHooks.h"
#include "engine/InputStep.h"
#include "engine/StartupHooks.h"

class CMapBoxes;

void wireMapStartup(StartupHooks& hooks);
// The collision grid that the start-up's link handed out; null before it, or without a map.
CMapBoxes* linkedMapBoxes();
void wireMapFrame(FrameHooks& hooks);
void wireMapInput(InputHooks& hooks);
