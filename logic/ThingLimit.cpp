/*
 * Turns things away once a list is full and counts each refusal, so one later call reports them
 * all.
 */
#include "logic/ThingLimit.h"

#include "engine/Log.h"

bool ThingLimit::Takes(int held) {
    if (held < m_iMost) {
        return true;
    }
    ++m_iRefused;
    return false;
}

void ThingLimit::LogRefusals() const {
    if (m_iRefused > 0) {
        logDebug("%s: %d %s refused, the list holds at most %d\n", m_szWhat, m_iRefused, m_szCounted,
                 m_iMost);
    }
}
