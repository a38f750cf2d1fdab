#pragma once
// What the effects ask of the terrain, through function pointers that the client sets once a terrain
// with collision boxes exists. While a pointer is null the effects do without (drops fall to their
// emitter's ground height).

#include "platform/d3dx/d3dx8.h"

#include <cstdint>

struct FxTerrainHooks {
    // The ground face below the point along the direction (a direction whose y is smaller than 1 in
    // size counts as straight down): its material flags; the ground height goes into point->y.
    uint32_t (*groundUnder)(D3DXVECTOR3* point, const D3DXVECTOR3& direction) = nullptr;
};

void setFxTerrainHooks(const FxTerrainHooks& hooks);
const FxTerrainHooks& fxTerrainHooks();
