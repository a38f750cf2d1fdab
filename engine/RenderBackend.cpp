#include "engine/RenderBackend.h"

#include "platform/d3d8/Direct3DDevice8.h"
#include "platform/d3d8/gl/D3D8GLBackend.h"
#include "platform/win/SdlWindow.h"

#include <SDL2/SDL.h>
#include <memory>

void selectRenderBackend() {
    // The device draws through OpenGL 3.3 on the window's own context; headless runs get it from
    // SDL's offscreen driver over EGL (Mesa's software rasteriser).
    d3d8SetBackendFactory(std::make_shared<D3D8GLBackendFactory>());
    sdlSetWindowFlags(SDL_WINDOW_OPENGL);
    // Focus and minimising of the device's window decide when the device is lost.
    winSetFocusListener(d3d8WindowFocusChanged);
}
