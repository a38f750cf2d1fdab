/*
 * Creates one hidden OpenGL window on the first call, offscreen unless SDL_VIDEODRIVER is already
 * set, and returns that pointer afterwards.
 */
#include "tests/platform/d3d8gl/D3D8GLTestDevice.h"

#include <SDL2/SDL.h>

SDL_Window* glTestWindow() {
    static SDL_Window* window = [] {
        if (!std::getenv("SDL_VIDEODRIVER")) {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        }
        SDL_Init(SDL_INIT_VIDEO);
        return SDL_CreateWindow("d3d8 gl test", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    }();
    return window;
}
