#include "world/StackedFloors.h"

#include "emf_tools/EMFTools.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// A bit a possible corner address, over the span of the corners' addresses, while that span is at most
// this many times the corners' count; else the corners are sorted to find each once.
constexpr uintptr_t kMarkSpanPerCorner = 64;

} // namespace

void StackedFloors::Fill(CollisionFace* const* floors, uint32_t count) {
    m_Floors.resize(count);
    m_All = {1e30f, -1e30f, 1e30f, -1e30f};
    for (uint32_t i = 0; i < count; ++i) {
        const CollisionFace& q = *floors[i];
        Floor& floor = m_Floors[i];
        floor.corner[0] = q.p0;
        floor.corner[1] = q.p1;
        floor.corner[2] = q.p2;
        for (int k = 0; k < 3; ++k) {
            floor.x[k] = floor.corner[k]->x;
            floor.z[k] = floor.corner[k]->z;
        }
        floor.rect = {
            std::min({floor.x[0], floor.x[1], floor.x[2]}), std::max({floor.x[0], floor.x[1], floor.x[2]}),
            std::min({floor.z[0], floor.z[1], floor.z[2]}), std::max({floor.z[0], floor.z[1], floor.z[2]})};
        m_All = {std::min(m_All.minX, floor.rect.minX), std::max(m_All.maxX, floor.rect.maxX),
                 std::min(m_All.minZ, floor.rect.minZ), std::max(m_All.maxZ, floor.rect.maxZ)};
    }
    // About two floors a cell.
    m_iCells = std::clamp(static_cast<int>(std::sqrt(static_cast<float>(count) * 0.5f)), 1, 32);
    // Cells per unit: a point and a rectangle holding it meet in the same cell, whatever the rounding,
    // as the scaling keeps the order of the offsets.
    m_fPerX = static_cast<float>(m_iCells) / std::max(m_All.maxX - m_All.minX, 1e-3f);
    m_fPerZ = static_cast<float>(m_iCells) / std::max(m_All.maxZ - m_All.minZ, 1e-3f);
}

// Corners that are not finite fall into the first or the last cell.
inline int StackedFloors::CellOf(float offset, float perUnit) const {
    return emfClampedCell(offset * perUnit, m_iCells);
}

inline StackedFloors::CellRange StackedFloors::RangeOf(const Rect& rect) const {
    return {CellOf(rect.minX - m_All.minX, m_fPerX), CellOf(rect.maxX - m_All.minX, m_fPerX),
            CellOf(rect.minZ - m_All.minZ, m_fPerZ), CellOf(rect.maxZ - m_All.minZ, m_fPerZ)};
}

// Clears a bit for every possible corner address; false when the addresses lie too far apart.
bool StackedFloors::MarkCornersOnce() {
    uintptr_t low = UINTPTR_MAX, high = 0;
    for (const Floor& floor : m_Floors) {
        for (const EMFVec3* corner : floor.corner) {
            low = std::min(low, reinterpret_cast<uintptr_t>(corner));
            high = std::max(high, reinterpret_cast<uintptr_t>(corner));
        }
    }
    const uintptr_t slots = (high - low) / alignof(EMFVec3) + 1;
    if (slots / kMarkSpanPerCorner > 3 * m_Floors.size()) {
        return false;
    }
    m_uLow = low;
    m_Marks.assign((slots + 63) / 64, 0);
    return true;
}

// True the first time a corner's address comes.
inline bool StackedFloors::TakeMark(const EMFVec3* corner) {
    const uintptr_t slot = (reinterpret_cast<uintptr_t>(corner) - m_uLow) / alignof(EMFVec3);
    uint64_t& word = m_Marks[slot / 64];
    const uint64_t bit = uint64_t{1} << (slot % 64);
    if (word & bit) {
        return false;
    }
    word |= bit;
    return true;
}

// Every corner once, in m_Points.
void StackedFloors::TakeCornersOnce() {
    m_Points.clear();
    if (MarkCornersOnce()) {
        for (const Floor& floor : m_Floors) {
            for (const EMFVec3* corner : floor.corner) {
                if (TakeMark(corner)) {
                    m_Points.push_back(corner);
                }
            }
        }
        return;
    }
    for (const Floor& floor : m_Floors) {
        m_Points.insert(m_Points.end(), std::begin(floor.corner), std::end(floor.corner));
    }
    std::sort(m_Points.begin(), m_Points.end());
    m_Points.erase(std::unique(m_Points.begin(), m_Points.end()), m_Points.end());
}

// The corners sorted by cell: counted first, then placed from each cell's start.
void StackedFloors::ListCornersByCell() {
    const size_t cellCount = static_cast<size_t>(m_iCells) * static_cast<size_t>(m_iCells);
    m_Starts.assign(cellCount + 1, 0);
    m_CornerCells.resize(m_Points.size());
    for (size_t i = 0; i < m_Points.size(); ++i) {
        const EMFVec3& s = *m_Points[i];
        m_CornerCells[i] = CellOf(s.x - m_All.minX, m_fPerX) + m_iCells * CellOf(s.z - m_All.minZ, m_fPerZ);
        ++m_Starts[static_cast<size_t>(m_CornerCells[i]) + 1];
    }
    for (size_t cell = 0; cell < cellCount; ++cell) {
        m_Starts[cell + 1] += m_Starts[cell];
    }
    m_Corners.resize(m_Points.size());
    for (size_t i = 0; i < m_Points.size(); ++i) {
        const EMFVec3* point = m_Points[i];
        // The cell's start moves on as it fills, and is put back below.
        m_Corners[m_Starts[static_cast<size_t>(m_CornerCells[i])]++] = Corner{point->x, point->z, point};
    }
    for (size_t cell = cellCount; cell > 0; --cell) {
        m_Starts[cell] = m_Starts[cell - 1];
    }
    m_Starts[0] = 0;
}

bool StackedFloors::HoldsACornerInside(const Floor& q) const {
    const CellRange range = RangeOf(q.rect);
    for (int cz = range.firstZ; cz <= range.lastZ; ++cz) {
        const size_t row = static_cast<size_t>(m_iCells) * static_cast<size_t>(cz);
        const uint32_t end = m_Starts[row + static_cast<size_t>(range.lastX) + 1];
        for (uint32_t n = m_Starts[row + static_cast<size_t>(range.firstX)]; n < end; ++n) {
            const Corner& s = m_Corners[n];
            if (s.x < q.rect.minX || s.x > q.rect.maxX || s.z < q.rect.minZ || s.z > q.rect.maxZ) {
                continue;
            }
            // A floor never holds its own corner strictly inside.
            if (q.corner[0] == s.point || q.corner[1] == s.point || q.corner[2] == s.point) {
                continue;
            }
            const float k01 = (q.x[1] - s.x) * (q.z[0] - s.z) - (q.z[1] - s.z) * (q.x[0] - s.x);
            const float k12 = (q.x[2] - s.x) * (q.z[1] - s.z) - (q.z[2] - s.z) * (q.x[1] - s.x);
            const float k20 = (q.x[0] - s.x) * (q.z[2] - s.z) - (q.z[0] - s.z) * (q.x[2] - s.x);
            if (k01 * k12 > 0.001f && k01 * k20 > 0.001f) {
                return true;
            }
        }
    }
    return false;
}

bool StackedFloors::Any(CollisionFace* const* floors, uint32_t count) {
    if (count == 0) {
        return false;
    }
    Fill(floors, count);
    TakeCornersOnce();
    ListCornersByCell();
    return std::any_of(m_Floors.begin(), m_Floors.end(),
                       [this](const Floor& floor) { return HoldsACornerInside(floor); });
}
