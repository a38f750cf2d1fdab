#pragma once
// The start-up, shut-down and frame of the client as far as it is built: the game directory, the
// start-up log and the Direct3D device. The full sequence replaces these as the subsystems arrive.

#include "engine/MainWindow.h"

ShellHooks shellStartupHooks();
