/*
 * Keeps one table of screen callbacks, copied whole when set and read by reference.
 */
#include "net/NetScreens.h"

namespace {

NetScreenCalls g_calls;

} // namespace

void setNetScreenCalls(const NetScreenCalls& calls) {
    g_calls = calls;
}

const NetScreenCalls& netScreenCalls() {
    return g_calls;
}

void callScreen(void (*call)()) {
    if (call != nullptr) {
        call();
    }
}
