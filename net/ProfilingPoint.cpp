/*
 * Opens and closes named points in the global registry, where the scoped points reuse the clock
 * reading that the latest step point left in g_iStepMark.
 */
#include "net/ProfilingPoint.h"

#include "logic/OptimizationPoints.h"
#include "platform/sys/SysClock.h"

#include <cstdint>

namespace {

// The clock reading of the step's last point (0 before the first).
int32_t g_iStepMark = 0;

} // namespace

void beginProfilingPoint(const char* name) {
    if (g_pOptimizationPoints != nullptr) {
        g_iStepMark = static_cast<int32_t>(timeGetTime());
        g_pOptimizationPoints->Begin(name, g_iStepMark);
    }
}

void endProfilingPoint(const char* name) {
    if (g_pOptimizationPoints != nullptr) {
        g_pOptimizationPoints->End(name);
    }
}

ScopedPoint::ScopedPoint(const char* name) : m_pName(name), m_pRegistry(g_pOptimizationPoints) {
    if (m_pRegistry != nullptr) {
        m_pPoint = m_pRegistry->Begin(name, g_iStepMark);
    }
}

ScopedPoint::~ScopedPoint() {
    // The cached point is used only while the global registry is still the one that opened it;
    // otherwise the point is ended by name.
    if (m_pPoint != nullptr && g_pOptimizationPoints == m_pRegistry) {
        m_pRegistry->End(*m_pPoint);
    } else {
        endProfilingPoint(m_pName);
    }
}
