#pragma once
// The mouse cursor: pictures loaded from the executable's resources, the display counter, the
// position on the screen and the clip rectangle.

#include "platform/win/WinWindow.h"

// LoadImage.
constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_SHARED = 0x8000;

constexpr DWORD CURSOR_SHOWING = 0x00000001;

struct CURSORINFO {
    DWORD cbSize;
    DWORD flags;
    HCURSOR hCursor;
    POINT ptScreenPos;
};

// Cursors and icons from the executable's resources ("CURSOR" and "ICON" pictures, see WinResource.h).
// LoadImage makes a new handle unless LR_SHARED is given; LoadCursor and LoadIcon return one shared
// handle per id, which DestroyCursor leaves alone. Null when there is no such picture.
HANDLE LoadImage(HINSTANCE instance, LPCSTR name, UINT type, int width, int height, UINT flags);
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
BOOL DestroyCursor(HCURSOR cursor);
BOOL DestroyIcon(HICON icon);

// Shows the picture (null: no cursor); returns the previous one. An unknown handle changes nothing.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Raises or lowers the display counter (starts at 0) and returns it; the cursor shows while it is >= 0.
// While it is hidden, the mouse runs in relative mode: the pointer cannot leave the window, and moves
// are reported from the layer's own cursor position, which SetCursorPos places.
int ShowCursor(BOOL show);
// Screen pixels. The move is reported to the window under it as WM_MOUSEMOVE like a real one.
BOOL SetCursorPos(int x, int y);
BOOL GetCursorPos(POINT* point);
BOOL GetCursorInfo(CURSORINFO* info);
// Keeps the cursor inside the rectangle (screen pixels); null releases it (the whole screen).
BOOL ClipCursor(const RECT* rect);
BOOL GetClipCursor(RECT* rect);
UINT GetDoubleClickTime();
