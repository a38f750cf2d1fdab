/*
 * Lets a creature move as asked, except that an end point below the floor is raised to it: at
 * height 0, from y 1, a fall of 3 becomes 1.
 */
#include "tools/logicprobe/FlatGround.h"

int FlatGround::MoveObject(Model&, const D3DXVECTOR3& pos, const D3DXVECTOR3& delta, D3DXVECTOR3& outDelta,
                           const float dims[2]) {
    ++m_iMoves;
    m_afLastDims[0] = dims[0];
    m_afLastDims[1] = dims[1];
    outDelta = delta;
    if (pos.y + delta.y < m_fHeight) {
        outDelta.y = m_fHeight - pos.y;
    }
    return 0;
}

void FlatGround::SweepMove(Shoot&) {
    ++m_iSweeps;
}
