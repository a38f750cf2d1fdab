#pragma once
// The game model's MotionGrid over the game map's collision grid: creature moves go to the grid's
// collide-and-slide move with the creature as the moving body, projectile arcs to its sweep with the
// shot's own trajectory fields.

#include "logic/MotionGrid.h"

class CMapBoxes;

class MapMotionGrid : public MotionGrid {
public:
    explicit MapMotionGrid(CMapBoxes& grid) : m_Grid(grid) {}

    int MoveObject(Model& model, const D3DXVECTOR3& pos, const D3DXVECTOR3& delta, D3DXVECTOR3& outDelta,
                   const float dims[2]) override;
    // Traces the shot from its position and velocity with its gravity factor up to its life time; a
    // hit shortens the life time and records the surface, its normal and the contact point; an arc that
    // leaves the grid sets the life time to 0.
    void SweepMove(Shoot& shot) override;

private:
    CMapBoxes& m_Grid;
};
