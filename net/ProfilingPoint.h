#pragma once
// The player logic's named profiling points: a point is begun and ended by name in the game model's
// registry (nothing while there is none). ScopedPoint ends its point when it leaves its scope.

void beginProfilingPoint(const char* name);
void endProfilingPoint(const char* name);

class ScopedPoint {
public:
    explicit ScopedPoint(const char* name) : m_pName(name) { beginProfilingPoint(name); }
    ~ScopedPoint() { endProfilingPoint(m_pName); }
    ScopedPoint(const ScopedPoint&) = delete;
    ScopedPoint& operator=(const ScopedPoint&) = delete;

private:
    const char* m_pName;
};
