// The window layer's statics outlive exit's static destructors: the client's exit guard runs its
// shut-down after them, and a frame on the main thread pumps the messages while another thread's exit()
// runs them.

#include "platform/win/SdlWindow.h"
#include "platform/win/WinUser.h"
#include "platform/win/X11WindowWatch.h"
#include "tests/support/ExitTimeStatics.h"

#include <X11/X.h>

namespace {

HWND g_StaticsWindow = nullptr;
HCURSOR g_StaticsCursor = nullptr;

// The client's window asks for its close; these windows stay until they are destroyed.
LRESULT keepOpenProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return message == WM_CLOSE ? 0 : DefWindowProc(window, message, wParam, lParam);
}

void pumpEveryMessage() {
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessage(&message);
    }
}

bool closeAsked() {
    MSG message;
    return PeekMessage(&message, nullptr, WM_CLOSE, WM_CLOSE, PM_REMOVE) != FALSE;
}

void createStaticsWindow() {
    sdlSetWindowFlags(0);
    WNDCLASS windowClass = {};
    windowClass.lpfnWndProc = keepOpenProc;
    windowClass.hInstance = GetModuleHandle(nullptr);
    windowClass.lpszClassName = "statics";
    RegisterClass(&windowClass);
    g_StaticsWindow = CreateWindowEx(0, "statics", nullptr, WS_POPUP, 0, 0, 320, 240, nullptr, nullptr,
                                     GetModuleHandle(nullptr), nullptr);
}

// An X error that names no window closes every window once: the pump posts one WM_CLOSE and remembers
// the window as closed.
void closeEveryWindowOnce() {
    X11WindowWatch::instance().noteError(0, BadAccess, 0, 0);
    X11WindowWatch::instance().closeLostWindows();
    pumpEveryMessage();
}

} // namespace

TEST(WindowStatics, OutliveTheStaticDestructors) {
    const std::vector<ExitTimeStatic> statics = {
        {"window registry", createStaticsWindow,
         [] {
             RECT rect{};
             return IsWindow(g_StaticsWindow) && GetClientRect(g_StaticsWindow, &rect) && rect.right == 320 &&
                    rect.bottom == 240;
         }},
        {"cursors",
         [] {
             g_StaticsCursor =
                 static_cast<HCURSOR>(LoadImage(nullptr, MAKEINTRESOURCE(158), IMAGE_CURSOR, 0, 0, 0));
         },
         [] {
             SetCursor(g_StaticsCursor);
             return GetCursor() == g_StaticsCursor && DestroyCursor(g_StaticsCursor) &&
                    GetCursor() == nullptr;
         }},
        {"X11 window watch", closeEveryWindowOnce,
         [] {
             // The window closed already is not asked again.
             X11WindowWatch::instance().noteError(0, BadAccess, 0, 0);
             X11WindowWatch::instance().closeLostWindows();
             return !closeAsked();
         }},
    };
    expectStaticsOutliveExit(statics);
}
