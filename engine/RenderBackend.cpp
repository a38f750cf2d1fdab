/*
 * Forwards the choice of renderer to the GL selector, without a fallback.
 */
#include "engine/RenderBackend.h"

#include "platform/d3d8/gl/D3D8GLSelect.h"

void selectRenderBackend() {
    d3d8SelectGLBackend();
}
