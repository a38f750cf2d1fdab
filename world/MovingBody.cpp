/*
 * Counts segment unloads in one shared counter and stamps each stored face with it, so any later
 * unload voids the face.
 */
#include "world/MovingBody.h"

namespace {

uint32_t g_nSegmentUnloads = 0;

} // namespace

uint32_t segmentUnloadCount() {
    return g_nSegmentUnloads;
}

void countSegmentUnload() {
    ++g_nSegmentUnloads;
}

KeptFace& KeptFace::operator=(const CollisionFace* face) {
    m_pFace = face;
    m_nUnloads = g_nSegmentUnloads;
    return *this;
}

const CollisionFace* KeptFace::Get() const {
    return m_nUnloads == g_nSegmentUnloads ? m_pFace : nullptr;
}
