/*
 * Draws particles as a square, a standing quad or a point from one static array of four vertices.
 * Each draw rewrites the positions and colours it needs, while texture coordinates are set only by
 * FxResetQuad, so that has to run before textured quads are drawn. The array is shared, so a draw
 * changes what FxQuad() shows.
 */
#include "fx/FxShapes.h"

namespace {

FxVertex g_aQuad[4];

// The corners go top left, top right, bottom left, bottom right, the order in which a strip makes
// two triangles that fill the rectangle.
void setCorners(float left, float right, float top, float bottom, D3DCOLOR colour) {
    const float xs[4] = {left, right, left, right};
    const float ys[4] = {top, top, bottom, bottom};
    for (int i = 0; i < 4; ++i) {
        g_aQuad[i].x = xs[i];
        g_aQuad[i].y = ys[i];
        g_aQuad[i].z = 0.0f;
        g_aQuad[i].colour = colour;
    }
}

void drawStrip(IDirect3DDevice8* device) {
    device->SetVertexShader(FX_VERTEX_FVF);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, g_aQuad, sizeof(FxVertex));
}

} // namespace

void FxResetQuad() {
    const float us[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const float vs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        // The colour is carried over; everything else in the vertex is reset.
        g_aQuad[i] = FxVertex{0.0f, 0.0f, 0.0f, g_aQuad[i].colour, us[i], vs[i]};
    }
}

const FxVertex* FxQuad() {
    return g_aQuad;
}

void FxDrawSquare(IDirect3DDevice8* device, float halfSize, D3DCOLOR colour) {
    setCorners(-halfSize, halfSize, halfSize, -halfSize, colour);
    drawStrip(device);
}

void FxDrawStandingQuad(IDirect3DDevice8* device, float halfWidth, float halfHeight, D3DCOLOR colour) {
    // The lower edge is at y = 0 and the upper at twice the half height: a half height of 3 spans
    // 0 to 6.
    setCorners(-halfWidth, halfWidth, 2.0f * halfHeight, 0.0f, colour);
    drawStrip(device);
}

void FxDrawPoint(IDirect3DDevice8* device, D3DCOLOR colour) {
    g_aQuad[0].x = g_aQuad[0].y = g_aQuad[0].z = 0.0f;
    g_aQuad[0].colour = colour;
    device->SetVertexShader(FX_VERTEX_FVF);
    device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, g_aQuad, sizeof(FxVertex));
}
