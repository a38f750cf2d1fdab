/*
 * Carries moves and shots between the game model and the collision grid, converting vectors with
 * toMap on the way in and fromMap on the way back.
 */
#include "client/MapMotionGrid.h"

#include "logic/Model.h"
#include "logic/Shoot.h"
#include "world/MapBoxes.h"
#include "world/MapVectors.h"

int MapMotionGrid::MoveObject(Model& model, const D3DXVECTOR3& pos, const D3DXVECTOR3& delta,
                              D3DXVECTOR3& outDelta, const float dims[2]) {
    EMFVec3 allowed{};
    const int result = m_Grid.MoveObject(model, toMap(pos), toMap(delta), allowed, dims);
    outDelta = fromMap(allowed);
    return result;
}

void MapMotionGrid::SweepMove(Shoot& shot) {
    TrajectoryRecord record;
    record.start = toMap(shot.m_vPos);
    record.gravity = shot.m_fGravityFactor;
    record.timeLimit = shot.m_dLifeTime;
    record.velocity = toMap(shot.m_vVelocity);
    // The old normal and point go in too, so whatever the sweep leaves unwritten returns to the
    // shot.
    record.hitNormal = toMap(shot.m_vContactNormal);
    record.hitPoint = toMap(shot.m_vContactPoint);
    m_Grid.SweepMove(record);
    shot.m_dLifeTime = record.timeLimit;
    shot.m_vContactNormal = fromMap(record.hitNormal);
    shot.m_vContactPoint = fromMap(record.hitPoint);
    // Not seeded from the shot, so an earlier surface does not survive a sweep.
    shot.m_pContactSurface = record.hitFace;
}
