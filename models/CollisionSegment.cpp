/*
 * Tests a line segment carried by an owner against a set of body points. Update turns the local
 * ends by the owner's heading, adds its position and refreshes the direction and inverse lengths.
 * TestPoints works from those world values, so they must be current before it runs. It leaves its
 * intermediate results in members, so one segment cannot serve two tests at the same time.
 */
#include "models/CollisionSegment.h"

#include "models/PointBody.h"

#include <cmath>

CCollisionSegment::CCollisionSegment(const CollisionSegmentOwner* owner, float x1, float y1, float z1,
                                     float x2, float y2, float z2)
    : m_vLocalStart(x1, y1, z1), m_vLocalEnd(x2, y2, z2), m_pOwner(owner) {}

void CCollisionSegment::Update() {
    D3DXVECTOR3 position(0.0f, 0.0f, 0.0f);
    float s = 0.0f;
    float c = 1.0f;
    if (m_pOwner != nullptr) {
        position = m_pOwner->GetSegmentPosition();
        s = m_pOwner->GetHeadingSin();
        c = m_pOwner->GetHeadingCos();
    }
    const auto place = [&](const D3DXVECTOR3& l) {
        // This turns about the y axis: with sine 1 and cosine 0, (1, 0, 0) becomes (0, 0, -1)
        // before the position is added.
        return D3DXVECTOR3(l.x * c + l.z * s + position.x, l.y + position.y, l.z * c - l.x * s + position.z);
    };
    m_vWorldStart = place(m_vLocalStart);
    m_vWorldEnd = place(m_vLocalEnd);
    RecomputeDirection();
}

void CCollisionSegment::RecomputeDirection() {
    m_vDirection = m_vWorldEnd - m_vWorldStart;
    // A segment of length zero gets infinite inverses and never hits.
    const float squared = D3DXVec3LengthSq(&m_vDirection);
    m_fInvSquaredLength = 1.0f / squared;
    m_fInvLength = 1.0f / std::sqrt(squared);
}

int CCollisionSegment::TestPoints(const MeshPointSet* points) {
    if (points == nullptr || points->Points.empty()) {
        return 0;
    }
    const int n = static_cast<int>(points->Points.size());
    // The product form multiplies n squared distances, so the threshold is raised to the power n:
    // threshold 9 with two points gives 81, and distances 2 and 4 pass with 4 * 16 = 64.
    m_fBound =
        points->iKind == kBodySum ? points->fThreshold : std::pow(points->fThreshold, static_cast<float>(n));
    m_vCentre = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    // The points are tried first and summed on the way; m_vCentre becomes their mean only when
    // none of them hits.
    for (m_iOuter = 0; m_iOuter < n; ++m_iOuter) {
        const D3DXVECTOR3& p = points->Points[static_cast<size_t>(m_iOuter)];
        m_vCentre += p;
        if (TestPoint(*points, p)) {
            return 1;
        }
    }
    m_vCentre /= static_cast<float>(n);
    return TestPoint(*points, m_vCentre) ? 1 : 0;
}

bool CCollisionSegment::TestPoint(const MeshPointSet& points, const D3DXVECTOR3& p) {
    m_vDifference = p - m_vWorldStart;
    D3DXVECTOR3 cross;
    D3DXVec3Cross(&cross, &m_vDifference, &m_vDirection);
    // The cross product's length is the distance from the line times the segment's length, so this
    // leaves the squared distance.
    m_fDistance = D3DXVec3LengthSq(&cross) * m_fInvSquaredLength;
    // By rounding the squared distance from the line can exceed the squared distance from the start.
    float alongSquared = D3DXVec3LengthSq(&m_vDifference) - m_fDistance;
    if (alongSquared < 0.0f) {
        alongSquared = 0.0f;
    }
    m_fAlong = std::sqrt(alongSquared);
    m_fParameter = m_fAlong * m_fInvLength;
    // The negated range also rejects NaN, which a segment of length zero produces here through 0
    // times infinity.
    if (!(m_fParameter > 0.0f && m_fParameter < 1.0f)) {
        return false;
    }
    const D3DXVECTOR3 foot = m_vWorldStart + m_vDirection * m_fParameter;
    m_vLocalStart = foot;
    return Measure(points, foot) < m_fBound;
}

// The sum of the distances (kind 0) or the product of the squared distances (any other kind).
float CCollisionSegment::Measure(const MeshPointSet& points, const D3DXVECTOR3& foot) const {
    const bool sum = points.iKind == kBodySum;
    float measure = sum ? 0.0f : 1.0f;
    for (const D3DXVECTOR3& q : points.Points) {
        const D3DXVECTOR3 d = q - foot;
        measure = sum ? measure + D3DXVec3Length(&d) : measure * D3DXVec3LengthSq(&d);
    }
    return measure;
}
