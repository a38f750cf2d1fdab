#pragma once
// The terrain map of the world: the render map with one collision grid over the whole map, whose
// segments enter their quadrant boxes into the grid when they load and take them out when they unload.

#include "emf_tools/EMFRenderMap.h"
#include "world/MapBoxes.h"

class CGameMap : public CEMFRenderMap {
public:
    std::unique_ptr<CEMFSegment> CreateSegment() override;
    // The render map's set-up, then the grid: boxes half a segment wide (maps of 50-unit segments only).
    int OnOpen() override;
    // The grid's table goes, then the render map's clean-up.
    int OnClose() override;

    CMapBoxes m_MapBoxes;
};

// The one game map; null when none is open.
extern CGameMap* g_pGameMap;
