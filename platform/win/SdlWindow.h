#pragma once
// What the graphics back ends need of a window: the SDL window behind it and the display mode.

#include "platform/sys/WinTypes.h"

#include <cstdint>

struct SDL_Window;

// Null for a destroyed window, the desktop or a bad handle.
SDL_Window* sdlWindowOf(HWND window);
HWND windowOfSdlWindow(uint32_t sdlWindowId);

// SDL window flags added to every window created from now on (default SDL_WINDOW_OPENGL, so that
// the GL back end can create its context on it; a window that cannot be OpenGL-capable is created
// without it). Set GL framebuffer attributes (SDL_GL_SetAttribute) before creating the window.
void sdlSetWindowFlags(uint32_t flags);

// Full screen at the display mode nearest width x height, or a window of that client size.
// Posts WM_DISPLAYCHANGE to the window when the display mode changed.
bool sdlSetDisplayMode(HWND window, int width, int height, bool fullScreen);
bool sdlIsFullScreen(HWND window);

// Called when a window gains or loses the focus or is minimised or restored, before the window hears of
// it (WM_ACTIVATEAPP): the graphics device loses and regains its output here. One listener; null
// removes it.
using WinFocusListener = void (*)(HWND window, bool active, bool minimised);
void winSetFocusListener(WinFocusListener listener);
