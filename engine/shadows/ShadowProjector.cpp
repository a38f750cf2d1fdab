/*
 * Flattens a box onto the ground along the light, measures the result and, on request, sets a
 * camera looking straight down at it. SetDevice and SetLight come before FitToBox, which uses the
 * stored shadow matrix. The bounds it leaves behind also size the face search of the circle
 * shadow.
 */
#include "engine/shadows/ShadowProjector.h"

#include "engine/D3DWrapper.h"

#include <algorithm>

const D3DXPLANE g_GroundPlane(0.0f, -1.0f, 0.0f, 0.0f);
ShadowProjector g_ShadowProjector;

namespace {

constexpr float kBoundsStart = 1e37f;
constexpr float kEyeHeight = 10.0f;
constexpr float kNear = 0.01f;
constexpr float kFar = 100.0f;

} // namespace

ShadowProjector::ShadowProjector() {
    D3DXMatrixIdentity(&shadowMatrix);
    D3DXMatrixIdentity(&boxMatrix);
}

void ShadowProjector::SetLight(const D3DXVECTOR3& direction) {
    // w = 0 marks the light as a direction, not a position.
    const D3DXVECTOR4 light(direction.x, direction.y, direction.z, 0.0f);
    D3DXMatrixShadow(&shadowMatrix, &light, &g_GroundPlane);
}

void ShadowProjector::FitToBox(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum,
                               const D3DXMATRIX& world, bool setView) {
    if (!device || !device->m_pDevice) {
        return;
    }
    boxMin = minimum;
    boxMax = maximum;
    D3DXMatrixMultiply(&boxMatrix, &world, &shadowMatrix);
    // Limits that start inside out are both replaced by the first corner.
    boundsMin = D3DXVECTOR3(kBoundsStart, kBoundsStart, kBoundsStart);
    boundsMax = D3DXVECTOR3(-kBoundsStart, -kBoundsStart, -kBoundsStart);
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of corner pick maximum or minimum per axis: 5 (binary 101) is maximum x,
        // minimum y, maximum z.
        const D3DXVECTOR3 point((corner & 1) ? maximum.x : minimum.x, (corner & 2) ? maximum.y : minimum.y,
                                (corner & 4) ? maximum.z : minimum.z);
        D3DXVECTOR3 flat;
        D3DXVec3TransformCoord(&flat, &point, &boxMatrix);
        boundsMin = D3DXVECTOR3(std::min(boundsMin.x, flat.x), std::min(boundsMin.y, flat.y),
                                std::min(boundsMin.z, flat.z));
        boundsMax = D3DXVECTOR3(std::max(boundsMax.x, flat.x), std::max(boundsMax.y, flat.y),
                                std::max(boundsMax.z, flat.z));
    }
    boundsSize = boundsMax - boundsMin;
    if (!setView) {
        return;
    }
    const float cx = (boundsMin.x + boundsMax.x) * 0.5f;
    const float cz = (boundsMin.z + boundsMax.z) * 0.5f;
    const D3DXVECTOR3 eye(cx, kEyeHeight, cz);
    const D3DXVECTOR3 at(cx, 0.0f, cz);
    // The view looks along -y, so up has to be another axis; +z puts world x across the target and
    // world z up it.
    const D3DXVECTOR3 up(0.0f, 0.0f, 1.0f);
    D3DXMATRIX view;
    D3DXMATRIX projection;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // Bounds 4 wide with viewScale 2 give a view 8 wide, so the flattened box fills its middle
    // half.
    D3DXMatrixOrthoLH(&projection, boundsSize.x * viewScale, boundsSize.z * viewScale, kNear, kFar);
    device->m_pDevice->SetTransform(D3DTS_VIEW, &view);
    device->m_pDevice->SetTransform(D3DTS_PROJECTION, &projection);
}
