/*
 * Keeps three flags for each virtual key: down, pressed since the last asynchronous read, and
 * toggled. press() and release() take the left or right code of a modifier, and updateGeneric()
 * then derives the generic code from both sides. Codes outside 1 to 255 are ignored and read as
 * up.
 */
#include "platform/win/KeyboardState.h"

#include "platform/win/VirtualKeys.h"

namespace {

struct Pair {
    int generic;
    int left;
    int right;
};

constexpr Pair kPairs[] = {
    {VK_SHIFT, VK_LSHIFT, VK_RSHIFT}, {VK_CONTROL, VK_LCONTROL, VK_RCONTROL}, {VK_MENU, VK_LMENU, VK_RMENU}};

bool isLockKey(int virtualKey) {
    return virtualKey == VK_CAPITAL || virtualKey == VK_NUMLOCK || virtualKey == VK_SCROLL;
}

} // namespace

void KeyboardState::press(int virtualKey) {
    if (!valid(virtualKey)) {
        return;
    }
    // Flips only on the way from up to down, so auto-repeat does not flip it again. Lock keys are
    // left to setToggle().
    if (!m_down[virtualKey] && !isLockKey(virtualKey)) {
        m_toggled[virtualKey] = !m_toggled[virtualKey];
    }
    m_down[virtualKey] = true;
    m_pressedSinceRead[virtualKey] = true;
    updateGeneric(virtualKey);
}

void KeyboardState::release(int virtualKey) {
    if (!valid(virtualKey)) {
        return;
    }
    m_down[virtualKey] = false;
    updateGeneric(virtualKey);
}

void KeyboardState::setToggle(int virtualKey, bool on) {
    if (valid(virtualKey)) {
        m_toggled[virtualKey] = on;
    }
}

void KeyboardState::updateGeneric(int virtualKey) {
    for (const Pair& pair : kPairs) {
        if (virtualKey != pair.left && virtualKey != pair.right) {
            continue;
        }
        bool wasDown = m_down[pair.generic];
        // The generic key stays down until both sides are up: with both Shifts held, releasing one
        // leaves VK_SHIFT down.
        m_down[pair.generic] = m_down[pair.left] || m_down[pair.right];
        if (m_down[virtualKey] && m_down[pair.generic]) {
            m_pressedSinceRead[pair.generic] = true;
        }
        // A second side pressed while the first is held does not flip the toggle again.
        if (!wasDown && m_down[pair.generic]) {
            m_toggled[pair.generic] = !m_toggled[pair.generic];
        }
    }
}

bool KeyboardState::isDown(int virtualKey) const {
    return valid(virtualKey) && m_down[virtualKey];
}

bool KeyboardState::isToggled(int virtualKey) const {
    return valid(virtualKey) && m_toggled[virtualKey];
}

int16_t KeyboardState::readAsync(int virtualKey) {
    if (!valid(virtualKey)) {
        return 0;
    }
    // Bit 15 is the sign bit of the result, so a key that is down reads as negative.
    int value = (m_down[virtualKey] ? 0x8000 : 0) | (m_pressedSinceRead[virtualKey] ? 1 : 0);
    m_pressedSinceRead[virtualKey] = false;
    return static_cast<int16_t>(value);
}

int16_t KeyboardState::read(int virtualKey) const {
    if (!valid(virtualKey)) {
        return 0;
    }
    int value = (m_down[virtualKey] ? 0x8000 : 0) | (m_toggled[virtualKey] ? 1 : 0);
    return static_cast<int16_t>(value);
}

void KeyboardState::reset() {
    *this = KeyboardState();
}
