#pragma once
// The ground-plane shadow projector: a matrix that flattens geometry onto the ground plane along the
// scene's light, and a top-down orthographic view fitted around a box seen through it. The frame gives
// it the light every frame; the projective shadows fit it to a creature's box.

#include "platform/d3dx/d3dx8.h"

class D3DWrapper;

class ShadowProjector {
public:
    ShadowProjector();

    // The wrapper whose device the fitted view and projection are set on; null leaves FitToBox idle.
    void SetDevice(D3DWrapper* wrapper) { device = wrapper; }
    // The shadow matrix of a directional light along direction onto the ground plane.
    void SetLight(const D3DXVECTOR3& direction);
    // Without a device nothing. Stores the box, makes boxMatrix = world x shadowMatrix and takes the
    // bounds and size of the box's eight corners through it; with setView, sets a view looking straight
    // down on the middle of the bounds and an orthographic projection of their size x viewScale.
    void FitToBox(const D3DXVECTOR3& minimum, const D3DXVECTOR3& maximum, const D3DXMATRIX& world,
                  bool setView);

    D3DWrapper* device = nullptr;
    float viewScale = 1.5f;
    D3DXMATRIX shadowMatrix;
    D3DXMATRIX boxMatrix;
    D3DXVECTOR3 boxMin{};
    D3DXVECTOR3 boxMax{};
    D3DXVECTOR3 boundsMin{};
    D3DXVECTOR3 boundsMax{};
    D3DXVECTOR3 boundsSize{};
};

// The ground plane y = 0 (plane 0, -1, 0, 0).
extern const D3DXPLANE g_GroundPlane;
extern ShadowProjector g_ShadowProjector;
