#include "engine/FatalExit.h"

#include "engine/Log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// How long a thread that called exit() waits for the main thread to end the process; a main thread
// that is not back in its message loop by then (a log-in waiting for the server) is not waited for.
constexpr auto kMainThreadGrace = std::chrono::seconds(10);

void (*g_pfnOrderlyShutdown)() = nullptr;
bool g_bShuttingDown = false;

std::atomic<bool> g_bExitGuardArmed{false};
std::atomic<std::thread::id> g_MainThread{};
std::atomic<bool> g_bExitRequested{false};
std::atomic<int> g_iRequestedExitCode{0};

// Runs among exit's handlers: before the static destructors while the guard is armed.
void onProcessExit(int exitCode, void*) {
    if (!g_bExitGuardArmed.load()) {
        return;
    }
    if (std::this_thread::get_id() == g_MainThread.load()) {
        logDebug("exit(%d) while the game runs: shutting down first\n", exitCode);
        exitAfterOrderlyShutdown(exitCode);
    }
    // What the shut-down releases belongs to the main thread: it runs the shut-down at its next turn
    // and ends the process meanwhile.
    g_iRequestedExitCode.store(exitCode);
    g_bExitRequested.store(true);
    std::this_thread::sleep_for(kMainThreadGrace);
    logDebug("exit(%d) on another thread: the main thread did not shut down\n", exitCode);
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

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

void armExitGuard() {
    g_MainThread.store(std::this_thread::get_id());
    g_bExitGuardArmed.store(true);
    if (on_exit(onProcessExit, nullptr) != 0) {
        logDebug("The exit guard could not be registered\n");
    }
}

void disarmExitGuard() {
    g_bExitGuardArmed.store(false);
}

void serviceExitRequest() {
    if (g_bExitRequested.load()) {
        logDebug("exit(%d) on another thread: shutting down first\n", g_iRequestedExitCode.load());
        exitAfterOrderlyShutdown(g_iRequestedExitCode.load());
    }
}
