/*
 * Paints two start-up pictures on a window from a second thread while the calling thread goes on
 * working. startSplash creates the stop and done events and loads the bitmaps before the thread
 * exists, and stopSplash frees them once it has finished drawing, so the thread reads these
 * globals without a lock. The thread alternates between drawing and waiting for the stop event,
 * then answers with the done event. Start and stop belong on one controlling thread.
 */
#include "engine/Splash.h"

#include "engine/JpegImage.h"
#include "engine/Log.h"
#include "platform/gdi/GdiWindowSurface.h"
#include "platform/sys/SysClock.h"
#include "platform/sys/SysEvent.h"
#include "platform/win/WinSurfacePresenter.h"
#include "platform/win/WinWindow.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace {

constexpr DWORD kFirstWait = 1000;
constexpr DWORD kPictureInterval = 500;
constexpr DWORD kSecondPictureAfter = 5000;
// The waits end at once on a stop, also the first; slices keep a manual clock's steps small.
constexpr DWORD kWaitSlice = 50;

HBITMAP g_hSplashBitmaps[2] = {};
HANDLE g_hSplashStop = nullptr;
HANDLE g_hSplashDone = nullptr;
std::thread g_SplashThread;
HWND g_hSplashWindow = nullptr;
SplashDrawObserver g_pDrawObserver = nullptr;

HBITMAP loadPicture(const char* path) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = LoadJpegToDib(path, dc);
    DeleteDC(dc);
    return bitmap;
}

// Waits on the process clock; true as soon as the stop event was signalled.
bool waitForStop(DWORD milliseconds) {
    // A wait of 120 ms runs as 50, 50 and 20. A wait of 0 returns false without looking at the
    // event.
    for (DWORD waited = 0; waited < milliseconds;) {
        DWORD step = std::min(kWaitSlice, milliseconds - waited);
        if (sysSleepUntilSignalled(g_hSplashStop, step)) {
            return true;
        }
        waited += step;
    }
    return false;
}

void drawCentred(HWND window, HDC windowDC, HDC memoryDC, int picture) {
    HBITMAP bitmap = g_hSplashBitmaps[picture];
    BITMAP size{};
    RECT client{};
    if (!bitmap || !GetObjectA(bitmap, sizeof(size), &size) || !GetClientRect(window, &client)) {
        return;
    }
    SelectObject(memoryDC, bitmap);
    // A picture larger than the client area gets a negative offset and is cut equally on both
    // sides: 1280 pixels in a 1024 pixel window start at -128.
    BitBlt(windowDC, (client.right - size.bmWidth) / 2, (client.bottom - size.bmHeight) / 2, size.bmWidth,
           size.bmHeight, memoryDC, 0, 0, SRCCOPY);
    if (g_pDrawObserver) {
        g_pDrawObserver(picture, GetTickCount());
    }
}

} // namespace

void loadSplashBitmaps(const char* firstPath, const char* secondPath) {
    g_hSplashBitmaps[0] = loadPicture(firstPath);
    g_hSplashBitmaps[1] = loadPicture(secondPath);
}

void freeSplashBitmaps() {
    for (HBITMAP& bitmap : g_hSplashBitmaps) {
        if (bitmap) {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
    }
}

void splashThread(HWND window) {
    HDC windowDC = GetDC(window);
    HDC memoryDC = CreateCompatibleDC(windowDC);
    if (windowDC) {
        SetBkColor(windowDC, RGB(0, 0, 0));
    }
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    if (windowDC && !waitForStop(kFirstWait)) {
        DWORD start = GetTickCount();
        int picture = 0;
        do {
            // The unsigned difference stays right when the tick count wraps. With exact 500 ms
            // steps the draw at 5000 still shows picture 0 and the one at 5500 is the first with
            // picture 1.
            if (picture == 0 && GetTickCount() - start > kSecondPictureAfter) {
                picture = 1;
            }
            drawCentred(window, windowDC, memoryDC, picture);
        } while (!waitForStop(kPictureInterval));
    } else if (!windowDC) {
        // Nothing to draw on: wait for the stop all the same, so the start-up's order holds.
        WaitForSingleObject(g_hSplashStop, INFINITE);
    }
    SelectObject(memoryDC, static_cast<HBITMAP>(nullptr));
    // The memory DC goes before the done event is set: GDI does not delete a bitmap that is still
    // selected into a DC, and stopSplash deletes both bitmaps afterwards.
    DeleteDC(memoryDC);
    ReleaseDC(window, windowDC);
    SetEvent(g_hSplashDone);
}

void startSplash(HWND window, const char* firstPath, const char* secondPath) {
    if (splashRunning()) {
        return;
    }
    // Both events are auto-reset: one successful wait uses up the signal, so the thread must leave
    // after the first true from waitForStop and not wait again.
    g_hSplashStop = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    g_hSplashDone = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    loadSplashBitmaps(firstPath, secondPath);
    // The pictures reach the screen through the window's device, which this thread leaves alone
    // between its own uses until the splash ends.
    g_hSplashWindow = window;
    winBeginSurfacePresentation(window);
    try {
        g_SplashThread = std::thread(splashThread, window);
    } catch (const std::system_error& error) {
        logDebug("Splash thread not started: %s\n", error.what());
        // stopSplash does nothing without a joinable thread, so the events, bitmaps and
        // presentation are undone here.
        CloseHandle(g_hSplashStop);
        CloseHandle(g_hSplashDone);
        g_hSplashStop = g_hSplashDone = nullptr;
        freeSplashBitmaps();
        winEndSurfacePresentation(window);
    }
}

void stopSplash() {
    if (!splashRunning()) {
        return;
    }
    SetEvent(g_hSplashStop);
    WaitForSingleObject(g_hSplashDone, INFINITE);
    CloseHandle(g_hSplashStop);
    CloseHandle(g_hSplashDone);
    g_hSplashStop = g_hSplashDone = nullptr;
    g_SplashThread.join();
    winEndSurfacePresentation(g_hSplashWindow);
    g_hSplashWindow = nullptr;
    freeSplashBitmaps();
}

// Stays true after the thread's body has ended, until stopSplash joins it.
bool splashRunning() {
    return g_SplashThread.joinable();
}

void setSplashDrawObserver(SplashDrawObserver observer) {
    g_pDrawObserver = observer;
}
