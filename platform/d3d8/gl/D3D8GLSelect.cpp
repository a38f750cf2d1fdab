#include "platform/d3d8/gl/D3D8GLSelect.h"

#include "platform/d3d8/Direct3DDevice8.h"
#include "platform/d3d8/gl/D3D8GLBackend.h"
#include "platform/win/SdlWindow.h"

#include <SDL2/SDL_video.h>
#include <memory>

namespace {

// Focus and minimising of the device's window decide when the device is lost. A focus change
// of a shown window also pins Mesa's driver that the OpenGL-capable window loaded: a run that ends
// before any device exists (a start-up failure) would otherwise unload it with the last window, and
// leak checkers would report the driver's blocks.
void focusChanged(HWND window, bool active, bool minimised) {
    d3d8GLPinDriver();
    d3d8WindowFocusChanged(window, active, minimised);
}

} // namespace

void d3d8SelectGLBackend() {
    // The device draws through OpenGL 3.3 on the window's own context; headless runs get it from
    // SDL's offscreen driver over EGL (Mesa's software rasteriser).
    d3d8SetBackendFactory(std::make_shared<D3D8GLBackendFactory>());
    sdlSetWindowFlags(SDL_WINDOW_OPENGL);
    winSetFocusListener(focusChanged);
}
