#pragma once
// Connects the user interface to the start-up, the frame, the window procedure and the device-loss
// handling: the UI manager is created and destroyed with the start-up and shut-down (and takes the
// window's input meanwhile), runs as the frame's UI pass and gives up and records its state blocks
// with the device. Its input reaches the engine's input step, the target hot keys and the local
// player.

#include "engine/FrameHooks.h"
#include "engine/InputStep.h"
#include "engine/MainWindow.h"
#include "engine/StartupHooks.h"

void wireUserInterfaceStartup(StartupHooks& hooks);
void wireUserInterfaceFrame(FrameHooks& hooks);
// The mouse clamp, the input step's focus and autorun entries, the target hot keys' player entries
// and the UI hooks that exist (target hot keys, the local player's target, battle mode, race and
// destination, the update text, the player logic's connection and start-up stage).
void wireUserInterfaceInput(ShellHooks& shell, InputHooks& input);
// The player logic's calls into the screens that the UI manager answers: the options screen's message
// and news, and the portrait.
void wireUserInterfaceNetScreens();
