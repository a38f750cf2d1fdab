#pragma once
// The shared quad of the particle drawing and the three shapes drawn from it, one draw call each from
// memory: a square, a standing quad (its lower edge at the particle) and a point.

#include "platform/d3d8/d3d8.h"

struct FxVertex {
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};

constexpr DWORD FX_VERTEX_FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// Positions 0, texture coordinates (0, 0), (1, 0), (0, 1), (1, 1) in vertex order.
void FxResetQuad();
const FxVertex* FxQuad();

void FxDrawSquare(IDirect3DDevice8* device, float halfSize, D3DCOLOR colour);
void FxDrawStandingQuad(IDirect3DDevice8* device, float halfWidth, float halfHeight, D3DCOLOR colour);
void FxDrawPoint(IDirect3DDevice8* device, D3DCOLOR colour);
