/*
 * Turns scripted keys, text and mouse actions into calls on the input translator, which also holds
 * the lock state read here. The named-key and scripted-button functions take plain values and end
 * in the same injection functions as the SDL-typed ones. Shutdown takes the windows down first and
 * the shared state after them.
 */
#include "platform/win/WinTestInput.h"
#include "platform/win/WinTestKeys.h"

#include "platform/win/CursorState.h"
#include "platform/win/InputTranslator.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

#include <SDL2/SDL.h>

bool winInjectKey(HWND window, SDL_Scancode scancode, bool down, bool repeat, SDL_Keycode keycode) {
    InputTranslator& translator = InputTranslator::instance();
    // Starts from the current locks, then applies the flip: with Caps Lock on, a fresh press of it
    // is sent with KMOD_CAPS cleared. Repeats and releases flip nothing, so holding the key
    // toggles once.
    uint16_t modifiers = translator.lockModifiers();
    // A keyboard flips a lock light on the press of its key.
    if (down && !repeat && scancode == SDL_SCANCODE_CAPSLOCK) {
        modifiers ^= KMOD_CAPS;
    }
    if (down && !repeat && scancode == SDL_SCANCODE_NUMLOCKCLEAR) {
        modifiers ^= KMOD_NUM;
    }
    if (keycode == SDLK_UNKNOWN) {
        keycode = SDL_GetKeyFromScancode(scancode);
    }
    return translator.key(window, scancode, keycode, modifiers, down, repeat);
}

int winTestKeyFromName(const char* name) {
    return name ? static_cast<int>(SDL_GetScancodeFromName(name)) : 0;
}

bool winInjectNamedKey(HWND window, int key, bool down) {
    // Also refuses the 0 that winTestKeyFromName gives for an unknown name.
    if (key <= SDL_SCANCODE_UNKNOWN || key >= SDL_NUM_SCANCODES) {
        return false;
    }
    return winInjectKey(window, static_cast<SDL_Scancode>(key), down);
}

bool winInjectText(HWND window, const char* utf8) {
    return InputTranslator::instance().text(window, utf8);
}

bool winInjectMouseMove(HWND window, int x, int y) {
    HWND__* target = WindowRegistry::instance().find(window);
    if (!target) {
        return false;
    }
    const POINT at = windowPixelOf(clientAreaOf(*target), {x, y});
    return InputTranslator::instance().mouseMoveTo(window, at.x, at.y);
}

bool winInjectMouseButton(HWND window, int button, bool down) {
    return InputTranslator::instance().mouseButton(window, button, down);
}

bool winInjectScriptedButton(HWND window, bool right, bool down) {
    return winInjectMouseButton(window, right ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT, down);
}

void winShutdown() {
    // Windows go first because DestroyWindow still sends messages and uses the queue and the
    // registry.
    for (HWND window : WindowRegistry::instance().liveWindows()) {
        DestroyWindow(window);
    }
    MessageQueue::instance().reset();
    InputTranslator::instance().reset();
    CursorState::instance().reset();
    WindowRegistry::instance().shutdown();
}
