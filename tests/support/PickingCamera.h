#pragma once

// The camera picking tests look through: an 800 x 600 screen, a 60-degree lens from the eye to a point,
// the frustum updated to match; and the screen pixel of a world point seen through it.

#include "engine/D3DWrapper.h"
#include "engine/Frustum.h"

#include <cmath>
#include <numbers>

inline void setPickingCamera(const D3DXVECTOR3& eye, const D3DXVECTOR3& at, float farPlane) {
    g_D3DWrapper.viewport = {0, 0, 800, 600, 0.0f, 1.0f};
    g_D3DWrapper.m_DisplayMode.Width = 800;
    g_D3DWrapper.m_DisplayMode.Height = 600;
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX view, projection, both;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, std::numbers::pi_v<float> / 3.0f, 800.0f / 600.0f, 0.1f,
                               farPlane);
    g_D3DWrapper.m_matView = view;
    g_D3DWrapper.m_matProj = projection;
    D3DXMatrixMultiply(&both, &view, &projection);
    g_Frustum.Update(both);
}

inline void clearPickingCamera() {
    g_D3DWrapper.viewport = {};
    g_D3DWrapper.m_DisplayMode = {};
    g_D3DWrapper.m_matView = {};
    g_D3DWrapper.m_matProj = {};
    g_Frustum = CFrustum{};
}

inline POINT pickingPixel(const D3DXVECTOR3& point) {
    D3DXVECTOR3 screen;
    D3DXMATRIX view(g_D3DWrapper.m_matView), projection(g_D3DWrapper.m_matProj);
    D3DXVec3Project(&screen, &point, &g_D3DWrapper.viewport, &projection, &view, nullptr);
    return {static_cast<LONG>(std::lround(screen.x)), static_cast<LONG>(std::lround(screen.y))};
}
