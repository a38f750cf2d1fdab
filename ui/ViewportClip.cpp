/*
 * Confines drawing to a rectangle by shrinking the device viewport and replacing the view matrix
 * with one that cancels the shrink. The clip stores the old state in file-level globals before it
 * tests the rectangle, and the restore writes those globals back. Each successful clip therefore
 * needs its restore before the next clip, which would otherwise save the narrowed state.
 */
#include "ui/ViewportClip.h"

#include "platform/d3dx/d3dx8.h"

namespace {

D3DVIEWPORT8 g_SavedViewport{};
D3DXMATRIX g_matSavedView;
D3DVIEWPORT8 g_ClipViewport{};

// The clipped extent along one side: what is left of the screen from the start, or the size.
DWORD clippedExtent(float start, float size, DWORD screen) {
    if (start + size > static_cast<float>(screen)) {
        return screen - static_cast<DWORD>(static_cast<int>(start));
    }
    return static_cast<DWORD>(static_cast<int>(size));
}

} // namespace

bool clipViewportToWindow(IDirect3DDevice8* device, float x, float y, float width, float height) {
    device->GetTransform(D3DTS_VIEW, &g_matSavedView);
    device->GetViewport(&g_SavedViewport);
    g_ClipViewport = g_SavedViewport;
    const DWORD screenWidth = g_SavedViewport.Width;
    const DWORD screenHeight = g_SavedViewport.Height;
    // Must precede clippedExtent: a start past the edge would make its unsigned subtraction wrap,
    // as 800 - 900 does.
    if (x >= static_cast<float>(screenWidth)) {
        return false;
    }
    g_ClipViewport.Width = clippedExtent(x, width, screenWidth);
    if (y >= static_cast<float>(screenHeight)) {
        return false;
    }
    g_ClipViewport.Height = clippedExtent(y, height, screenHeight);
    // A rectangle thinner than a pixel has nothing to draw (and would scale the view by 1 / 0).
    if (x + width <= 0.0f || x < 0.0f || y + height <= 0.0f || y < 0.0f || g_ClipViewport.Width == 0 ||
        g_ClipViewport.Height == 0) {
        return false;
    }
    g_ClipViewport.X = static_cast<DWORD>(static_cast<int>(x));
    g_ClipViewport.Y = static_cast<DWORD>(static_cast<int>(y));
    device->SetViewport(&g_ClipViewport);

    D3DXMATRIX translation;
    D3DXMATRIX scaling;
    D3DXMATRIX view;
    D3DXMatrixTranslation(&translation, -x, -y, 0.0f);
    D3DXMatrixScaling(&scaling, static_cast<float>(screenWidth) / static_cast<float>(g_ClipViewport.Width),
                      static_cast<float>(screenHeight) / static_cast<float>(g_ClipViewport.Height), 1.0f);
    // Translation comes first so the offset is scaled too. With x = 700, width 200 and a screen
    // width of 800, 100 columns remain and the scale is 8: 700 maps to 0, 800 to 800.
    D3DXMatrixMultiply(&view, &translation, &scaling);
    device->SetTransform(D3DTS_VIEW, &view);
    return true;
}

void restoreViewport(IDirect3DDevice8* device) {
    device->SetViewport(&g_SavedViewport);
    device->SetTransform(D3DTS_VIEW, &g_matSavedView);
}
