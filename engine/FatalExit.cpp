#include "engine/FatalExit.h"

#include <cstdio>
#include <cstdlib>

namespace {

void (*g_pfnOrderlyShutdown)() = nullptr;
bool g_bShuttingDown = false;

} // namespace

void setOrderlyShutdown(void (*shutdown)()) {
    g_pfnOrderlyShutdown = shutdown;
}

void exitAfterOrderlyShutdown(int exitCode) {
    if (g_pfnOrderlyShutdown && !g_bShuttingDown) {
        g_bShuttingDown = true;
        g_pfnOrderlyShutdown();
    }
    std::fflush(nullptr);
    std::_Exit(exitCode);
}
