#pragma once
// The band of lightning and the rope: two crossed triangle strips of 34 vertices along a chain of 17
// points, so that the band looks solid from every side.

#include "fx/FxShapes.h"
#include "platform/d3d8/d3d8.h"
#include "platform/d3dx/d3dx8.h"

constexpr int FX_BAND_POINTS = 17;
constexpr int FX_BAND_STRIP_VERTICES = 2 * FX_BAND_POINTS;

struct FxBandRecord {
    FxVertex strips[2][FX_BAND_STRIP_VERTICES] = {};
    D3DXVECTOR3 chain[FX_BAND_POINTS] = {};
    D3DXVECTOR3 start{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 end{0.0f, 0.0f, 0.0f};
};

// How u runs along the strips: lightning repeats the texture three times, shifted by one vertex
// between the strips; the rope stretches it once along both.
enum class FxBandTexture { Lightning, Rope };

// Texture coordinates and positions of both strips around the chain; the offsets have length
// width / 10.
void fxBuildBandStrips(FxBandRecord& band, float width, FxBandTexture texture);
// Both strips in the colour, each a 32-triangle strip from memory.
void fxDrawBand(IDirect3DDevice8* device, FxBandRecord& band, D3DCOLOR colour);
