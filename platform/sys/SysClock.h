#pragma once
// One process-wide clock behind timeGetTime, GetTickCount, the performance counter and Sleep.
// Tests replace it with a ManualClock so that time-outs, fades and cooldowns run without waiting.

#include "platform/sys/WinTypes.h"

#include <atomic>
#include <cstdint>

DWORD timeGetTime();
DWORD GetTickCount();
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
// Sleeps for real on the real clock; on a manual clock it advances that clock instead.
void Sleep(DWORD milliseconds);

// Microseconds since the process started, from whichever clock is installed.
uint64_t sysClockMicroseconds();
// True while a ManualClock is installed.
bool sysClockIsManual();

// A clock that moves only when told. Installing one replaces the process clock (or the manual clock
// installed before it) until it is destroyed, when the replaced clock is back.
class ManualClock {
public:
    // Starts at the replaced clock's current reading, so that time never runs backwards.
    ManualClock();
    // Starts at the given reading, so that what a test reads does not depend on the process's age.
    explicit ManualClock(uint64_t startMicroseconds);
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    void advance(uint64_t milliseconds);
    void advanceMicroseconds(uint64_t microseconds);
    uint64_t microseconds() const { return m_now.load(); }

private:
    std::atomic<uint64_t> m_now;
    ManualClock* m_replaced;
};
