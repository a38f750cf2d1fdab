#pragma once
// Moves a manual clock forward quickly while a blocking call waits on it: stepMs of the clock for
// every millisecond of real time, until destroyed.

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
