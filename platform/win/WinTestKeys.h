#pragma once
// Keys and mouse buttons of the test input, for scripted runs that do not otherwise touch SDL.

#include "platform/sys/WinTypes.h"

// The key of a name as SDL names keys ("F4", "Return", "A"); 0 for an unknown name.
int winTestKeyFromName(const char* name);
// Presses or releases a key of winTestKeyFromName through the same translation as winInjectKey.
bool winInjectNamedKey(HWND window, int key, bool down);

// Presses or releases the left (or, with right, the right) mouse button at the current position, as
// winInjectMouseButton does.
bool winInjectScriptedButton(HWND window, bool right, bool down);
