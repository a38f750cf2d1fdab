#include "engine/RenderBackend.h"

#include "platform/d3d8/D3D8NullBackend.h"

#include <memory>

void selectRenderBackend() {
    d3d8SetBackendFactory(std::make_shared<D3D8NullBackendFactory>());
}
