#pragma once
// From SDL's keys to Windows virtual keys and PC keyboard scan codes.

#include <SDL2/SDL.h>

struct WinKey {
    int virtualKey; // the specific key: VK_LSHIFT, not VK_SHIFT
    int messageKey; // what WM_KEYDOWN carries: VK_SHIFT for either Shift key
    int scanCode;   // set-1 make code
    bool extended;  // the E0-prefixed keys (right Ctrl/Alt, the arrow block, keypad Enter and '/')
};

// Letters follow the layout (SDL's key code) and fall back to the key's position for layouts without
// Latin letters; the digit row always gives '0'-'9'. The keypad gives the VK_NUMPAD keys with Num Lock
// on and the cursor keys with it off, as Windows does. False for keys Windows has no code for.
bool mapSdlKey(SDL_Scancode scancode, SDL_Keycode keycode, bool numLock, WinKey* key);
