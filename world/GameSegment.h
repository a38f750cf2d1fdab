#pragma once
// A segment of the game map: a render segment whose four quadrant boxes enter the map's collision grid
// while it is loaded.

#include "emf_tools/EMFRenderSegment.h"

class CGameMap;

class CGameSegment : public CEMFRenderSegment {
public:
    // The table index of quadrant 0: (row x W + column) x 2.
    int BoxIndex() const;
    // The render segment's load, then its quadrants enter the grid (0, 1, W, W + 1 from BoxIndex) and are
    // classified.
    int Load(CMemFile& file) override;
    // The four entries go null, then the render segment's unload.
    void Unload() override;

private:
    CGameMap* GameMap() const;
};
