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

// Full screen: the window covers its display, whose own mode stays, and its client area is width x
// height pixels, shown scaled with its aspect kept (ClientArea.h); mouse positions arrive in those
// pixels. Not full screen: a window of that client size, moved where needed to lie on its display.
bool sdlSetDisplayMode(HWND window, int width, int height, bool fullScreen);
// Leaves full screen (where the window is in it): the client area is the whole window again.
bool sdlLeaveFullScreen(HWND window);
bool sdlIsFullScreen(HWND window);
// Where the window's client area is shown in a picture of the whole window of width x height pixels
// (its GL drawable): all of it, or the centred rectangle of the client area's aspect.
RECT sdlClientPicture(HWND window, int width, int height);

// Called when a window gains or loses the focus or is minimised or restored, before the window hears of
// it (WM_ACTIVATEAPP): the graphics device loses and regains its output here. One listener; null
// removes it.
using WinFocusListener = void (*)(HWND window, bool active, bool minimised);
void winSetFocusListener(WinFocusListener listener);
