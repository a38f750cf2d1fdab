/*
 * Serves the Windows-style time calls from one microsecond count, taken from the steady clock or
 * from an installed ManualClock. g_manualClock points to the top of a chain linked through
 * m_replaced, where null stands for the real clock. Constructing a ManualClock puts it on top;
 * destroying it unlinks it.
 */
#include "platform/sys/SysClock.h"

#include <chrono>
#include <thread>

namespace {

const std::chrono::steady_clock::time_point g_processStart = std::chrono::steady_clock::now();
std::atomic<ManualClock*> g_manualClock{nullptr};

uint64_t realMicroseconds() {
    auto elapsed = std::chrono::steady_clock::now() - g_processStart;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
}

} // namespace

uint64_t sysClockMicroseconds() {
    ManualClock* manual = g_manualClock.load();
    return manual ? manual->microseconds() : realMicroseconds();
}

bool sysClockIsManual() {
    return g_manualClock.load() != nullptr;
}

DWORD timeGetTime() {
    // Whole milliseconds, cut to a DWORD: 1234567 microseconds give 1234, and the value wraps to 0
    // after about 49.7 days.
    return static_cast<DWORD>(sysClockMicroseconds() / 1000);
}

DWORD GetTickCount() {
    return static_cast<DWORD>(sysClockMicroseconds() / 1000);
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* counter) {
    if (!counter) {
        return FALSE;
    }
    counter->QuadPart = static_cast<LONGLONG>(sysClockMicroseconds());
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) {
        return FALSE;
    }
    // One count is one microsecond, matching what QueryPerformanceCounter stores.
    frequency->QuadPart = 1000000;
    return TRUE;
}

void Sleep(DWORD milliseconds) {
    ManualClock* manual = g_manualClock.load();
    if (manual) {
        manual->advance(milliseconds);
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

ManualClock::ManualClock() : ManualClock(sysClockMicroseconds()) {}

// m_now is declared before m_replaced and so is set before the exchange makes this clock visible
// to other threads.
ManualClock::ManualClock(uint64_t startMicroseconds)
    : m_now(startMicroseconds), m_replaced(g_manualClock.exchange(this)) {}

// A clock that ends before one installed over it leaves the chain too: the later clock then gives
// back the one this clock replaced.
ManualClock::~ManualClock() {
    ManualClock* expected = this;
    // On failure the exchange writes the current top into expected, where the walk below starts.
    if (g_manualClock.compare_exchange_strong(expected, m_replaced)) {
        return;
    }
    for (ManualClock* later = expected; later != nullptr; later = later->m_replaced) {
        if (later->m_replaced == this) {
            later->m_replaced = m_replaced;
            return;
        }
    }
}

void ManualClock::advance(uint64_t milliseconds) {
    m_now.fetch_add(milliseconds * 1000);
}

void ManualClock::advanceMicroseconds(uint64_t microseconds) {
    m_now.fetch_add(microseconds);
}
