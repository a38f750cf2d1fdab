#include "world/GameMap.h"

#include "emf_tools/EMFErrors.h"
#include "emf_tools/EMFTools.h"
#include "engine/Log.h"
#include "world/GameSegment.h"

namespace {

// The quadrant boxes of a segment are 25 units wide and the grid's boxes half a segment: the two agree
// only for 50-unit segments.
constexpr uint32_t kSegmentSize = 50;

} // namespace

CGameMap* g_pGameMap = nullptr;

std::unique_ptr<CEMFSegment> CGameMap::CreateSegment() {
    return std::make_unique<CGameSegment>();
}

int CGameMap::OnOpen() {
    if (m_Header.nSegmentSize != kSegmentSize) {
        emfError("segments of %u units are not supported (the collision boxes need %u) !\n",
                 m_Header.nSegmentSize, kSegmentSize);
        return EMFERR_INVALID_DATA_FORMAT;
    }
    int code = CEMFRenderMap::OnOpen();
    if (code != EMF_OK) {
        return code;
    }
    m_MapBoxes.W = 2 * m_Header.nColumns;
    m_MapBoxes.H = 2 * m_Header.nRows;
    m_MapBoxes.boxWidth = static_cast<float>(m_Header.nSegmentSize / 2);
    m_MapBoxes.invBoxSize = 1.0f / m_MapBoxes.boxWidth;
    logDebug(":: info :: map opened: invboxsize: %.3f, %dx%d boxes !\n", m_MapBoxes.invBoxSize, m_MapBoxes.W,
             m_MapBoxes.H);
    return m_MapBoxes.Alloc() ? EMF_OK : EMFERR_MEMORY_ERROR;
}

int CGameMap::OnClose() {
    m_MapBoxes.Free();
    return CEMFRenderMap::OnClose();
}
