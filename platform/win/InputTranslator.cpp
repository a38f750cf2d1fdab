/*
 * Turns SDL input events into stamped window messages and keeps two pictures of the keys. An event
 * finds its target window, updates m_keyboard at once, moves the cursor through CursorState and
 * then posts to MessageQueue. m_synchronous changes later, when noteTaken() is given a message out
 * of that queue, so the two states differ while input waits. The state is changed before a message
 * is built, because the message's flags are read from it. A disabled window gets no messages, but
 * its input still updates the key state and the cursor position.
 */
#include "platform/win/InputTranslator.h"

#include "platform/sys/SysClock.h"
#include "platform/win/Cp1252.h"
#include "platform/win/CursorState.h"
#include "platform/win/KeyMap.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/Window.h"

namespace {

// An event whose SDL window id is unknown goes to the active window instead.
HWND targetOf(uint32_t sdlWindowId) {
    HWND window = WindowRegistry::instance().findBySdlId(sdlWindowId);
    return window ? window : WindowRegistry::instance().active();
}

// The live, enabled window that takes input, or null.
HWND__* inputWindow(HWND handle) {
    HWND__* window = WindowRegistry::instance().find(handle);
    return window && window->enabled ? window : nullptr;
}

// The client pixel under a screen position, as a mouse message gives it. Where the client area is shown
// scaled, a position on the bars beside the picture gives the picture's nearest edge.
LPARAM mousePosition(const HWND__& window, POINT screen) {
    const ClientArea area = clientAreaOf(window);
    // The window's origin is taken off first: with rect.left at 100, screen x 130 becomes 30 in
    // the window, and clientPixelAt then maps that to a client pixel.
    POINT client = clientPixelAt(area, {screen.x - window.rect.left, screen.y - window.rect.top});
    if (window.clientSize.cx > 0) {
        client = clampToClient(area, client);
    }
    return MAKELPARAM(client.x, client.y);
}

// Time and point are left zero here because MessageQueue::post() stamps both.
void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MessageQueue::instance().post({window, message, wParam, lParam, 0, {0, 0}});
}

struct ButtonMessages {
    int virtualKey;
    UINT down;
    UINT up;
    UINT doubleClick;
};

// Returns false for any other button and then leaves *messages unwritten, so the result must be
// checked before the fields are read.
bool buttonMessages(int sdlButton, ButtonMessages* messages) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        *messages = {VK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK};
        return true;
    case SDL_BUTTON_RIGHT:
        *messages = {VK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK};
        return true;
    case SDL_BUTTON_MIDDLE:
        *messages = {VK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK};
        return true;
    default:
        return false;
    }
}

} // namespace

InputTranslator& InputTranslator::instance() {
    static InputTranslator translator;
    return translator;
}

void InputTranslator::handleSdlEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        key(targetOf(event.key.windowID), event.key.keysym.scancode, event.key.keysym.sym,
            event.key.keysym.mod, event.type == SDL_KEYDOWN, event.key.repeat != 0);
        break;
    case SDL_TEXTINPUT:
        text(targetOf(event.text.windowID), event.text.text);
        break;
    case SDL_MOUSEMOTION:
        // In relative mode the deltas are added to the kept position; otherwise the event's own
        // window pixel sets it.
        if (CursorState::instance().relative()) {
            mouseMoveBy(targetOf(event.motion.windowID), event.motion.xrel, event.motion.yrel);
        } else {
            mouseMoveTo(targetOf(event.motion.windowID), event.motion.x, event.motion.y);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            // The window is looked up directly, since the fallback in targetOf() would give the
            // already active window instead of the one pressed.
            winActivateOnPress(WindowRegistry::instance().findBySdlId(event.button.windowID));
        }
        // Brings the cursor to the place of the click first, so that the button message, which
        // reads its position from CursorState, carries that place even if no motion event came
        // before.
        if (!CursorState::instance().relative()) {
            mouseMoveTo(targetOf(event.button.windowID), event.button.x, event.button.y);
        }
        mouseButton(targetOf(event.button.windowID), event.button.button, event.type == SDL_MOUSEBUTTONDOWN);
        break;
    default:
        break;
    }
}

