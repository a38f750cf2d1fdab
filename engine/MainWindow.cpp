/*
 * Runs the program's window from launch to exit. WinMain checks the launch token, creates the
 * window, calls the initGame hook and then loops over messages and frames. mainWndProc turns
 * window messages into calls on g_pWindowInput and the hooks, so setShellHooks has to run before
 * WinMain. While g_iDeviceResetState is not 0, pointer moves and the releases of held buttons are
 * parked in g_DueMove and g_HeldButtons; the first message after the device is usable again
 * delivers them ahead of itself.
 */
#include "engine/MainWindow.h"

#include "engine/CommandLine.h"
#include "engine/D3DWrapper.h"
#include "engine/FatalExit.h"
#include "engine/LaunchToken.h"
#include "engine/Log.h"

#include <utility>

WindowInput* g_pWindowInput = nullptr;
HINSTANCE g_hInstance = nullptr;
HWND g_hWnd = nullptr;
int g_bAppActive = 0;
HCURSOR g_hCursors[kCursorCount] = {};
HCURSOR g_hCursor = nullptr;
RECT g_rcSavedClip = {};
// Set after mouse look moves the pointer, so that the move message this causes is not taken for
// the player's.
BYTE g_bIgnoreNextMouseMove = 0;
float g_fMouseLookDX = 0.0f;
float g_fMouseLookDY = 0.0f;
float g_fLastMouseMessageX = 0.0f;
float g_fLastMouseMessageY = 0.0f;
int g_bCursorShowToggle = 1;
int g_iDeviceResetState = 0;
BYTE g_bMouseLook = 0;
float g_fMouseX = 0.0f;
float g_fMouseY = 0.0f;
float g_fCursorRestoreX = 0.0f;
float g_fCursorRestoreY = 0.0f;

namespace {

ShellHooks g_ShellHooks;

constexpr WORD kCursorIds[kCursorCount] = {105, 147, 148, 158, 106, 149, 104, 138, 142, 144, 146};
// An index into kCursorIds, not a resource id: entry 3 is resource 158.
constexpr int kNormalCursor = 3;
constexpr WORD kIconId = 136;

void showWrongLaunchMessage() {
    MessageBox(GetDesktopWindow(), "This file cannot be run. Run VelkariZadozu.exe.", nullptr,
               MB_OK | MB_ICONWARNING);
}

bool cursorShowing() {
    CURSORINFO info{};
    info.cbSize = sizeof(info);
    return GetCursorInfo(&info) && (info.flags & CURSOR_SHOWING);
}

// ShowCursor only counts up or down, and the cursor is hidden while the count is negative. Earlier
// calls may have raised it by more than one, so this repeats until it passes below 0.
void hideCursor() {
    while (ShowCursor(FALSE) >= 0) {
    }
}

void showCursor() {
    while (ShowCursor(TRUE) < 0) {
    }
}

void exitGame() {
    if (g_ShellHooks.exitGame) {
        g_ShellHooks.exitGame();
    }
}

// Activation presents once to learn the device's state. A lost device sets g_iDeviceResetState to
// 1, which makes mainWndProc hold back input; losing activation only records the flag, which stops
// renderFrame in the loop.
void onActivateApp(WPARAM active) {
    setAppActive(static_cast<int>(active));
    if (!active) {
        return;
    }
    if (IDirect3DDevice8* device = g_D3DWrapper.m_pDevice) {
        HRESULT result = device->Present(nullptr, nullptr, nullptr, nullptr);
        if (result == D3DERR_DEVICELOST) {
            logDebug("ActiveApp DX8 Present Result: %s\n", DXGetErrorString8(result));
            g_iDeviceResetState = 1;
        } else if (result == D3DERR_INVALIDCALL) {
            logDebug("Unknown error with DX %s. Exiting game\n", DXGetErrorString8(result));
            exitAfterOrderlyShutdown(-1);
        }
    }
    reloadCursors();
}

void onMouseMove(HWND window, LPARAM lParam) {
    if (g_bIgnoreNextMouseMove) {
        g_bIgnoreNextMouseMove = 0;
        return;
    }
    const float x = static_cast<float>(GET_X_LPARAM(lParam));
    const float y = static_cast<float>(GET_Y_LPARAM(lParam));
    g_fLastMouseMessageX = x;
    g_fLastMouseMessageY = y;
    // In mouse look g_fMouseX and g_fMouseY stay fixed as the anchor. With the anchor at 400, 300
    // and a message at 407, 298 the deltas are 7 and -2; the pointer then goes back to the anchor,
    // so the next message is again measured from there.
    if (g_bMouseLook) {
        g_fMouseLookDX = x - g_fMouseX;
        g_fMouseLookDY = y - g_fMouseY;
        POINT anchor{static_cast<LONG>(g_fMouseX), static_cast<LONG>(g_fMouseY)};
        ClientToScreen(window, &anchor);
        SetCursorPos(anchor.x, anchor.y);
        g_bIgnoreNextMouseMove = 1;
        if (cursorShowing()) {
            hideCursor();
        }
        return;
    }
    g_fMouseX = x;
    g_fMouseY = y;
    if (g_ShellHooks.clampMousePosition) {
        g_ShellHooks.clampMousePosition();
    }
    if (g_pWindowInput) {
        g_pWindowInput->BuildDrawList();
        g_pWindowInput->OnMouseMove();
    }
    // After mouse look has ended the cursor is still hidden: the pointer is moved first and shown
    // second, so it does not flash at the anchor.
    if (!cursorShowing()) {
        SetCursorPos(static_cast<int>(g_fCursorRestoreX), static_cast<int>(g_fCursorRestoreY));
        showCursor();
    }
}

// WM_KEYUP is not in the list, so key releases reach the interface even while the device is lost.
bool isBlockedWhileDeviceLost(UINT message) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return true;
    default:
        return false;
    }
}

