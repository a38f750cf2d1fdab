#pragma once
// The autopilot's timing of the way into the world, for the benchmarks: with "timings" on, each click
// is stamped, the game data read from then on is recorded (archive entries inflated, files mapped), and
// the first frame that draws the world after a click is stamped with the frames presented since the
// click (itself included) and its own time; its line is followed by the reads made since the last
// click, one line each.

#include <chrono>

class AutopilotWorldTiming {
public:
    using Clock = std::chrono::steady_clock;

    explicit AutopilotWorldTiming(Clock::time_point start) : m_Start(start) {}
    AutopilotWorldTiming(const AutopilotWorldTiming&) = delete;
    AutopilotWorldTiming& operator=(const AutopilotWorldTiming&) = delete;
    ~AutopilotWorldTiming();

    // A click on the named window: its line, and the reads recorded from now on.
    void clicked(const char* window);
    // After a presented frame that took the given time: the first one to draw the world since a click
    // prints its line and the reads, once a run.
    void framePresented(double frameMs);

private:
    Clock::time_point m_Start;
    int m_iWorldFramesAtClick = -1;
    int m_iFramesSinceClick = 0;
    bool m_bDone = false;
};
