#pragma once
// The client's wiring of the start-up: the engine's start-up and shut-down with the steps of the
// subsystems built so far (sound, music, sound settings, processor test, game file lookup, the release
// of the particle effects), and the frame.

#include "engine/MainWindow.h"
#include "engine/StartupHooks.h"

// Also installs the start-up hooks and the sound manager's timer calls.
ShellHooks shellStartupHooks();
// The start-up hooks of every subsystem wired so far (what shellStartupHooks installs).
StartupHooks clientStartupHooks();
