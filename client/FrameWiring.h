#pragma once
// Plugs the frame into the shell and gives it the parts of the layers above that exist: the music,
// the sound listener, the particle effects, the user-interface pass, the showcase and the input
// step's screenshot and mouse-look.

#include "engine/MainWindow.h"

void wireFrame(ShellHooks& hooks);
