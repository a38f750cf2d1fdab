#include "engine/RenderBackend.h"

#include "platform/d3d8/D3D8NullBackend.h"
#include "platform/d3d8/Direct3DDevice8.h"
#include "platform/win/SdlWindow.h"

#include <memory>

void selectRenderBackend() {
    d3d8SetBackendFactory(std::make_shared<D3D8NullBackendFactory>());
    // The null back end draws nothing, so the window needs no OpenGL surface.
    sdlSetWindowFlags(0);
    // Focus and minimising of the device's window decide when the device is lost.
    winSetFocusListener(d3d8WindowFocusChanged);
}
