#pragma once
// Drawing on a window with GDI: a window's device context draws into the window's surface, a 32-bit
// picture of its client area kept under a lock. Any thread may draw on it; whoever shows the window
// (or a test) reads it with copyWindowSurface. Nothing here touches the graphics device.

#include "platform/gdi/WinGdi.h"

#include <cstdint>
#include <vector>

struct HRGN__;
using HRGN = HRGN__*;

constexpr DWORD SRCCOPY = 0x00CC0020;

// RedrawWindow flags.
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;

// A device context on the window's surface, sized to the client area now (a resized window gets a
// new, black surface). Null for a window that does not exist.
HDC GetDC(HWND window);
// 1 when the context was the window's, else 0 (the context is then left alone).
int ReleaseDC(HWND window, HDC dc);

// Copies a rectangle of the bitmap selected into the source context into the destination (a memory
// context with a bitmap, or a window's context), clipped to both; SRCCOPY only. On a window whose
// surface presentation is on (platform/win/WinSurfacePresenter.h) the window's device then shows the
// surface.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);

// The window has no class background: with RDW_ERASE its surface becomes black. No message is sent,
// so a thread other than the window's may call it.
BOOL RedrawWindow(HWND window, const RECT* update, HRGN region, UINT flags);

// The window's surface as rows of B, G, R, X bytes, top row first; false when nothing was drawn on the
// window yet.
bool copyWindowSurface(HWND window, std::vector<uint8_t>* pixels, int* width, int* height);
