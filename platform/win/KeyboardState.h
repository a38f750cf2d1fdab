#pragma once
// The asynchronous key state behind GetAsyncKeyState and GetKeyState.

#include <cstdint>

class KeyboardState {
public:
    // A press of a specific key (VK_LSHIFT ...); the generic code (VK_SHIFT) follows.
    void press(int virtualKey);
    void release(int virtualKey);
    // Caps Lock, Num Lock and Scroll Lock lights as the keyboard reports them.
    void setToggle(int virtualKey, bool on);
    bool isDown(int virtualKey) const;
    bool isToggled(int virtualKey) const;
    // GetAsyncKeyState: bit 15 down now, bit 0 pressed since the last read, which this read clears.
    int16_t readAsync(int virtualKey);
    // GetKeyState: bit 15 down, bit 0 toggled.
    int16_t read(int virtualKey) const;
    void reset();

private:
    static bool valid(int virtualKey) { return virtualKey > 0 && virtualKey < 256; }
    void updateGeneric(int virtualKey);

    bool m_down[256] = {};
    bool m_pressedSinceRead[256] = {};
    bool m_toggled[256] = {};
};
