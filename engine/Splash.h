#pragma once
// The splash during start-up: a thread that paints two pictures on the main window with GDI while the
// main thread loads. It waits 1000 ms, then draws the first picture centred every 500 ms; once more
// than 5000 ms have passed since that wait, the second picture replaces it. It draws only into the
// window's GDI surface and never touches the graphics device itself: while it runs, the window layer
// hands each drawn surface to the window's device, which the main thread leaves free between its uses.

#include "platform/sys/WinTypes.h"

// Decodes the two JPEG pictures into bitmaps; a picture that fails to decode stays null and is not
// drawn.
void loadSplashBitmaps(const char* firstPath, const char* secondPath);
// Deletes the bitmaps; only while no splash thread runs.
void freeSplashBitmaps();

// Creates the stop and done events, loads the pictures and starts the thread on the window.
void startSplash(HWND window, const char* firstPath, const char* secondPath);
// Signals the stop event, waits for the done event, closes both events, joins the thread and frees the
// pictures. Nothing when no splash runs. The thread notices the stop within 50 ms of its clock, also
// during its first wait.
void stopSplash();
bool splashRunning();

// The thread's body: draws until the stop event is signalled, then signals the done event.
void splashThread(HWND window);

// Called on the splash thread after each picture drawn, with the picture (0 or 1) and the tick count.
using SplashDrawObserver = void (*)(int picture, DWORD tickCount);
// Set only while no splash runs; null removes it.
void setSplashDrawObserver(SplashDrawObserver observer);
