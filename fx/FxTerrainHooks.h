#pragma once
// What the effects ask of the terrain, through function pointers that the client sets once a terrain
// with collision boxes exists. While a pointer is null the effects do without (drops fall to their
// emitter's ground height).

#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"

#include <cstdint>

struct FxTerrainHooks {
    // The ground face below the point along the direction (a direction whose y is smaller than 1 in
    // size counts as straight down): its material flags; the ground height goes into point->y.
    uint32_t (*groundUnder)(D3DXVECTOR3* point, const D3DXVECTOR3& direction) = nullptr;
    // A vertex buffer of the terrain's triangles around the point (36-byte vertices), coloured and
    // with texture coordinates centred on it, or null; the caller owns and releases it.
    IDirect3DVertexBuffer8* (*buildDecal)(const D3DXVECTOR3& point, float size, D3DCOLOR colour) = nullptr;
    // Draws the decal with the texture, faded with alpha min(255, 510 a / b) (0 when b is 0); false
    // without decal, device or texture. The effects pass a particle's life as a and its lifetime as b.
    bool (*renderBlobShadow)(IDirect3DDevice8* device, IDirect3DVertexBuffer8* decal,
                             IDirect3DTexture8* texture, float size, float a, float b) = nullptr;
    // The arc trace: the arc start + velocity t + (0, gravity t^2 / 2, 0) for t up to *timeLimit
    // against the collision faces. On a hit *timeLimit becomes the hit time and *normal the face's
    // normal; when the arc leaves the grid *timeLimit becomes 0; otherwise both stay.
    void (*sweepRadius)(const D3DXVECTOR3& start, const D3DXVECTOR3& velocity, float gravity,
                        float* timeLimit, D3DXVECTOR3* normal) = nullptr;
};

void setFxTerrainHooks(const FxTerrainHooks& hooks);
const FxTerrainHooks& fxTerrainHooks();
