/*
 * Translates an SDL key into the virtual key, message key, scan code and extended flag that a
 * Windows key message needs. mapSdlKey() tries the digit row, then letters by layout, then letters
 * by position, then the keypad, and last the table of fixed keys; the first match wins. Scan codes
 * come from the physical position even where the virtual key follows the layout. The tables are
 * constant and no state is kept, so the caller passes in Num Lock.
 */
#include "platform/win/KeyMap.h"

#include "platform/win/VirtualKeys.h"

namespace {

// One fixed key. The scan code alone does not identify a key: Enter and keypad Enter share
// VK_RETURN and 0x1C and differ only in the extended flag.
struct KeyEntry {
    SDL_Scancode scancode;
    int virtualKey;
    int scanCode;
    bool extended;
};

// Positions whose code does not depend on the layout. Letters and digits are handled apart.
constexpr KeyEntry kKeys[] = {
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false},
    {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false},
    {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false},
    {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false},
    {SDL_SCANCODE_LCTRL, VK_LCONTROL, 0x1D, false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false},
    {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false},
    {SDL_SCANCODE_LSHIFT, VK_LSHIFT, 0x2A, false},
    {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false},
    {SDL_SCANCODE_RSHIFT, VK_RSHIFT, 0x36, false},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_LALT, VK_LMENU, 0x38, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false},
    {SDL_SCANCODE_F1, VK_F1, 0x3B, false},
    {SDL_SCANCODE_F2, VK_F2, 0x3C, false},
    {SDL_SCANCODE_F3, VK_F3, 0x3D, false},
    {SDL_SCANCODE_F4, VK_F4, 0x3E, false},
    {SDL_SCANCODE_F5, VK_F5, 0x3F, false},
    {SDL_SCANCODE_F6, VK_F6, 0x40, false},
    {SDL_SCANCODE_F7, VK_F7, 0x41, false},
    {SDL_SCANCODE_F8, VK_F8, 0x42, false},
    {SDL_SCANCODE_F9, VK_F9, 0x43, false},
    {SDL_SCANCODE_F10, VK_F10, 0x44, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false},
    {SDL_SCANCODE_NONUSBACKSLASH, VK_OEM_102, 0x56, false},
    {SDL_SCANCODE_F11, VK_F11, 0x57, false},
    {SDL_SCANCODE_F12, VK_F12, 0x58, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true},
    {SDL_SCANCODE_RCTRL, VK_RCONTROL, 0x1D, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true},
    {SDL_SCANCODE_RALT, VK_RMENU, 0x38, true},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false},
    {SDL_SCANCODE_HOME, VK_HOME, 0x47, true},
    {SDL_SCANCODE_UP, VK_UP, 0x48, true},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true},
    {SDL_SCANCODE_END, VK_END, 0x4F, true},
    {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true},
    {SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true},
    {SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true},
};

// The keypad digits and point: the code with Num Lock on, the one with it off, the scan code.
struct KeypadEntry {
    SDL_Scancode scancode;
    int numLockOn;
    int numLockOff;
    int scanCode;
};

// These scan codes are shared with the arrow block in kKeys: keypad 7 with Num Lock off and the
// Home key both give VK_HOME and 0x47, and only the extended flag, false here, tells them apart.
constexpr KeypadEntry kKeypad[] = {
    {SDL_SCANCODE_KP_7, VK_NUMPAD7, VK_HOME, 0x47},        {SDL_SCANCODE_KP_8, VK_NUMPAD8, VK_UP, 0x48},
    {SDL_SCANCODE_KP_9, VK_NUMPAD9, VK_PRIOR, 0x49},       {SDL_SCANCODE_KP_4, VK_NUMPAD4, VK_LEFT, 0x4B},
    {SDL_SCANCODE_KP_5, VK_NUMPAD5, VK_CLEAR, 0x4C},       {SDL_SCANCODE_KP_6, VK_NUMPAD6, VK_RIGHT, 0x4D},
    {SDL_SCANCODE_KP_1, VK_NUMPAD1, VK_END, 0x4F},         {SDL_SCANCODE_KP_2, VK_NUMPAD2, VK_DOWN, 0x50},
    {SDL_SCANCODE_KP_3, VK_NUMPAD3, VK_NEXT, 0x51},        {SDL_SCANCODE_KP_0, VK_NUMPAD0, VK_INSERT, 0x52},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE, 0x53},
};

