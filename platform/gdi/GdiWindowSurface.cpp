/*
 * Gives each window drawn on through GetDC an off-screen bitmap and copies pictures into it. GetDC
 * must come first: it creates the surface and fits its bitmap to the client area, while
 * RedrawWindow and copyWindowSurface merely look for an existing one. BitBlt copies into the
 * bitmap and, when presentation is on, passes a snapshot to the presenter. One lock guards the
 * table of surfaces and a separate lock in each surface guards its bitmap, so drawing on one
 * window does not hold up another.
 */
#include "platform/gdi/GdiWindowSurface.h"

#include "platform/gdi/GdiDeviceContext.h"
#include "platform/win/WinSurfacePresenter.h"
#include "platform/win/WinWindow.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

// The lock covers both the bitmap pointer, which GetDC may replace, and the pixels behind it.
struct GdiWindowSurface {
    std::mutex lock;
    std::unique_ptr<HBITMAP__> bitmap;
};

namespace {

// Window handles are never reused, so a surface stays with its window for the whole run.
std::mutex g_surfacesLock;
// Held by pointer so that a surface keeps its address as the map grows; device contexts store that
// address.
std::map<HWND, std::unique_ptr<GdiWindowSurface>> g_surfaces;

// The table lock is released on return. The pointer stays usable because no entry is erased here,
// but the bitmap still needs the surface's own lock.
GdiWindowSurface* surfaceOf(HWND window, bool create) {
    std::lock_guard<std::mutex> guard(g_surfacesLock);
    auto found = g_surfaces.find(window);
    if (found != g_surfaces.end()) {
        return found->second.get();
    }
    if (!create) {
        return nullptr;
    }
    auto& slot = g_surfaces[window];
    slot = std::make_unique<GdiWindowSurface>();
    return slot.get();
}

std::unique_ptr<HBITMAP__> newSurfaceBitmap(int width, int height) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = width;
    // Negative for top row first, the order copyWindowSurface promises.
    header.biHeight = -height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    return std::unique_ptr<HBITMAP__>(HBITMAP__::create(header));
}

// Takes no lock: for a window's surface the caller must hold it.
void copyPixels(HBITMAP__* dest, int x, int y, int width, int height, HBITMAP__* source, int sourceX,
                int sourceY) {
    // Clip against the source, then against the destination.
    if (sourceX < 0) {
        // Moving a negative source start to 0 shifts the destination by the same amount: x 5,
        // width 10 and sourceX -3 become x 8, width 7 and sourceX 0.
        x -= sourceX;
        width += sourceX;
        sourceX = 0;
    }
    if (sourceY < 0) {
        y -= sourceY;
        height += sourceY;
        sourceY = 0;
    }
    if (x < 0) {
        // Raises the source start, which is no longer negative, so this step cannot undo the one
        // above.
        sourceX -= x;
        width += x;
        x = 0;
    }
    if (y < 0) {
        sourceY -= y;
        height += y;
        y = 0;
    }
    // A rectangle wholly outside either bitmap ends with a size of zero or less, and the loops do
    // not run.
    width = std::min({width, source->width() - sourceX, dest->width() - x});
    height = std::min({height, source->height() - sourceY, dest->height() - y});
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const uint8_t* from = source->pixel(sourceX + column, sourceY + row);
            uint8_t* to = dest->pixel(x + column, y + row);
            // Blue, green and red are copied pixel by pixel because one bitmap may have 24 bits
            // and the other 32.
            std::memcpy(to, from, 3);
            if (dest->bitsPerPixel() == 32) {
                to[3] = 0;
            }
        }
    }
}

} // namespace

