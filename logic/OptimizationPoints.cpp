#include "logic/OptimizationPoints.h"

#include "engine/Log.h"

#include <cstring>

OptimizationPoints* g_pOptimizationPoints = nullptr;

namespace {

bool namesEqual(const char* a, const char* b) {
    return compareKeyText(a, b) == 0;
}

// The name as a point stores it: at most 63 characters, so a longer name keeps finding its point. A
// name that fits is used where it is; a null name is the empty one.
class PointName {
public:
    explicit PointName(const char* name) {
        constexpr size_t kLongest = OptimizationPoint::kNameSize - 1;
        if (name == nullptr) {
            m_pText = "";
        } else if (strnlen(name, kLongest + 1) <= kLongest) {
            m_pText = name;
        } else {
            std::memcpy(m_szCut, name, kLongest);
            m_szCut[kLongest] = 0;
            m_pText = m_szCut;
        }
    }
    PointName(const PointName&) = delete;
    PointName& operator=(const PointName&) = delete;
    const char* Text() const { return m_pText; }

private:
    const char* m_pText;
    char m_szCut[OptimizationPoint::kNameSize];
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
    return m_Points.Find(PointName(name).Text());
}

void OptimizationPoints::Add(OptimizationPoint* point) {
    if (point->szName[0] == 0) {
        delete point;
        return;
    }
    m_Points.Insert(point);
}

OptimizationPoint* OptimizationPoints::Begin(const char* name, int32_t mark) {
    const PointName key(name);
    if (key.Text()[0] == 0) {
        return nullptr;
    }
    OptimizationPoint* point = m_Points.Find(key.Text());
    if (!namesEqual(point->szName, key.Text())) {
        point = new OptimizationPoint(key.Text());
        Add(point);
    }
    point->iStart = mark;
    point->iStart2 = mark;
    ++point->iBeginCount;
    return point;
}

// "All" is the sentinel: Find yields it for its own name as for every unknown one.
void OptimizationPoints::End(const char* name) {
    const PointName key(name);
    OptimizationPoint* point = m_Points.Find(key.Text());
    if (namesEqual(point->szName, key.Text())) {
        End(*point);
    } else {
        logDebug("Bad Optimalization Point %s\n", name != nullptr ? name : "");
    }
}

void OptimizationPoints::End(OptimizationPoint& point) {
    point.Stop();
    if (&point == m_Points.Sentinel()) {
        EndFrame();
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
