#include "logic/OptimizationPoints.h"

#include "engine/Log.h"

#include <cstring>

OptimizationPoints* g_pOptimizationPoints = nullptr;

namespace {

bool namesEqual(const char* a, const char* b) {
    return compareKeyText(a, b) == 0;
}

// The name as a point stores it: at most 63 characters, so a longer name keeps finding its point.
struct PointName {
    explicit PointName(const char* name) {
        if (name != nullptr) {
            std::strncpy(text, name, OptimizationPoint::kNameSize - 1);
        }
    }
    char text[OptimizationPoint::kNameSize] = {};
};

// Zeroes the frame's figures of a point; false when its begins and ends did not balance.
bool checkAndReset(OptimizationPoint& point) {
    point.iTotal = 0;
    const bool balanced = point.iBeginCount == point.iEndCount;
    if (!balanced) {
        logDebug("Bad Optimalization Point");
    }
    point.iBeginCount = 0;
    point.iEndCount = 0;
    return balanced;
}

} // namespace

OptimizationPoint::OptimizationPoint(const char* name) {
    if (name != nullptr) {
        std::strncpy(szName, name, kNameSize - 1);
    }
}

int OptimizationPoint::Stop() {
    // Between two frame resets the sum may pass the int32 range: it wraps as the 32-bit sum does.
    iTotal = static_cast<int32_t>(static_cast<uint32_t>(iTotal) + static_cast<uint32_t>(iStart));
    return ++iEndCount;
}

OptimizationPoints::OptimizationPoints() {
    m_Points.SetSentinel(new OptimizationPoint("All"));
}

OptimizationPoints::~OptimizationPoints() {
    m_Points.ClearAndDelete();
}

OptimizationPoint* OptimizationPoints::Find(const char* name) {
    return m_Points.Find(PointName(name).text);
}

void OptimizationPoints::Add(OptimizationPoint* point) {
    if (point->szName[0] == 0) {
        delete point;
        return;
    }
    m_Points.Insert(point);
}

void OptimizationPoints::Begin(const char* name, int32_t mark) {
    const PointName key(name);
    if (key.text[0] == 0) {
        return;
    }
    OptimizationPoint* point = m_Points.Find(key.text);
    if (!namesEqual(point->szName, key.text)) {
        point = new OptimizationPoint(key.text);
        Add(point);
    }
    point->iStart = mark;
    point->iStart2 = mark;
    ++point->iBeginCount;
}

void OptimizationPoints::End(const char* name) {
    const PointName key(name);
    OptimizationPoint* all = m_Points.Sentinel();
    if (namesEqual(key.text, all->szName)) {
        all->Stop();
        EndFrame();
        return;
    }
    OptimizationPoint* point = m_Points.Find(key.text);
    if (point != all && namesEqual(point->szName, key.text)) {
        point->Stop();
    } else {
        logDebug("Bad Optimalization Point %s\n", name != nullptr ? name : "");
    }
}

int OptimizationPoints::EndFrame() {
    for (OptimizationPoint* point : m_Points) {
        checkAndReset(*point);
    }
    OptimizationPoint& all = *m_Points.Sentinel();
    const int begins = all.iBeginCount;
    return checkAndReset(all) ? begins : 0;
}