bool InputTranslator::key(HWND handle, SDL_Scancode scancode, SDL_Keycode keycode, uint16_t modifiers,
                          bool down, bool repeat) {
    // The lock state is taken before the checks below, so even a key that maps to nothing
    // refreshes it.
    m_lockModifiers = modifiers & (KMOD_CAPS | KMOD_NUM);
    m_keyboard.setToggle(VK_CAPITAL, (modifiers & KMOD_CAPS) != 0);
    m_keyboard.setToggle(VK_NUMLOCK, (modifiers & KMOD_NUM) != 0);
    m_keyboard.setToggle(VK_SCROLL, (modifiers & KMOD_SCROLL) != 0);
    WinKey winKey;
    if (!WindowRegistry::instance().find(handle) ||
        !mapSdlKey(scancode, keycode, (modifiers & KMOD_NUM) != 0, &winKey)) {
        return false;
    }
    // Must be read before press() changes the state. SDL's repeat flag also counts, which covers a
    // key that was held before the state was reset.
    bool wasDown = m_keyboard.isDown(winKey.virtualKey) || (down && repeat);
    // Read before the change so that releasing Alt still counts as Alt held and gives WM_SYSKEYUP;
    // for a press it is read again afterwards, so that pressing Alt itself gives WM_SYSKEYDOWN.
    bool altHeld = m_keyboard.isDown(VK_MENU);
    if (down) {
        m_keyboard.press(winKey.virtualKey);
        altHeld = m_keyboard.isDown(VK_MENU);
    } else {
        m_keyboard.release(winKey.virtualKey);
    }
    // Checked only after the state update, so a key let go over a disabled window does not stay
    // down in m_keyboard.
    if (!inputWindow(handle)) {
        return true;
    }
    // Keys pressed with Alt (and without Ctrl, which makes Alt the AltGr of a layout) and F10 are
    // system keys, which never reach the game's key handling.
    bool system = (altHeld && !m_keyboard.isDown(VK_CONTROL)) || winKey.messageKey == VK_F10;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1 in the low word and the scan code in bits 16 to 23: the A key, 0x1E, gives
    // 0x001E0001.
    LPARAM lParam = 1 | (static_cast<LPARAM>(winKey.scanCode & 0xFF) << 16);
    if (winKey.extended) {
        lParam |= KF_EXTENDED_BIT;
    }
    // F10 pressed alone is a system key too, but without the Alt bit.
    if (system && altHeld) {
        lParam |= KF_ALTDOWN_BIT;
    }
    // This bit tells that the key was down before the message, which holds for each release.
    if (!down || wasDown) {
        lParam |= KF_REPEAT_BIT;
    }
    if (!down) {
        lParam |= KF_UP_BIT;
    }
    // Kept for text(), whose SDL event brings characters but no key data.
    if (down) {
        m_lastKeyLParam = lParam;
    }
    post(handle, message, static_cast<WPARAM>(winKey.messageKey), lParam);
    return true;
}

bool InputTranslator::text(HWND handle, const char* utf8) {
    if (!inputWindow(handle) || !utf8) {
        return false;
    }
    // Left Alt makes typed characters system characters; right Alt is the layouts' AltGr.
    bool system = m_keyboard.isDown(VK_LMENU) && !m_keyboard.isDown(VK_CONTROL);
    // One message for each converted character. The cast to unsigned char keeps codes from 0x80 up
    // positive; a signed char 0xE9 would otherwise widen to a huge WPARAM.
    for (char c : cp1252FromUtf8(utf8)) {
        post(handle, system ? WM_SYSCHAR : WM_CHAR, static_cast<unsigned char>(c), m_lastKeyLParam);
    }
    return true;
}

// Reads the state as input arrives, so mouseButton() must record its change first: a left press
// then includes MK_LBUTTON and a left release does not.
WPARAM InputTranslator::mouseKeys() const {
    WPARAM keys = 0;
    keys |= m_keyboard.isDown(VK_LBUTTON) ? MK_LBUTTON : 0;
    keys |= m_keyboard.isDown(VK_RBUTTON) ? MK_RBUTTON : 0;
    keys |= m_keyboard.isDown(VK_MBUTTON) ? MK_MBUTTON : 0;
    keys |= m_keyboard.isDown(VK_SHIFT) ? MK_SHIFT : 0;
    keys |= m_keyboard.isDown(VK_CONTROL) ? MK_CONTROL : 0;
    return keys;
}

