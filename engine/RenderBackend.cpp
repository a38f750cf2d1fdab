#include "engine/RenderBackend.h"

#include "platform/d3d8/D3D8NullBackend.h"
#include "platform/d3d8/Direct3DDevice8.h"
#include "platform/win/SdlWindow.h"

#include <memory>

void selectRenderBackend() {
    d3d8SetBackendFactory(std::make_shared<D3D8NullBackendFactory>());
    // Focus and minimising of the device's window decide when the device is lost.
    winSetFocusListener(d3d8WindowFocusChanged);
}
