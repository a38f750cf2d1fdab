/*
 * Adds up two kinds of wait in one unlocked object: callers time a wait with waitMillisecondsSince
 * and pass the result to the matching add function.
 */
#include "engine/FixedWaits.h"

namespace {

FixedWaits g_FixedWaits;

} // namespace

const FixedWaits& fixedWaits() {
    return g_FixedWaits;
}

void addWindowShowWait(double milliseconds) {
    g_FixedWaits.windowShowMs += milliseconds;
}

void addDeviceResetWait(double milliseconds) {
    g_FixedWaits.deviceResetMs += milliseconds;
}

double waitMillisecondsSince(std::chrono::steady_clock::time_point begin) {
    // The steady clock ignores system time changes, and the double keeps fractions of a
    // millisecond.
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
}
