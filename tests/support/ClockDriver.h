#pragma once
// Moving a manual clock while a blocking call waits on it.
// ClockDriver: stepMs of the clock for every millisecond of real time, until destroyed.
// callPastTimeOut: one jump by exactly the call's time-out, once the call is known to wait.

#include "platform/sys/SysClock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

class ClockDriver {
public:
    explicit ClockDriver(ManualClock& clock, uint64_t stepMs = 250) {
        m_thread = std::thread([this, &clock, stepMs] {
            while (!m_stop) {
                clock.advance(stepMs);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~ClockDriver() {
        m_stop = true;
        m_thread.join();
    }
    ClockDriver(const ClockDriver&) = delete;
    ClockDriver& operator=(const ClockDriver&) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Runs call, which blocks until a time-out of timeOutMs on the process clock passes, and moves the
// clock once waiting() tells that the call waits with its time-out counted from the clock's reading
// now: one jump by timeOutMs, which must end the call, however slowly the threads are scheduled.
// Only when the call has not returned ten seconds (real) later does the clock jump far beyond, so
// that a time-out that is too long fails the test instead of hanging it. Answers the milliseconds of
// the clock that passed while the call ran.
template <typename Waiting, typename Call>
uint64_t callPastTimeOut(ManualClock& clock, uint64_t timeOutMs, Waiting waiting, Call call) {
    constexpr auto kRealLimit = std::chrono::seconds(10);
    constexpr uint64_t kFarBeyondMs = 600000;
    auto waitFor = [&](auto condition) {
        const auto until = std::chrono::steady_clock::now() + kRealLimit;
        while (!condition() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return condition();
    };
    const uint64_t before = clock.microseconds();
    std::atomic<bool> returned{false};
    std::thread mover([&] {
        waitFor(waiting);
        clock.advance(timeOutMs);
        if (!waitFor([&] { return returned.load(); })) {
            clock.advance(kFarBeyondMs);
        }
    });
    call();
    returned = true;
    mover.join();
    return (clock.microseconds() - before) / 1000;
}
