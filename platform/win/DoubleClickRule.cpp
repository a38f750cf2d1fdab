/*
 * Compares each press with the one before it, kept as button, place and time, to tell double
 * clicks from single ones.
 */
#include "platform/win/DoubleClickRule.h"

#include <cstdlib>

bool DoubleClickRule::press(int button, POINT screen, DWORD time) {
    bool isDouble = m_armed && button == m_button && time - m_time <= kTimeMilliseconds &&
                    std::labs(static_cast<long>(screen.x) - m_position.x) <= kDistance &&
                    std::labs(static_cast<long>(screen.y) - m_position.y) <= kDistance;
    if (isDouble) {
        // Disarmed after a pair, so a third quick press counts as a first one again.
        m_armed = false;
        return true;
    }
    m_armed = true;
    m_button = button;
    m_position = screen;
    m_time = time;
    return false;
}
