#pragma once
// Whether the floors of a collision box stack: a corner of one floor lies strictly inside another floor
// seen from above (a bridge over a path). Each corner is taken once, as neighbouring floors share their
// corners (a terrain's corner is on six), and goes into the cell of a small grid over the floors; each
// floor then tests only the corners of the cells its x-z rectangle covers. The work arrays are kept from
// call to call, since every box of every segment that loads is looked at.

#include "emf_tools/CollisionFace.h"

#include <cstdint>
#include <vector>

class StackedFloors {
public:
    bool Any(CollisionFace* const* floors, uint32_t count);

private:
    struct Rect {
        float minX, maxX, minZ, maxZ;
    };
    // A floor's rectangle with its corners' x and z next to it, so that the tests read one array.
    struct Floor {
        Rect rect;
        float x[3], z[3];
        const EMFVec3* corner[3];
    };
    struct Corner {
        float x, z;
        const EMFVec3* point;
    };
    struct CellRange {
        int firstX, lastX, firstZ, lastZ;
    };

    void Fill(CollisionFace* const* floors, uint32_t count);
    int CellOf(float offset, float perUnit) const;
    CellRange RangeOf(const Rect& rect) const;
    void TakeCornersOnce();
    bool MarkCornersOnce();
    bool TakeMark(const EMFVec3* corner);
    void ListCornersByCell();
    bool HoldsACornerInside(const Floor& floor) const;

    std::vector<Floor> m_Floors;
    Rect m_All{};
    int m_iCells = 1;
    float m_fPerX = 1.0f;
    float m_fPerZ = 1.0f;
    uintptr_t m_uLow = 0;
    std::vector<uint64_t> m_Marks;
    std::vector<const EMFVec3*> m_Points;
    std::vector<int> m_CornerCells;
    std::vector<uint32_t> m_Starts;
    std::vector<Corner> m_Corners;
};