void InputTranslator::postMouseMove(HWND handle) {
    HWND__* window = inputWindow(handle);
    if (!window) {
        return;
    }
    post(handle, WM_MOUSEMOVE, mouseKeys(), mousePosition(*window, CursorState::instance().position()));
}

bool InputTranslator::mouseMoveTo(HWND handle, int windowX, int windowY) {
    HWND__* window = WindowRegistry::instance().find(handle);
    if (!window) {
        return false;
    }
    // No message is posted when the position stays the same, for example while the cursor is held
    // at the edge of the clip rectangle.
    if (CursorState::instance().moveTo({window->rect.left + windowX, window->rect.top + windowY})) {
        postMouseMove(handle);
    }
    return true;
}

bool InputTranslator::mouseMoveBy(HWND handle, int dx, int dy) {
    if (!WindowRegistry::instance().find(handle)) {
        return false;
    }
    POINT at = CursorState::instance().position();
    if (CursorState::instance().moveTo({at.x + dx, at.y + dy})) {
        postMouseMove(handle);
    }
    return true;
}

// Returns true when the button was handled, even if a disabled window kept the message from being
// posted.
bool InputTranslator::mouseButton(HWND handle, int sdlButton, bool down) {
    ButtonMessages messages;
    HWND__* window = WindowRegistry::instance().find(handle);
    if (!window || !buttonMessages(sdlButton, &messages)) {
        return false;
    }
    if (down) {
        m_keyboard.press(messages.virtualKey);
    } else {
        m_keyboard.release(messages.virtualKey);
    }
    if (!window->enabled) {
        return true;
    }
    POINT at = CursorState::instance().position();
    UINT message = down ? messages.down : messages.up;
    // The order of the tests matters: press() changes the rule's memory, so it runs only for
    // presses, and only in windows whose class asks for double clicks. A double click replaces the
    // second down message and is not sent in addition to it.
    if (down && (window->classStyle & CS_DBLCLKS) && m_doubleClick.press(sdlButton, at, timeGetTime())) {
        message = messages.doubleClick;
    }
    post(handle, message, mouseKeys(), mousePosition(*window, at));
    return true;
}

// Key messages carry the generic code, so the side is worked out again from lParam: scan code 0x36
// is the right Shift, and the extended bit marks the right Ctrl and Alt. For mouse messages wParam
// holds flags instead, and the key worked out here goes unused.
void InputTranslator::noteTaken(const MSG& message) {
    auto scanCode = (message.lParam >> 16) & 0xFF;
    bool extended = (message.lParam & KF_EXTENDED_BIT) != 0;
    int key = static_cast<int>(message.wParam);
    switch (key) {
    case VK_SHIFT:
        key = scanCode == 0x36 ? VK_RSHIFT : VK_LSHIFT;
        break;
    case VK_CONTROL:
        key = extended ? VK_RCONTROL : VK_LCONTROL;
        break;
    case VK_MENU:
        key = extended ? VK_RMENU : VK_LMENU;
        break;
    default:
        break;
    }
    switch (message.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        m_synchronous.press(key);
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        m_synchronous.release(key);
        break;
    // A double-click message stands in for a press, so it must set the button down as well.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
        message.message == WM_LBUTTONUP ? m_synchronous.release(VK_LBUTTON) : m_synchronous.press(VK_LBUTTON);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
        message.message == WM_RBUTTONUP ? m_synchronous.release(VK_RBUTTON) : m_synchronous.press(VK_RBUTTON);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
        message.message == WM_MBUTTONUP ? m_synchronous.release(VK_MBUTTON) : m_synchronous.press(VK_MBUTTON);
        break;
    default:
        break;
    }
}

void InputTranslator::reset() {
    m_synchronous.reset();
    m_keyboard.reset();
    m_doubleClick.reset();
    m_lastKeyLParam = 0;
    m_lockModifiers = 0;
}
