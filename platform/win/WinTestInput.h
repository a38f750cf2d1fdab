#pragma once
// Input for tests and tools: synthetic keyboard and mouse events go through the same translation as
// the SDL events, straight into the message queue, stamped with the process clock.

#include "platform/sys/WinTypes.h"

#include <SDL2/SDL_keycode.h>

// A key by its position; the layout's key is SDL's default for the position unless given.
// Caps Lock and Num Lock presses toggle their lights as a keyboard does.
bool winInjectKey(HWND window, SDL_Scancode scancode, bool down, bool repeat = false,
                  SDL_Keycode keycode = SDLK_UNKNOWN);
// Typed text in UTF-8, as an input method delivers it.
bool winInjectText(HWND window, const char* utf8);
// Client pixels (where the client area is shown scaled, to the window pixel showing that one's centre).
bool winInjectMouseMove(HWND window, int x, int y);
// SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE or SDL_BUTTON_RIGHT at the current position.
bool winInjectMouseButton(HWND window, int button, bool down);

// Destroys every window, cursor and timer, empties the queue, forgets the key and mouse state and shuts
// SDL's video down: the layer is as at the start of the program.
void winShutdown();
