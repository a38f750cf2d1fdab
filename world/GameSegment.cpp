/*
 * Enters a segment's four quadrant boxes into the map's collision grid on load and takes them out
 * on unload. The grid holds plain pointers into this object's m_Boxes, so the entries must not
 * outlive the segment. Without a game map or a grid table no entry is touched.
 */
#include "world/GameSegment.h"

#include "emf_tools/EMFErrors.h"
#include "engine/Log.h"
#include "world/GameMap.h"
#include "world/MovingBody.h"

CGameMap* CGameSegment::GameMap() const {
    return dynamic_cast<CGameMap*>(m_pMap);
}

int CGameSegment::BoxIndex() const {
    const CGameMap* map = GameMap();
    const int columns = m_pMap->m_Header.nColumns;
    const int column = m_nSegment % columns;
    const int row = m_nSegment / columns;
    // A segment spans two box columns and two box rows: with W 20, segment 23 of 10 columns is row
    // 2, column 3, giving 86, which is box row 4, column 6.
    return (row * (map ? map->m_MapBoxes.W : 2 * columns) + column) * 2;
}

int CGameSegment::Load(CMemFile& file) {
    int code = CEMFRenderSegment::Load(file);
    CGameMap* map = GameMap();
    if (code != EMF_OK || !map || !map->m_MapBoxes.HasTable()) {
        return code;
    }
    CMapBoxes& grid = map->m_MapBoxes;
    const int first = BoxIndex();
    const int indices[kQuadrants] = {first, first + 1, first + grid.W, first + grid.W + 1};
    for (int q = 0; q < kQuadrants; ++q) {
        if (grid.InTable(indices[q])) {
            grid.m_Boxes[indices[q]] = &m_Boxes[q];
        }
    }
    for (int index : indices) {
        grid.ClassifyBox(index);
    }
    logDebug(":: info :: segment %d loaded to boxes %d,%d,%d,%d !\n", m_nSegment, indices[0], indices[1],
             indices[2], indices[3]);
    return EMF_OK;
}

void CGameSegment::Unload() {
    // Faces kept by moving bodies count as gone from now on.
    countSegmentUnload();
    CGameMap* map = GameMap();
    if (map && map->m_MapBoxes.HasTable() && m_nSegment >= 0) {
        CMapBoxes& grid = map->m_MapBoxes;
        const int first = BoxIndex();
        for (int index : {first, first + 1, first + grid.W, first + grid.W + 1}) {
            // Only an entry still pointing into this segment's own boxes is cleared.
            if (grid.InTable(index) && grid.m_Boxes[index] >= m_Boxes &&
                grid.m_Boxes[index] < m_Boxes + kQuadrants) {
                grid.m_Boxes[index] = nullptr;
            }
        }
    }
    CEMFRenderSegment::Unload();
}
