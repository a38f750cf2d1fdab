#pragma once
// CCollisionSegment: a line segment fixed to a creature (the two points of a two-point body, or a
// weapon's blade), placed in the world by the creature's position and heading, and tested against the
// world points of another model's shape body.

#include "platform/d3dx/D3DXMath.h"

#include <cstdint>

struct MeshPointSet;

// What a segment reads of the creature that carries it: its position and the sine and cosine of its
// heading. The game model's creature implements it.
class CollisionSegmentOwner {
public:
    virtual D3DXVECTOR3 GetSegmentPosition() const = 0;
    virtual float GetHeadingSin() const = 0;
    virtual float GetHeadingCos() const = 0;

protected:
    ~CollisionSegmentOwner() = default;
};

class CCollisionSegment {
public:
    // Two points in the owner's model space.
    CCollisionSegment(const CollisionSegmentOwner* owner, float x1, float y1, float z1, float x2, float y2,
                      float z2);

    // Places both points in the world: a turn about the vertical axis by the owner's heading, then its
    // position.
    void Update();
    // 1 when a point of the set, or their mean, has its foot on the segment (0 < t < 1) and the body's
    // measure at the foot lies below its bound; 0 otherwise. The first hit ends the test. Every foot
    // that reaches the measure becomes the local start.
    int TestPoints(const MeshPointSet* points);
    // The direction and its inverse lengths from the stored world points.
    void RecomputeDirection();

    const D3DXVECTOR3& getLocalStart() const { return m_vLocalStart; }
    const D3DXVECTOR3& getLocalEnd() const { return m_vLocalEnd; }
    const D3DXVECTOR3& getWorldStart() const { return m_vWorldStart; }
    const D3DXVECTOR3& getWorldEnd() const { return m_vWorldEnd; }
    const D3DXVECTOR3& getDirection() const { return m_vDirection; }
    // Where the foot of the last tested point lies along the segment (0 at the start, 1 at the end).
    float getParameter() const { return m_fParameter; }

private:
    bool TestPoint(const MeshPointSet& points, const D3DXVECTOR3& p);
    float Measure(const MeshPointSet& points, const D3DXVECTOR3& foot) const;

    D3DXVECTOR3 m_vDirection{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vDifference{0.0f, 0.0f, 0.0f};
    float m_fInvSquaredLength = 0.0f;
    float m_fInvLength = 0.0f;
    D3DXVECTOR3 m_vLocalStart;
    D3DXVECTOR3 m_vLocalEnd;
    float m_fDistance = 0.0f;
    float m_fAlong = 0.0f;
    float m_fParameter = 0.0f;
    int32_t m_iOuter = 0; // the point under test
    float m_fBound = 0.0f;
    D3DXVECTOR3 m_vCentre{0.0f, 0.0f, 0.0f};
    const CollisionSegmentOwner* m_pOwner;
    D3DXVECTOR3 m_vWorldStart{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_vWorldEnd{0.0f, 0.0f, 0.0f};
};