HDC GetDC(HWND window) {
    RECT client;
    // A window with an empty client area gets no context, as there is nothing to size a bitmap to.
    if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) {
        return nullptr;
    }
    GdiWindowSurface* surface = surfaceOf(window, true);
    {
        std::lock_guard<std::mutex> guard(surface->lock);
        HBITMAP__* bitmap = surface->bitmap.get();
        // An unchanged size keeps the bitmap and what was drawn on it.
        if (!bitmap || bitmap->width() != client.right || bitmap->height() != client.bottom) {
            surface->bitmap = newSurfaceBitmap(client.right, client.bottom);
        }
    }
    HDC dc = new HDC__;
    dc->window = window;
    // The context refers to the surface and not to its bitmap, so one obtained before a resize
    // draws into the new bitmap afterwards.
    dc->windowSurface = surface;
    return dc;
}

int ReleaseDC(HWND window, HDC dc) {
    // A memory context has no window surface and is refused here; DeleteDC is the call for those.
    if (!dc || !dc->windowSurface || dc->window != window) {
        return 0;
    }
    delete dc;
    return 1;
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop) {
    if (!dest || !source || rop != SRCCOPY || !source->bitmap() || width <= 0 || height <= 0) {
        return FALSE;
    }
    if (GdiWindowSurface* surface = dest->windowSurface) {
        const bool presenting = winSurfacePresentationOn(dest->window);
        // A copy is shown, so the presenter runs after the surface's lock is released and other
        // threads can draw meanwhile.
        std::vector<uint8_t> shown;
        int shownWidth = 0;
        int shownHeight = 0;
        {
            std::lock_guard<std::mutex> guard(surface->lock);
            if (!surface->bitmap) {
                return FALSE;
            }
            copyPixels(surface->bitmap.get(), x, y, width, height, source->bitmap(), sourceX, sourceY);
            if (presenting) {
                shownWidth = surface->bitmap->width();
                shownHeight = surface->bitmap->height();
                const uint8_t* bits = surface->bitmap->bits();
                // The whole surface is taken, not just the changed rectangle. At 32 bits a pixel
                // the rows need no padding, so width and height describe the bytes: 640 x 480 is
                // 2560 x 480 = 1228800.
                shown.assign(bits, bits + static_cast<size_t>(surface->bitmap->pitch()) * shownHeight);
            }
        }
        // Drawing on a window reaches the screen: the window's device shows its surface.
        if (presenting) {
            winPresentSurface(dest->window, shown.data(), shownWidth, shownHeight);
        }
        return TRUE;
    }
    if (!dest->bitmap()) {
        return FALSE;
    }
    copyPixels(dest->bitmap(), x, y, width, height, source->bitmap(), sourceX, sourceY);
    return TRUE;
}

// The rectangle and region are ignored and the whole surface is cleared. Without RDW_ERASE, or
// before GetDC has made a surface, it changes nothing and still gives TRUE.
BOOL RedrawWindow(HWND window, const RECT*, HRGN, UINT flags) {
    if (!IsWindow(window)) {
        return FALSE;
    }
    GdiWindowSurface* surface = surfaceOf(window, false);
    if (surface && (flags & RDW_ERASE)) {
        std::lock_guard<std::mutex> guard(surface->lock);
        if (surface->bitmap) {
            std::memset(surface->bitmap->bits(), 0,
                        static_cast<size_t>(surface->bitmap->pitch()) * surface->bitmap->height());
        }
    }
    return TRUE;
}

bool copyWindowSurface(HWND window, std::vector<uint8_t>* pixels, int* width, int* height) {
    GdiWindowSurface* surface = surfaceOf(window, false);
    // On a false return the outputs are left as they were.
    if (!surface || !pixels || !width || !height) {
        return false;
    }
    std::lock_guard<std::mutex> guard(surface->lock);
    HBITMAP__* bitmap = surface->bitmap.get();
    if (!bitmap) {
        return false;
    }
    *width = bitmap->width();
    *height = bitmap->height();
    // Copied under the lock, so the caller gets a picture that no BitBlt is halfway through
    // changing.
    const uint8_t* bits = bitmap->bits();
    pixels->assign(bits, bits + static_cast<size_t>(bitmap->pitch()) * bitmap->height());
    return true;
}
