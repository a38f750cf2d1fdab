#pragma once
// Connects the plants to the start-up (the plants manager with its file and the collision grid that the
// map handed out, every kind's density 1, the plant meshes and their list), the shut-down, the frame's
// plant pass and the device loss.

#include "engine/FrameHooks.h"
#include "engine/StartupHooks.h"

void wirePlantsStartup(StartupHooks& hooks);
void wirePlantsFrame(FrameHooks& hooks);
