#pragma once
// The six planes of the view volume, for visibility tests of the terrain, the shops and the creatures.

#include "platform/d3dx/d3dx8.h"

class CFrustum {
public:
    enum { kOutside = 0, kIntersecting = 1, kInside = 2 };
    static constexpr int kAllPlanes = 63;

    // From the combined view-projection matrix.
    void Update(const D3DXMATRIX& viewProjection);
    // kOutside, kIntersecting (or not every plane tested) or kInside; bit i of the mask tests plane i.
    int TestBox(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum, int planeMask) const;
    // 0 when the sphere lies outside one of the side or far planes, else its distance past the plane
    // behind the viewer (centre distance plus radius) when that is positive, else 0.
    float SphereDistanceVec(const D3DXVECTOR3& centre, float radius) const;
    float SphereDistance(float x, float y, float z, float radius) const;

    const D3DXPLANE& GetPlane(int index) const { return m_planes[index]; }

private:
    D3DXPLANE m_planes[6] = {};
};

extern CFrustum g_Frustum;