// Set-1 scan codes of the letter keys A to Z, by position.
constexpr int kLetterScanCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                      0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                      0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Folds the left and right codes of Shift, Ctrl and Alt into the one that key messages carry;
// other codes pass through unchanged.
int genericKey(int virtualKey) {
    switch (virtualKey) {
    case VK_LSHIFT:
    case VK_RSHIFT:
        return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL:
        return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU:
        return VK_MENU;
    default:
        return virtualKey;
    }
}

// SDL numbers the letter positions A to Z without gaps, which also makes the index into
// kLetterScanCodes valid.
bool isLetterPosition(SDL_Scancode scancode) {
    return scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z;
}

// SDL orders the digit row 1 to 9 and then 0, so the range ends at SDL_SCANCODE_0.
bool isDigitPosition(SDL_Scancode scancode) {
    return scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0;
}

// The scan code of the position itself, for letters and digits.
int positionScanCode(SDL_Scancode scancode) {
    if (isLetterPosition(scancode)) {
        return kLetterScanCodes[scancode - SDL_SCANCODE_A];
    }
    if (isDigitPosition(scancode)) {
        // The row's scan codes run on in the same order: 1 gives 0x02, 9 gives 0x0A and 0 gives
        // 0x0B.
        return 0x02 + (scancode - SDL_SCANCODE_1);
    }
    // Zero means no letter or digit position; anyScanCode() relies on it to go on to the table.
    return 0;
}

// The scan code of any mapped position (letters and digits by position, the rest from the table).
int anyScanCode(SDL_Scancode scancode) {
    int scan = positionScanCode(scancode);
    for (const KeyEntry& entry : kKeys) {
        // The test for zero keeps a code already found by position and lets the first matching
        // entry win.
        if (scan == 0 && entry.scancode == scancode) {
            scan = entry.scanCode;
        }
    }
    return scan;
}

// Fills in the whole result and returns true, so that mapSdlKey() can return the call directly.
bool setKey(WinKey* key, int virtualKey, int scanCode, bool extended) {
    key->virtualKey = virtualKey;
    key->messageKey = genericKey(virtualKey);
    key->scanCode = scanCode;
    key->extended = extended;
    return true;
}

} // namespace

bool mapSdlKey(SDL_Scancode scancode, SDL_Keycode keycode, bool numLock, WinKey* key) {
    // Digits come before the key code is looked at, because some layouts give other characters on
    // this row without Shift, as the French one does.
    if (isDigitPosition(scancode)) {
        // SDL_SCANCODE_1 .. SDL_SCANCODE_9 then SDL_SCANCODE_0.
        int digit = (scancode == SDL_SCANCODE_0) ? 0 : 1 + (scancode - SDL_SCANCODE_1);
        return setKey(key, '0' + digit, positionScanCode(scancode), false);
    }
    // The letter comes from the layout and the scan code from the position. On a French keyboard
    // the key at SDL_SCANCODE_Q types a, giving 'A' with 0x10. A letter may also lie outside the
    // letter positions: the French M sits at SDL_SCANCODE_SEMICOLON, so anyScanCode() finds 0x27
    // in the table.
    if (keycode >= SDLK_a && keycode <= SDLK_z) {
        return setKey(key, 'A' + (keycode - SDLK_a), anyScanCode(scancode), false);
    }
    // Reached when the layout gives no Latin letter, as with a Cyrillic one: the key at
    // SDL_SCANCODE_F then gives 'F'.
    if (isLetterPosition(scancode)) {
        return setKey(key, 'A' + (scancode - SDL_SCANCODE_A), positionScanCode(scancode), false);
    }
    for (const KeypadEntry& entry : kKeypad) {
        if (entry.scancode == scancode) {
            // Num Lock changes only the virtual key; the scan code is the same either way.
            return setKey(key, numLock ? entry.numLockOn : entry.numLockOff, entry.scanCode, false);
        }
    }
    for (const KeyEntry& entry : kKeys) {
        if (entry.scancode == scancode) {
            return setKey(key, entry.virtualKey, entry.scanCode, entry.extended);
        }
    }
    // Nothing matched, and *key has not been written.
    return false;
}