// The buttons whose press the interface heard and whose release it has not heard yet, and releases that
// came for them while the device was lost.
struct HeldButtons {
    bool left = false;
    bool right = false;
    bool leftReleaseDue = false;
    bool rightReleaseDue = false;
};
HeldButtons g_HeldButtons;

// The last pointer move that came while the device was lost: the interface hears it once the device is
// usable again. Dropped, it left the interface with the pointer where it was before the loss, and a
// click that came with no move after it (a click on the menu while the start-up's device loss lasted,
// then every click at the same place) went to that old place.
struct DueMove {
    bool due = false;
    LPARAM position = 0;
};
DueMove g_DueMove;

void onButton(UINT message) {
    const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP;
    const bool down = message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN;
    // The held state changes only when the interface really heard the message; keepForLater relies
    // on it to tell which releases are owed.
    if (g_pWindowInput) {
        g_pWindowInput->BuildDrawList();
        if (left) {
            g_pWindowInput->OnLButton(down);
        } else {
            g_pWindowInput->OnRButton(down);
        }
        (left ? g_HeldButtons.left : g_HeldButtons.right) = down;
    }
    if (down) {
        toggleCursorShow();
    }
}

// A pointer move, and a release of a held button, that come while the device is lost wait until the
// device is usable again. A release dropped left the interface holding the button, which then took the
// next press for the same one: the press that chooses a display mode is released during the reset, and the
// first click after every mode change did nothing.
void keepForLater(UINT message, LPARAM lParam) {
    if (message == WM_MOUSEMOVE) {
        g_DueMove = {true, lParam};
    } else if (message == WM_LBUTTONUP && g_HeldButtons.left) {
        g_HeldButtons.leftReleaseDue = true;
    } else if (message == WM_RBUTTONUP && g_HeldButtons.right) {
        g_HeldButtons.rightReleaseDue = true;
    }
}

