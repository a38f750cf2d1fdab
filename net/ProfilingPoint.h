#pragma once
// The player logic's named profiling points: a point is begun and ended by name in the game model's
// registry (nothing while there is none). The step's points (beginProfilingPoint) read the clock for
// their mark; the points of the message handlers and the per-frame steps (ScopedPoint), begun many
// times a frame, take the step's last reading instead: the registry only sums the marks.

struct OptimizationPoint;
class OptimizationPoints;

void beginProfilingPoint(const char* name);
void endProfilingPoint(const char* name);

// Ends its point when it leaves its scope. The point is found by name once: the end goes straight to
// the point the begin opened, unless the registry changed in between (then it is ended by name, as
// endProfilingPoint does).
class ScopedPoint {
public:
    explicit ScopedPoint(const char* name);
    ~ScopedPoint();
    ScopedPoint(const ScopedPoint&) = delete;
    ScopedPoint& operator=(const ScopedPoint&) = delete;

private:
    const char* m_pName;
    OptimizationPoints* m_pRegistry;
    OptimizationPoint* m_pPoint = nullptr;
};
