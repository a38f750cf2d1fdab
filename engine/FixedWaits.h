#pragma once
// The waits the client makes by design rather than for work: the window shown minimised for 200 ms
// before it is maximised at the end of the start-up, and the 100 ms after a device reset (which the
// frame fills with readying the first frame's programs). Each is added up as it really took on this
// machine, so that a measurement of the start can tell the client's own time from them. Main thread
// only.

struct FixedWaits {
    double windowShowMs = 0.0;
    double deviceResetMs = 0.0;

    double totalMs() const { return windowShowMs + deviceResetMs; }
};

#include <chrono>

// The waits made since the process started.
const FixedWaits& fixedWaits();
void addWindowShowWait(double milliseconds);
void addDeviceResetWait(double milliseconds);
// The real time from begin to now, for the two above.
double waitMillisecondsSince(std::chrono::steady_clock::time_point begin);
