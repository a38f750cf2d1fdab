// Opens the client's kind of window (a top-most pop-up with the cursor set), prints every message it
// gets, and ends on Escape, on closing, or after --seconds N. With --script it types and clicks by
// itself through the test input, so it also runs headless (SDL_VIDEODRIVER=offscreen).
#include "platform/sys/SysClock.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/WinTestInput.h"
#include "platform/win/WinUser.h"

#include <SDL2/SDL_mouse.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A null result marks a message that is not listed. demoProc then prints nothing for it but still
// handles it.
const char* messageName(UINT message) {
    switch (message) {
    case WM_CREATE:
        return "WM_CREATE";
    case WM_DESTROY:
        return "WM_DESTROY";
    case WM_CLOSE:
        return "WM_CLOSE";
    case WM_ACTIVATEAPP:
        return "WM_ACTIVATEAPP";
    case WM_DISPLAYCHANGE:
        return "WM_DISPLAYCHANGE";
    case WM_KEYDOWN:
        return "WM_KEYDOWN";
    case WM_KEYUP:
        return "WM_KEYUP";
    case WM_CHAR:
        return "WM_CHAR";
    case WM_SYSKEYDOWN:
        return "WM_SYSKEYDOWN";
    case WM_SYSKEYUP:
        return "WM_SYSKEYUP";
    case WM_SYSCHAR:
        return "WM_SYSCHAR";
    case WM_TIMER:
        return "WM_TIMER";
    case WM_MOUSEMOVE:
        return "WM_MOUSEMOVE";
    case WM_LBUTTONDOWN:
        return "WM_LBUTTONDOWN";
    case WM_LBUTTONUP:
        return "WM_LBUTTONUP";
    case WM_LBUTTONDBLCLK:
        return "WM_LBUTTONDBLCLK";
    case WM_RBUTTONDOWN:
        return "WM_RBUTTONDOWN";
    case WM_RBUTTONUP:
        return "WM_RBUTTONUP";
    case WM_MBUTTONDOWN:
        return "WM_MBUTTONDOWN";
    case WM_MBUTTONUP:
        return "WM_MBUTTONUP";
    default:
        return nullptr;
    }
}

LRESULT demoProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (const char* name = messageName(message)) {
        // The mask keeps the low 32 bits, so an lParam that was sign-extended to 64 bits still
        // prints as eight digits.
        printf("%-16s wParam 0x%02lx lParam 0x%08lx\n", name, static_cast<unsigned long>(wParam),
               static_cast<unsigned long>(lParam) & 0xFFFFFFFFul);
    }
    // Escape only destroys the window. The WM_DESTROY that follows posts the quit message, so this
    // way out and the time limit in main end the loop along the same path.
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        DestroyWindow(window);
        return 1;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 1;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// Key presses and text are injected separately, so a typed letter needs both calls. The order
// matters at the end: Escape makes demoProc destroy the window, so any further input has to go
// before it.
void playScript(HWND window) {
    winInjectKey(window, SDL_SCANCODE_A, true);
    winInjectText(window, "a");
    winInjectKey(window, SDL_SCANCODE_A, false);
    // Text outside ASCII, one two-byte and one three-byte UTF-8 sequence, sent without any key
    // press.
    winInjectText(window, "\xC3\xA5\xE2\x82\xAC");
    winInjectMouseMove(window, 400, 300);
    // Two quick clicks on the same spot. Because the class has CS_DBLCLKS, the second press can
    // arrive as a double click.
    for (int i = 0; i < 2; ++i) {
        winInjectMouseButton(window, SDL_BUTTON_LEFT, true);
        winInjectMouseButton(window, SDL_BUTTON_LEFT, false);
    }
    winInjectKey(window, SDL_SCANCODE_ESCAPE, true);
}

} // namespace

int main(int argc, char** argv) {
    bool script = false;
    DWORD seconds = 0;
    // A --seconds without a value after it is ignored. atoi gives 0 for text that is not a number,
    // and 0 means no time limit.
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--script") == 0) {
            script = true;
        } else if (strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = static_cast<DWORD>(atoi(argv[++i]));
        }
    }
    HINSTANCE instance = GetModuleHandle(nullptr);
    WNDCLASS windowClass = {};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = demoProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIcon(instance, MAKEINTRESOURCE(136));
    windowClass.lpszClassName = "pod4";
    if (!RegisterClass(&windowClass)) {
        return 1;
    }
    sdlSetWindowFlags(0);
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    // Created without WS_VISIBLE at half the screen's size. The SetWindowPos below gives the final
    // 800 by 600, centres it and shows it; on a 1920 by 1080 screen it lands at (560, 240).
    HWND window = CreateWindowEx(WS_EX_TOPMOST, "pod4", nullptr, WS_POPUP, 0, 0, width / 2, height / 2,
                                 nullptr, nullptr, instance, nullptr);
    if (!window) {
        return 1;
    }
    SetCursor(LoadCursor(instance, MAKEINTRESOURCE(158)));
    SetWindowText(window, "Velkari Reruva window demo");
    SetWindowPos(window, HWND_TOPMOST, (width - 800) / 2, (height - 600) / 2, 800, 600, SWP_SHOWWINDOW);
    SetTimer(window, 1, 1000, nullptr);
    if (script) {
        playScript(window);
    }
    DWORD start = timeGetTime();
    MSG message;
    bool done = false;
    while (!done) {
        // PeekMessage does not wait, so the time limit below is checked even when no message
        // arrives. WM_QUIT leaves the inner loop before it is dispatched.
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                done = true;
                break;
            }
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
        // The unsigned difference stays right when the millisecond clock wraps around. IsWindow
        // keeps an already destroyed window from being destroyed again, and the quit message is
        // picked up on the next round.
        if (seconds && timeGetTime() - start >= seconds * 1000 && IsWindow(window)) {
            DestroyWindow(window);
        }
        Sleep(5);
    }
    winShutdown();
    return 0;
}
