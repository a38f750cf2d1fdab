#pragma once
// Named profiling points that the game model opens and closes around its costly sections. Every begin
// must be matched by an end within the frame; the frame's end logs the unbalanced points.

#include "engine/SortedMap.h"

#include <cstdint>

struct OptimizationPoint {
    static constexpr int kNameSize = 64;

    // Names longer than 63 characters are cut.
    explicit OptimizationPoint(const char* name);

    // total += start mark; returns the new end count.
    int Stop();

    int32_t iStart = 0;
    int32_t iStart2 = 0;
    int32_t iTotal = 0;
    char szName[kNameSize] = {};
    int32_t iBeginCount = 0;
    int32_t iEndCount = 0;
    uint32_t uWord = 0;
};

// The registry: points by name, greater names first along the thread, with the sentinel point "All"
// that every unknown name finds. It owns every point added to it.
class OptimizationPoints {
public:
    using Map = SortedMap<OptimizationPoint, TextKey<OptimizationPoint, &OptimizationPoint::szName, true>>;

    OptimizationPoints();
    ~OptimizationPoints();
    OptimizationPoints(const OptimizationPoints&) = delete;
    OptimizationPoints& operator=(const OptimizationPoints&) = delete;

    // The point of that name; "All" for a null, empty or unregistered name.
    OptimizationPoint* Find(const char* name);
    // Takes the point; a point with an empty name is not inserted and is deleted.
    void Add(OptimizationPoint* point);
    // Opens the named point (made on first use) with the caller's mark and returns it; a null or empty
    // name does nothing and returns null.
    OptimizationPoint* Begin(const char* name, int32_t mark);
    // Closes the named point; "All" also ends the frame. An unknown name logs
    // "Bad Optimalization Point %s\n".
    void End(const char* name);
    // Closes a point that Begin returned, as End with its name does, without looking the name up.
    void End(OptimizationPoint& point);
    // Checks and resets every point, then "All"; returns the begin count of "All", or 0 when its
    // counts differed.
    int EndFrame();

    const Map& Points() const { return m_Points; }

private:
    Map m_Points;
};

extern OptimizationPoints* g_pOptimizationPoints;
