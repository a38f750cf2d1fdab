#pragma once
// Keyboard and mouse input into window messages: virtual keys with their lParam bits, Windows-1252
// characters, mouse moves and buttons in client pixels (mapped from the window's pixels where the client
// area is shown scaled) with the double-click rule, and the key state.

#include "platform/win/DoubleClickRule.h"
#include "platform/win/KeyboardState.h"
#include "platform/win/WinMessages.h"

#include <SDL2/SDL.h>

class InputTranslator {
public:
    static InputTranslator& instance();

    // Keyboard, text and mouse events of SDL; other events are not looked at.
    void handleSdlEvent(const SDL_Event& event);

    // False when the key has no Windows code or the window does not exist (no message, no state).
    bool key(HWND window, SDL_Scancode scancode, SDL_Keycode keycode, uint16_t modifiers, bool down,
             bool repeat);
    bool text(HWND window, const char* utf8);
    // To a pixel of the window (where SDL reports the pointer).
    bool mouseMoveTo(HWND window, int windowX, int windowY);
    bool mouseMoveBy(HWND window, int dx, int dy);
    bool mouseButton(HWND window, int sdlButton, bool down);
    // WM_MOUSEMOVE at the cursor's present position (after SetCursorPos moved it).
    void postMouseMove(HWND window);

    // A message taken from the queue: the synchronous key state (GetKeyState, TranslateMessage) follows
    // the key and button messages as the program takes them.
    void noteTaken(const MSG& message);

    // The state now, as the input arrived.
    KeyboardState& keyboard() { return m_keyboard; }
    // The state as of the last message taken.
    const KeyboardState& synchronousKeyboard() const { return m_synchronous; }
    // The lock lights as the last key event reported them (SDL's KMOD_CAPS and KMOD_NUM).
    uint16_t lockModifiers() const { return m_lockModifiers; }
    void reset();

private:
    WPARAM mouseKeys() const;

    KeyboardState m_keyboard;
    KeyboardState m_synchronous;
    DoubleClickRule m_doubleClick;
    LPARAM m_lastKeyLParam = 0;
    uint16_t m_lockModifiers = 0;
};
