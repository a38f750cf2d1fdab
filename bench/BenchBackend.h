#pragma once
// The back end the drawing benchmarks run on: the device in full-screen mode (no desktop window to
// fit) on OpenGL offscreen (Mesa) or on the null back end, with the window flags each needs.

#include "engine/D3DWrapper.h"
#include "platform/d3d8/D3D8NullBackend.h"
#include "platform/d3d8/gl/D3D8GLBackend.h"
#include "platform/win/SdlWindow.h"

#include <SDL2/SDL.h>
#include <memory>

inline void useGLBenchBackend() {
    g_bFullScreenDevice = true;
    d3d8SetBackendFactory(std::make_shared<D3D8GLBackendFactory>());
    sdlSetWindowFlags(SDL_WINDOW_OPENGL);
}

inline void useNullBenchBackend() {
    g_bFullScreenDevice = true;
    d3d8SetBackendFactory(std::make_shared<D3D8NullBackendFactory>());
    sdlSetWindowFlags(0);
}
