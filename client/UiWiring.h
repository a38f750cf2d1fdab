#pragma once
// Connects the user interface to the start-up, the frame and the device-loss handling: the UI manager
// is created and destroyed with the start-up and shut-down, runs as the frame's UI pass and gives up
// and records its state blocks with the device.

#include "engine/FrameHooks.h"
#include "engine/StartupHooks.h"

void wireUserInterfaceStartup(StartupHooks& hooks);
void wireUserInterfaceFrame(FrameHooks& hooks);
