#pragma once
// MotionGrid: the collision grid (CMapBoxes) as the creature motion and the projectiles use it. The
// world logic makes an empty grid at construction; start-up points WorldLogic::m_pMapBoxes at the
// adapter over the game map's grid once the map exists.

#include "platform/d3dx/d3dx8.h"

class Model;
class Shoot;

class MotionGrid {
public:
    virtual ~MotionGrid() = default;
    // Moves the creature from pos by the wanted step delta against the terrain: outDelta is the step
    // allowed (the new position is pos + outDelta); dims holds the creature's radius and step height.
    // 1 when the step was refused or the target lies over no box, else 0.
    virtual int MoveObject(Model& model, const D3DXVECTOR3& pos, const D3DXVECTOR3& delta,
                           D3DXVECTOR3& outDelta, const float dims[2]) = 0;
    // Traces the projectile's arc and records where it meets a surface.
    virtual void SweepMove(Shoot& shot) = 0;
};

// A grid without boxes: every position lies outside its table, so a move is refused with no step
// allowed, and a sweep finds nothing.
class EmptyMotionGrid : public MotionGrid {
public:
    int MoveObject(Model&, const D3DXVECTOR3&, const D3DXVECTOR3&, D3DXVECTOR3& outDelta,
                   const float*) override {
        outDelta = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        return 1;
    }
    void SweepMove(Shoot&) override {}
};
