/*
 * Turns the counter distance between two Ticks into a frame rate and a factor that is 1 for a
 * frame of 1/30 second.
 */
#include "engine/FrameTimer.h"

#include "platform/sys/SysClock.h"

CFrameTimer g_FrameTimer;

double readPerformanceCounter() {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart);
}

static double readPerformanceFrequency() {
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart);
}

// Read once, as the counter's frequency is fixed while the system runs.
CFrameTimer::CFrameTimer() : m_dFrequency(readPerformanceFrequency()) {}

void CFrameTimer::Start() {
    m_dLastCounter = readPerformanceCounter();
}

void CFrameTimer::Tick() {
    const double now = readPerformanceCounter();
    // Two ticks within one count would divide by zero: the frame then lasted no time at all.
    if (now > m_dLastCounter) {
        m_dFramesPerSecond = m_dFrequency / (now - m_dLastCounter);
        // 60 frames a second give 30 / 60 = 0.5, and 15 give 2.
        m_dFrameFactor = m_iTargetRate / m_dFramesPerSecond;
    } else {
        // The frame rate keeps its previous value.
        m_dFrameFactor = 0.0;
    }
    m_dLastCounter = now;
}

double CFrameTimer::GetSeconds() const {
    return readPerformanceCounter() / m_dFrequency;
}
