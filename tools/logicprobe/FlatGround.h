#pragma once
// FlatGround: a collision grid of one level floor at a height: a creature moves freely and never sinks
// below the floor. It counts the moves it was asked for.

#include "logic/MotionGrid.h"

class FlatGround : public MotionGrid {
public:
    explicit FlatGround(float height = 0.0f) : m_fHeight(height) {}

    int MoveObject(Model& model, const D3DXVECTOR3& pos, const D3DXVECTOR3& delta, D3DXVECTOR3& outDelta,
                   const float dims[2]) override;
    void SweepMove(Shoot& shot) override;

    int Moves() const { return m_iMoves; }
    int Sweeps() const { return m_iSweeps; }
    // The dims of the last move: radius and step height.
    float LastRadius() const { return m_afLastDims[0]; }
    float LastStepHeight() const { return m_afLastDims[1]; }
    void ResetCounts() { m_iMoves = m_iSweeps = 0; }

private:
    float m_fHeight;
    int m_iMoves = 0;
    int m_iSweeps = 0;
    float m_afLastDims[2] = {};
};
