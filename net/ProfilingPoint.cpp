#include "net/ProfilingPoint.h"

#include "logic/OptimizationPoints.h"
#include "platform/sys/SysClock.h"

#include <cstdint>

void beginProfilingPoint(const char* name) {
    if (g_pOptimizationPoints != nullptr) {
        g_pOptimizationPoints->Begin(name, static_cast<int32_t>(timeGetTime()));
    }
}

void endProfilingPoint(const char* name) {
    if (g_pOptimizationPoints != nullptr) {
        g_pOptimizationPoints->End(name);
    }
}
