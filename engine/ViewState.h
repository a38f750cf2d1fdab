#pragma once
// The view and render settings that the start-up sets, the frame reads and the device restore sets
// again: the screen's orthographic matrix, the default material, the creature passes' world matrix,
// the eye light, the field of view and mip filter, and the user interface's last result.

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"

struct ViewSettings {
    float fieldOfView = 45.0f; // degrees
    // Set on stage 0 after the user-interface pass: 1 point, 2 linear (chosen by the device's caps).
    DWORD mipFilter = D3DTEXF_POINT;
};

extern ViewSettings g_ViewSettings;
// Pixel coordinates of the current display mode, y down, depth 0 to 1.
extern D3DXMATRIX g_matOrtho;
extern D3DMATERIAL8 g_DefaultMaterial;
// World matrix of the creature passes: the identity.
extern D3DXMATRIX g_matCreatureWorld;
// Light 1, a point light that follows the player; it stays disabled.
extern D3DLIGHT8 g_EyeLight;
// The user interface's result of the last frame: 1 log-in or menu screens, 0 in game, -1 quit.
extern int g_iUIState;

// g_matOrtho for a screen of that size.
void buildOrthoMatrix(float width, float height);
// Diffuse white, ambient 183/255 grey, no specular or emission.
void initDefaultMaterial();
