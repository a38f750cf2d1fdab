#pragma once
// Narrows the device viewport to a window so that a widget draws clipped to its own rectangle while
// it keeps drawing in screen coordinates. The saved state is process-wide: clips do not nest.

#include "platform/d3d8/d3d8.h"

// Saves the viewport and the view transform, then narrows the viewport to the rectangle (screen
// pixels) and scales the view so that the screen's orthographic projection maps the rectangle onto
// it. False, with the device unchanged, when the rectangle starts right of or below the viewport or
// reaches beyond its left or top edge.
bool clipViewportToWindow(IDirect3DDevice8* device, float x, float y, float width, float height);
// Puts back the viewport and the view transform saved by the last clip.
void restoreViewport(IDirect3DDevice8* device);
