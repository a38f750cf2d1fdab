#pragma once
// What another thread draws on a window with GDI (the splash during start-up) reaches the screen through
// the window's graphics device: the device registers itself as the window's surface presenter, and while
// presentation is on, every GDI drawing on the window hands the window's surface to it. Presentation is
// switched on and off by the device's own thread between its uses of the device, so the presenter can
// take the device's output from another thread without racing it.

#include "platform/sys/WinTypes.h"

#include <cstdint>
#include <vector>

struct WinSurfacePresenter {
    void* owner = nullptr;
    // Called on the device's thread: from now on other threads may present (begin) or not (end).
    void (*begin)(void* owner) = nullptr;
    void (*end)(void* owner) = nullptr;
    // Shows a picture of rows of B, G, R, X bytes, top row first; false when it could not.
    bool (*present)(void* owner, const uint8_t* bgrx, int width, int height) = nullptr;
    // What the window shows now, in the same layout; false when it cannot be read.
    bool (*read)(void* owner, std::vector<uint8_t>* bgrx, int* width, int* height) = nullptr;
};

// Registers the window's presenter (a copy is kept), replacing an earlier one.
void winSetSurfacePresenter(HWND window, const WinSurfacePresenter& presenter);
// Removes the window's presenter when it is the owner's; waits for a presentation in course to end.
void winRemoveSurfacePresenter(HWND window, void* owner);
// Switches presentation on or off; false when the window has no presenter.
bool winBeginSurfacePresentation(HWND window);
void winEndSurfacePresentation(HWND window);
bool winSurfacePresentationOn(HWND window);
// Hands a picture to the window's presenter while presentation is on; false otherwise.
bool winPresentSurface(HWND window, const uint8_t* bgrx, int width, int height);
// The pixels the window shows, read through its presenter; false without one.
bool winReadWindowPixels(HWND window, std::vector<uint8_t>* bgrx, int* width, int* height);