// The move first (unless a newer one is the message now): a release due goes where the pointer was last.
void handOnDueInput(HWND window, UINT message) {
    // std::exchange clears each flag before the handler runs, so a message sent from inside the
    // handler cannot deliver it twice. Standing left of &&, it also discards the parked move when
    // a newer one is being handled.
    if (std::exchange(g_DueMove.due, false) && message != WM_MOUSEMOVE) {
        onMouseMove(window, g_DueMove.position);
    }
    if (std::exchange(g_HeldButtons.leftReleaseDue, false)) {
        onButton(WM_LBUTTONUP);
    }
    if (std::exchange(g_HeldButtons.rightReleaseDue, false)) {
        onButton(WM_RBUTTONUP);
    }
}

void runMessageLoop() {
    bool done = false;
    MSG message{};
    while (!done) {
        serviceExitRequest();
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // The queue is still drained after this; the test below then skips the frame, so
                // none is drawn after the quit message.
                done = true;
                continue;
            }
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
        if (g_bAppActive && !done && g_ShellHooks.renderFrame) {
            g_ShellHooks.renderFrame();
        }
    }
}

// Sizes the window so that the client area is 800 x 600. The first call makes the outer size 800 x
// 600; the borders, outer minus client, are then added once more. With borders of 6 in all, the
// client is 794 wide and the width becomes 800 + 6 = 806.
void placeMainWindow(HWND window) {
    SetWindowPos(window, nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
    RECT outer{};
    RECT client{};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    const int width = 2 * (outer.right - outer.left) - (client.right - client.left);
    const int height = 2 * (outer.bottom - outer.top) - (client.bottom - client.top);
    SetWindowPos(window, HWND_TOPMOST, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, SWP_SHOWWINDOW);
    EnableWindow(window, TRUE);
}

} // namespace

void setShellHooks(const ShellHooks& hooks) {
    g_ShellHooks = hooks;
}

bool registerWindowClass(const char* className, WNDPROC windowProc, HINSTANCE instance, WORD iconId) {
    WNDCLASS windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIcon(instance, MAKEINTRESOURCE(iconId));
    windowClass.lpszClassName = className;
    return RegisterClass(&windowClass) != 0;
}

// CreateWindowEx calls the window procedure with WM_CREATE before it returns, so g_hWnd is not yet
// set there.
HWND createMainWindow(const char* className, DWORD style, HINSTANCE instance) {
    return CreateWindowEx(WS_EX_TOPMOST, className, "", style, 0, 0, GetSystemMetrics(SM_CXSCREEN) / 2,
                          GetSystemMetrics(SM_CYSCREEN) / 2, nullptr, nullptr, instance, nullptr);
}

// The cursor is taken off the screen first because DestroyCursor must not be given one in use.
// loadCursors sets g_hCursor back to the normal cursor, so that is the shape shown afterwards.
void reloadCursors() {
    SetCursor(nullptr);
    unloadCursors();
    loadCursors();
    SetCursor(g_hCursor);
}

void loadCursors() {
    for (int i = 0; i < kCursorCount; ++i) {
        g_hCursors[i] = static_cast<HCURSOR>(LoadImage(g_hInstance, MAKEINTRESOURCE(kCursorIds[i]),
                                                       IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_DEFAULTCOLOR));
    }
    g_hCursor = g_hCursors[kNormalCursor];
}

void unloadCursors() {
    for (HCURSOR& cursor : g_hCursors) {
        if (cursor) {
            DestroyCursor(cursor);
            cursor = nullptr;
        }
    }
}

void setAppActive(int active) {
    g_bAppActive = active;
}

// Calls take turns raising and lowering the display count, so they move it by at most one in
// total.
void toggleCursorShow() {
    ShowCursor(g_bCursorShowToggle);
    g_bCursorShowToggle = g_bCursorShowToggle ? 0 : 1;
}

