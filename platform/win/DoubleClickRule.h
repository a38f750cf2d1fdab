#pragma once
// The system's double-click rule: a second press of the same button within the double-click time
// and within 2 pixels of the first is a double click; the press after it starts afresh.

#include "platform/sys/WinTypes.h"

class DoubleClickRule {
public:
    static constexpr DWORD kTimeMilliseconds = 500;
    static constexpr LONG kDistance = 2;

    bool press(int button, POINT screen, DWORD time);
    void reset() { m_armed = false; }

private:
    bool m_armed = false;
    int m_button = 0;
    POINT m_position = {};
    DWORD m_time = 0;
};
