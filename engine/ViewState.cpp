/*
 * Defines the shared view globals with their start values and fills the orthographic matrix and
 * the default material on request.
 */
#include "engine/ViewState.h"

namespace {

D3DXMATRIX identityMatrix() {
    D3DXMATRIX matrix;
    D3DXMatrixIdentity(&matrix);
    return matrix;
}

} // namespace

ViewSettings g_ViewSettings;
D3DXMATRIX g_matOrtho;
D3DMATERIAL8 g_DefaultMaterial{};
D3DXMATRIX g_matCreatureWorld = identityMatrix();
D3DLIGHT8 g_EyeLight{};
int g_iUIState = 1;

void buildOrthoMatrix(float width, float height) {
    // Bottom is height and top is 0, so y runs down: at 800 x 600, pixel (0, 0) maps to (-1, 1).
    D3DXMatrixOrthoOffCenterLH(&g_matOrtho, 0.0f, width, height, 0.0f, 0.0f, 1.0f);
}

void initDefaultMaterial() {
    constexpr float kAmbient = 183.0f / 255.0f;
    g_DefaultMaterial = D3DMATERIAL8{};
    g_DefaultMaterial.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    g_DefaultMaterial.Ambient = {kAmbient, kAmbient, kAmbient, 1.0f};
}