void onTimerMessage(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_TIMER && g_ShellHooks.onSoundTimer) {
        g_ShellHooks.onSoundTimer(static_cast<UINT_PTR>(wParam));
    }
}

LRESULT mainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_iDeviceResetState != 0 && isBlockedWhileDeviceLost(message)) {
        keepForLater(message, lParam);
        return 1;
    }
    if (g_iDeviceResetState == 0) {
        handOnDueInput(window, message);
    }
    switch (message) {
    case WM_CREATE:
        // Kept for WM_DESTROY, which gives the pointer back the clip area it had before this
        // window.
        GetClipCursor(&g_rcSavedClip);
        g_HeldButtons = HeldButtons{};
        g_DueMove = DueMove{};
        return 1;
    case WM_DESTROY:
        ClipCursor(&g_rcSavedClip);
        exitGame();
        PostQuitMessage(0);
        return 1;
    case WM_ACTIVATEAPP:
        onActivateApp(wParam);
        return 1;
    case WM_DISPLAYCHANGE:
        logDebug("_________________________ChangeDisplaySettings\n");
        reloadCursors();
        return 1;
    case WM_SETCURSOR:
    // Handled here so that DefWindowProc neither changes the cursor that SetCursor chose nor beeps
    // for an Alt key combination.
    case WM_SYSCHAR:
        return 1;
    case WM_KEYDOWN:
        if (g_pWindowInput) {
            g_pWindowInput->OnKeyDown(wParam, lParam);
            // HasFocus is asked after OnKeyDown, so a focus change made by that key already
            // counts.
            if (g_pWindowInput->HasFocus()) {
                g_pWindowInput->OnFocusKeyMessage(WM_KEYDOWN, wParam, lParam);
            }
        }
        return 1;
    case WM_KEYUP:
        if (g_pWindowInput) {
            g_pWindowInput->OnKeyUp(wParam);
        }
        return 1;
    case WM_CHAR:
        if (g_pWindowInput && g_pWindowInput->HasFocus()) {
            g_pWindowInput->OnFocusKeyMessage(WM_CHAR, wParam, lParam);
        } else if (g_pWindowInput) {
            g_pWindowInput->OnChar(wParam);
        }
        return 1;
    case WM_MOUSEMOVE:
        onMouseMove(window, lParam);
        return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        onButton(message);
        return 1;
    case WM_LBUTTONDBLCLK:
        if (g_pWindowInput) {
            g_pWindowInput->BuildDrawList();
            g_pWindowInput->OnLButtonDblClk();
        }
        return 1;
    case WM_MBUTTONDOWN:
        toggleCursorShow();
        return 1;
    case WM_MBUTTONUP:
        return 1;
    default:
        onTimerMessage(window, message, wParam, lParam);
        return DefWindowProc(window, message, wParam, lParam);
    }
}

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    g_hInstance = instance;
    if (!isLaunchToken(commandLineArgument(1))) {
        showWrongLaunchMessage();
        return 0;
    }
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    if (!registerWindowClass("pod4", mainWndProc, instance, kIconId)) {
        return 0;
    }
    g_hWnd = createMainWindow("pod4", WS_POPUP, instance);
    if (!g_hWnd) {
        return 0;
    }
    loadCursors();
    SetCursor(g_hCursor);
    placeMainWindow(g_hWnd);
    setOrderlyShutdown(g_ShellHooks.exitGame);
    armExitGuard();
    if (!g_ShellHooks.initGame || !g_ShellHooks.initGame()) {
        // DestroyWindow sends WM_DESTROY, which calls exitGame a second time, so the hook has to
        // bear repeated calls. The exit guard is disarmed only once all of this is done.
        exitGame();
        unloadCursors();
        DestroyWindow(g_hWnd);
        disarmExitGuard();
        return 0;
    }
    // Again, ahead of the destructors of what the start-up made.
    armExitGuard();
    runMessageLoop();
    unloadCursors();
    disarmExitGuard();
    return 1;
}
