#pragma once
// The shadow quality and the shadow record of one creature: the vertex buffer of the terrain faces that
// receive its shadow (made on its first shadow), their count, the ground point they were collected for,
// the texture scales used and the shadow's size.

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"

// 0 no shadows, 1 circle shadows, 2 projective shadows (the video settings write it).
extern int g_iShadowQuality;

struct ModelShadow {
    IDirect3DVertexBuffer8* pVertexBuffer = nullptr;
    int32_t iFaceCount = 0;
    D3DXVECTOR3 vGroundPoint{0.0f, 0.0f, 0.0f};
    float afScale[2] = {};
    float fSize = 0.0f;
};

// No buffer, no faces, ground point 0, size 2.
void initModelShadow(ModelShadow& shadow);
// The buffer released; count, ground point and size 0.
void releaseModelShadow(ModelShadow& shadow);
// The shadow size of a creature by its mesh name: 3 for "vuduvovo", 4 for "thull", else 2.
float shadowScaleForMesh(const char* meshName);
