/*
 * Implements the Win32 window calls on SDL windows. Each handle points to a record holding the
 * window's rectangle, flags, title and SDL window; the registry finds records by handle or by SDL
 * id and holds the one active window. Program calls change the record and SDL together, while
 * winHandleWindowEvent brings changes reported by SDL back into the record. Activation from either
 * side goes through winActivate and winDeactivate, which tell the focus listener and send
 * WM_ACTIVATEAPP. Full screen keeps two sizes: the rectangle covers the display and clientSize
 * holds the requested mode.
 */
#include "platform/win/WinWindow.h"

#include "platform/win/Cp1252.h"
#include "platform/win/CursorState.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/Window.h"
#include "platform/win/X11WindowWatch.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

struct ModuleTag {};
// Only the address matters: it gives GetModuleHandle a non-null value that stays the same for the
// whole run.
ModuleTag g_module;

WindowRegistry& registry() {
    return WindowRegistry::instance();
}

// Gives integer ids a text form so that they share one name space with ordinary names: id 101
// becomes "#101". The longest, "#65535", needs 7 bytes with its terminator, so the callers' 16 are
// enough. The result may point into the caller's buffer and must not outlive it.
const char* classNameText(LPCSTR name, char* buffer, size_t size) {
    if (!name) {
        return "";
    }
    if (IS_INTRESOURCE(name)) {
        snprintf(buffer, size, "#%u", static_cast<unsigned>(reinterpret_cast<uintptr_t>(name)));
        return buffer;
    }
    return name;
}

void setSdlIcon(SDL_Window* sdl, HICON icon) {
    if (!sdl || !CursorState::instance().isIcon(icon)) {
        return;
    }
    CursorPicture& picture = icon->picture;
    // The surface borrows the picture's pixels, 4 bytes each, so a row of 32 pixels is 128 bytes.
    // SDL takes its own copy for the icon, and freeing the surface leaves the borrowed pixels
    // alone.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(picture.pixels.data(), picture.width, picture.height, 32,
                                           picture.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface) {
        SDL_SetWindowIcon(sdl, surface);
        SDL_FreeSurface(surface);
    }
}

SDL_Window* createSdlWindow(const char* title, const RECT& rect, uint32_t flags) {
    uint32_t extra = registry().extraSdlFlags();
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    SDL_Window* sdl = SDL_CreateWindow(title, rect.left, rect.top, width, height, flags | extra);
    // A failure with OpenGL asked for gets a second try without that flag, so a machine lacking a
    // usable OpenGL setup can still show a window. The other extra flags are kept.
    if (!sdl && (extra & SDL_WINDOW_OPENGL)) {
        fprintf(stderr, "win: no OpenGL window (%s); creating a plain one\n", SDL_GetError());
        sdl =
            SDL_CreateWindow(title, rect.left, rect.top, width, height, flags | (extra & ~SDL_WINDOW_OPENGL));
    }
    if (!sdl) {
        fprintf(stderr, "win: cannot create the window: %s\n", SDL_GetError());
    }
    return sdl;
}

void showSdl(HWND__* window) {
    // Remembered before the flag is cleared. The listener is told last, because winNotifyFocus
    // passes on the flag as it stands at that moment.
    bool wasMinimized = window->minimized;
    if (window->sdl) {
        SDL_ShowWindow(window->sdl);
        if (wasMinimized) {
            SDL_RestoreWindow(window->sdl);
        }
    }
    window->visible = true;
    window->minimized = false;
    if (wasMinimized) {
        winNotifyFocus(window);
    }
}

} // namespace

HMODULE GetModuleHandle(LPCSTR) {
    return reinterpret_cast<HMODULE>(&g_module);
}

ATOM RegisterClass(const WNDCLASS* windowClass) {
    if (!windowClass || !windowClass->lpfnWndProc || !windowClass->lpszClassName) {
        return 0;
    }
    char buffer[16];
    WindowClass entry;
    entry.name = classNameText(windowClass->lpszClassName, buffer, sizeof buffer);
    entry.style = windowClass->style;
    entry.proc = windowClass->lpfnWndProc;
    entry.icon = windowClass->hIcon;
    static ATOM nextAtom = 0xC000;
    // An atom is used up only by a successful registration; 0 means failure.
    return registry().addClass(entry) ? nextAtom++ : 0;
}

ATOM RegisterClassEx(const WNDCLASSEX* windowClass) {
    if (!windowClass) {
        return 0;
    }
    // The two structures differ only in cbSize and hIconSm, which are dropped here; the small icon
    // is therefore not used.
    WNDCLASS plain = {windowClass->style,        windowClass->lpfnWndProc,   windowClass->cbClsExtra,
                      windowClass->cbWndExtra,   windowClass->hInstance,     windowClass->hIcon,
                      windowClass->hCursor,      windowClass->hbrBackground, windowClass->lpszMenuName,
                      windowClass->lpszClassName};
    return RegisterClass(&plain);
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
    char buffer[16];
    return registry().removeClass(classNameText(className, buffer, sizeof buffer)) ? TRUE : FALSE;
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    char buffer[16];
    const WindowClass* windowClass = registry().findClass(classNameText(className, buffer, sizeof buffer));
    if (!windowClass) {
        fprintf(stderr, "win: CreateWindowEx of an unknown class\n");
        return nullptr;
    }
    if (!registry().ensureVideo()) {
        return nullptr;
    }
    // Until the registry takes it over, the record belongs to this function, so a failed SDL
    // window frees it on return.
    auto window = std::make_unique<HWND__>();
    window->classStyle = windowClass->style;
    window->proc = windowClass->proc;
    window->icon = windowClass->icon;
    window->style = style;
    window->exStyle = exStyle;
    window->title = windowName ? windowName : "";
    window->enabled = (style & WS_DISABLED) == 0;
    // A default x makes y ignored too, and a default width makes height ignored: CW_USEDEFAULT as
    // width with height 200 gives 640 by 480.
    if (x == CW_USEDEFAULT) {
        x = y = 0;
    }
    if (width == CW_USEDEFAULT) {
        width = 640;
        height = 480;
    }
    window->rect = {x, y, x + std::max(width, 1), y + std::max(height, 1)};
    // Created hidden whatever the style says; WS_VISIBLE is acted on only after WM_CREATE has
    // succeeded, so a window refused by its procedure is not shown by this function.
    uint32_t flags = SDL_WINDOW_HIDDEN;
    if (style & WS_POPUP) {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    if (exStyle & WS_EX_TOPMOST) {
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    }
    window->sdl = createSdlWindow(utf8FromCp1252(window->title).c_str(), window->rect, flags);
    if (!window->sdl) {
        return nullptr;
    }
    window->sdlId = SDL_GetWindowID(window->sdl);
    setSdlIcon(window->sdl, window->icon);
    // Registered before WM_CREATE is sent, so the window procedure can already pass the handle to
    // functions that look it up.
    HWND handle = registry().add(std::move(window));
    X11WindowWatch::instance().watch(handle, handle->sdl);
    CursorState::instance().applyToSdl();

    // The structure lists height before width and y before x. It carries the sizes after defaults
    // are filled in but before the minimum of 1: a requested width of 0 arrives as 0, although the
    // window's rectangle is 1 wide.
    CREATESTRUCT create = {
        param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
        windowName, className, exStyle};
    if (SendMessage(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    if (style & WS_VISIBLE) {
        ShowWindow(handle, SW_SHOW);
    }
    return handle;
}

// Order matters here. The destroying flag makes a nested call from a WM_DESTROY handler return
// FALSE instead of starting again. Both messages go out while the SDL window still exists, and the
// queue is cleared after them, so messages the handlers post to this window are dropped too. The
// record is only marked dead, not freed here.
BOOL DestroyWindow(HWND handle) {
    HWND__* window = registry().find(handle);
    if (!window || window->destroying) {
        return FALSE;
    }
    window->destroying = true;
    // Cleared directly rather than through winDeactivate, so destroying the active window sends no
    // WM_ACTIVATEAPP and does not call the focus listener.
    if (registry().active() == handle) {
        registry().setActive(nullptr);
    }
    SendMessage(handle, WM_DESTROY, 0, 0);
    SendMessage(handle, WM_NCDESTROY, 0, 0);
    MessageQueue::instance().forgetWindow(handle);
    if (window->sdl) {
        SDL_DestroyWindow(window->sdl);
        window->sdl = nullptr;
    }
    window->alive = false;
    return TRUE;
}

BOOL IsWindow(HWND handle) {
    return registry().find(handle) || (handle && handle == registry().desktop()) ? TRUE : FALSE;
}

void winActivate(HWND handle) {
    if (!registry().find(handle) || registry().active() == handle) {
        return;
    }
    // Read before the change: WM_ACTIVATEAPP tells of the whole program becoming active, so a
    // switch straight from one of its windows to another does not send it.
    bool appWasActive = registry().active() != nullptr;
    registry().setActive(handle);
    winNotifyFocus(handle);
    if (!appWasActive) {
        SendMessage(handle, WM_ACTIVATEAPP, TRUE, 0);
    }
}

void winActivateOnPress(HWND handle) {
    HWND__* window = registry().find(handle);
    if (!window || registry().active() == handle) {
        return;
    }
    if (window->sdl) {
        // The record is made active at once, without waiting for SDL to confirm. A later
        // focus-gained event for the same window finds it active already and does nothing.
        SDL_SetWindowInputFocus(window->sdl);
    }
    winActivate(handle);
}

void winDeactivate(HWND handle) {
    // A loss reported for a window that is no longer active is ignored. If B is activated before
    // A's loss arrives, B stays active; if the loss comes first, the program goes inactive and
    // then active again.
    if (!handle || registry().active() != handle) {
        return;
    }
    registry().setActive(nullptr);
    winNotifyFocus(handle);
    SendMessage(handle, WM_ACTIVATEAPP, FALSE, 0);
}

// Reads the active window and the minimized flag at the time of the call, so callers must update
// both before calling it.
void winNotifyFocus(HWND handle) {
    HWND__* window = registry().find(handle);
    if (window && registry().focusListener()) {
        registry().focusListener()(handle, registry().active() == handle, window->minimized);
    }
}

void winSetFocusListener(WinFocusListener listener) {
    registry().setFocusListener(listener);
}

BOOL ShowWindow(HWND handle, int command) {
    HWND__* window = registry().find(handle);
    if (!window) {
        return FALSE;
    }
    // The result is the visibility before the command, as in Win32, not success or failure.
    BOOL wasVisible = window->visible ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE:
        if (window->sdl) {
            SDL_HideWindow(window->sdl);
        }
        window->visible = false;
        return wasVisible;
    // A minimized window still counts as visible, so IsWindowVisible and IsIconic are both true
    // for it. Only SW_SHOWMINIMIZED makes it the active window; SW_MINIMIZE leaves the active
    // window as it was.
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        if (window->sdl) {
            SDL_ShowWindow(window->sdl);
            SDL_MinimizeWindow(window->sdl);
        }
        window->visible = true;
        window->minimized = true;
        window->maximized = false;
        winNotifyFocus(handle);
        if (command == SW_SHOWMINIMIZED) {
            winActivate(handle);
        }
        return wasVisible;
    case SW_SHOWMAXIMIZED:
        // A pop-up window keeps the size of the device's picture: maximising shows and raises it.
        showSdl(window);
        window->maximized = true;
        if (window->sdl) {
            SDL_RaiseWindow(window->sdl);
        }
        winActivate(handle);
        return wasVisible;
    case SW_SHOWNOACTIVATE:
        showSdl(window);
        return wasVisible;
    // Takes SW_SHOW, SW_SHOWNORMAL, SW_RESTORE and SW_SHOWDEFAULT, and any value not listed above.
    default:
        showSdl(window);
        window->maximized = false;
        winActivate(handle);
        return wasVisible;
    }
}

BOOL UpdateWindow(HWND handle) {
    // Nothing is painted or sent; the result only tells whether the handle is known.
    return registry().find(handle) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND handle) {
    HWND__* window = registry().find(handle);
    return (window && window->visible) || (handle && handle == registry().desktop()) ? TRUE : FALSE;
}

BOOL IsIconic(HWND handle) {
    HWND__* window = registry().find(handle);
    return window && window->minimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND handle) {
    HWND__* window = registry().find(handle);
    return window && window->maximized ? TRUE : FALSE;
}

BOOL EnableWindow(HWND handle, BOOL enable) {
    HWND__* window = registry().find(handle);
    if (!window) {
        return FALSE;
    }
    BOOL wasDisabled = window->enabled ? FALSE : TRUE;
    // Changes the flag alone: the SDL window is untouched and no message is sent.
    window->enabled = enable != FALSE;
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND handle) {
    HWND__* window = registry().find(handle);
    return window && window->enabled ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND handle) {
    HWND__* window = registry().find(handle);
    if (!window) {
        return FALSE;
    }
    if (window->sdl) {
        SDL_RaiseWindow(window->sdl);
    }
    winActivate(handle);
    return TRUE;
}

HWND GetForegroundWindow() {
    // Foreground, active and focused window are one and the same here, so the three getters agree;
    // the result is null while the program is inactive.
    return registry().active();
}

HWND GetActiveWindow() {
    return registry().active();
}

HWND GetFocus() {
    return registry().active();
}

HWND GetDesktopWindow() {
    return registry().desktop();
}

BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    HWND__* window = registry().find(handle);
    if (!window) {
        return FALSE;
    }
    // Full screen, the window covers its display; only its order and visibility change.
    if (!window->fullScreen) {
        if (!(flags & SWP_NOMOVE)) {
            // Moving keeps the size: {10, 20, 110, 70} moved to (0, 0) becomes {0, 0, 100, 50}.
            window->rect = {x, y, x + (window->rect.right - window->rect.left),
                            y + (window->rect.bottom - window->rect.top)};
            if (window->sdl) {
                SDL_SetWindowPosition(window->sdl, x, y);
            }
        }
        if (!(flags & SWP_NOSIZE)) {
            // Measured from the left and top edges as they stand after a move above, so the move
            // has to come first when both are asked for.
            window->rect.right = window->rect.left + std::max(width, 1);
            window->rect.bottom = window->rect.top + std::max(height, 1);
            if (window->sdl) {
                SDL_SetWindowSize(window->sdl, std::max(width, 1), std::max(height, 1));
            }
        }
    }
    // Only the topmost and not-topmost markers have an effect; HWND_TOP or another window as
    // insertAfter changes no order.
    if (!(flags & SWP_NOZORDER) && window->sdl &&
        (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
        SDL_SetWindowAlwaysOnTop(window->sdl, insertAfter == HWND_TOPMOST ? SDL_TRUE : SDL_FALSE);
    }
    // Hiding wins when both flags are given. With neither, the window is activated unless
    // SWP_NOACTIVATE is set, but only if it is already visible.
    if (flags & SWP_HIDEWINDOW) {
        ShowWindow(handle, SW_HIDE);
    } else if (flags & SWP_SHOWWINDOW) {
        ShowWindow(handle, (flags & SWP_NOACTIVATE) ? SW_SHOWNOACTIVATE : SW_SHOW);
    } else if (!(flags & SWP_NOACTIVATE) && window->visible) {
        winActivate(handle);
    }
    return TRUE;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL) {
    // SWP_NOZORDER makes the null insertAfter meaningless, and SWP_NOACTIVATE keeps a plain move
    // from taking the focus.
    return SetWindowPos(handle, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND handle, RECT* rect) {
    if (!rect) {
        return FALSE;
    }
    // The desktop is answered from the screen's rectangle. The null test keeps a null handle from
    // ever counting as the desktop.
    if (handle && handle == registry().desktop()) {
        *rect = screenRect();
        return TRUE;
    }
    HWND__* window = registry().find(handle);
    if (!window) {
        return FALSE;
    }
    *rect = window->rect;
    return TRUE;
}

ClientArea clientAreaOf(const HWND__& window) {
    const SIZE size = {window.rect.right - window.rect.left, window.rect.bottom - window.rect.top};
    // No client size set means no scaling: an 800 by 600 window gives that size and the rectangle
    // {0, 0, 800, 600}. Only a full-screen mode set by enterFullScreen gives a size of its own,
    // and sdlLeaveFullScreen clears it.
    if (window.clientSize.cx <= 0 || window.clientSize.cy <= 0) {
        return {size, {0, 0, size.cx, size.cy}};
    }
    return scaledClientArea(size, window.clientSize);
}

BOOL GetClientRect(HWND handle, RECT* rect) {
    if (!rect) {
        return FALSE;
    }
    if (HWND__* window = registry().find(handle)) {
        const SIZE client = clientAreaOf(*window).client;
        *rect = {0, 0, client.cx, client.cy};
        return TRUE;
    }
    // Reached for the desktop, whose client area is its whole rectangle, and for unknown handles,
    // which fail.
    RECT outer;
    if (!GetWindowRect(handle, &outer)) {
        return FALSE;
    }
    *rect = {0, 0, outer.right - outer.left, outer.bottom - outer.top};
    return TRUE;
}

BOOL ClientToScreen(HWND handle, POINT* point) {
    RECT outer;
    if (!point || !GetWindowRect(handle, &outer)) {
        return FALSE;
    }
    // Scaling comes before the window's origin is added, because that origin is in real screen
    // pixels. ScreenToClient undoes the two steps in reverse order. The desktop has no scaling
    // step.
    if (HWND__* window = registry().find(handle)) {
        *point = windowPixelOf(clientAreaOf(*window), *point);
    }
    point->x += outer.left;
    point->y += outer.top;
    return TRUE;
}

BOOL ScreenToClient(HWND handle, POINT* point) {
    RECT outer;
    if (!point || !GetWindowRect(handle, &outer)) {
        return FALSE;
    }
    point->x -= outer.left;
    point->y -= outer.top;
    if (HWND__* window = registry().find(handle)) {
        *point = clientPixelAt(clientAreaOf(*window), *point);
    }
    return TRUE;
}

BOOL SetWindowText(HWND handle, LPCSTR text) {
    HWND__* window = registry().find(handle);
    if (!window) {
        return FALSE;
    }
    // The record keeps the Windows-1252 bytes, which GetWindowText hands back unchanged; only SDL
    // gets UTF-8.
    window->title = text ? text : "";
    if (window->sdl) {
        SDL_SetWindowTitle(window->sdl, utf8FromCp1252(window->title).c_str());
    }
    return TRUE;
}

int GetWindowText(HWND handle, LPSTR buffer, int bufferSize) {
    HWND__* window = registry().find(handle);
    if (!buffer || bufferSize <= 0) {
        return 0;
    }
    // Written before the window is checked, so an unknown handle still leaves the caller an empty
    // string.
    buffer[0] = '\0';
    if (!window) {
        return 0;
    }
    // One byte is kept for the terminator: with a buffer of 4, the title "Title" gives "Tit" and
    // the result 3.
    size_t length = std::min(window->title.size(), static_cast<size_t>(bufferSize - 1));
    memcpy(buffer, window->title.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

int GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
        return screenRect().right;
    case SM_CYSCREEN:
        return screenRect().bottom;
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    default:
        return 0;
    }
}

void winHandleWindowEvent(const SDL_WindowEvent& event) {
    HWND__* window = registry().findBySdlId(event.windowID);
    if (!window) {
        return;
    }
    HWND handle = window;
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        winActivate(handle);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        winDeactivate(handle);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        // Posted rather than sent, so the window procedure sees the request when the queue is
        // read. Nothing is destroyed here.
        PostMessage(handle, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_MOVED:
        // A move event carries the new left and top; the right and bottom edges follow so that the
        // size stays the same.
        window->rect = {event.data1, event.data2, event.data1 + (window->rect.right - window->rect.left),
                        event.data2 + (window->rect.bottom - window->rect.top)};
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Here data1 and data2 are a width and a height, so the left and top edges stay put.
        window->rect.right = window->rect.left + event.data1;
        window->rect.bottom = window->rect.top + event.data2;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        // ShowWindow has already set the flag and told the listener when the program itself
        // minimized or restored the window. The comparison keeps SDL's report of the same change
        // from notifying a second time.
        if (window->minimized != (event.event == SDL_WINDOWEVENT_MINIMIZED)) {
            window->minimized = event.event == SDL_WINDOWEVENT_MINIMIZED;
            winNotifyFocus(handle);
        }
        break;
    default:
        break;
    }
}

SDL_Window* sdlWindowOf(HWND handle) {
    HWND__* window = registry().find(handle);
    return window ? window->sdl : nullptr;
}

HWND windowOfSdlWindow(uint32_t sdlWindowId) {
    return registry().findBySdlId(sdlWindowId);
}

void sdlSetWindowFlags(uint32_t flags) {
    // Read by createSdlWindow, so it has to be set before the window that needs it is created.
    registry().setExtraSdlFlags(flags);
}

bool sdlIsFullScreen(HWND handle) {
    HWND__* window = registry().find(handle);
    return window && window->fullScreen;
}

RECT sdlClientPicture(HWND handle, int width, int height) {
    HWND__* window = registry().find(handle);
    // Without a client size the picture fills the given area: 800 by 600 gives {0, 0, 800, 600}.
    if (!window || window->clientSize.cx <= 0 || window->clientSize.cy <= 0) {
        return {0, 0, width, height};
    }
    return fitCentred({width, height}, window->clientSize);
}

bool sdlLeaveFullScreen(HWND handle) {
    HWND__* window = registry().find(handle);
    if (!window || !window->sdl) {
        return false;
    }
    // Already windowed counts as success, which lets sdlSetDisplayMode call this without checking
    // first.
    if (!window->fullScreen) {
        return true;
    }
    if (SDL_SetWindowFullscreen(window->sdl, 0) != 0) {
        fprintf(stderr, "win: leaving full screen failed: %s\n", SDL_GetError());
        return false;
    }
    // The record changes only after SDL has agreed, so a failed switch leaves it saying full
    // screen. The rectangle is then read back from SDL, since until now it held the display's
    // bounds.
    window->fullScreen = false;
    window->clientSize = {0, 0};
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    SDL_GetWindowSize(window->sdl, &width, &height);
    window->rect = {x, y, x + std::max(width, 1), y + std::max(height, 1)};
    return true;
}

namespace {

// The screen's own mode stays: a full-screen window covers the display it is on, and a mode of another
// size is the window's client area, drawn scaled.
bool enterFullScreen(HWND__* window, int width, int height) {
    // SDL reports a failed lookup as a negative index; the first display is used then.
    const int display = std::max(SDL_GetWindowDisplayIndex(window->sdl), 0);
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display, &bounds) != 0) {
        fprintf(stderr, "win: no display for full screen: %s\n", SDL_GetError());
        return false;
    }
    // When the window already covers the display, going from 640 by 480 to 800 by 600 needs no SDL
    // switch; only the client size below changes.
    if (!window->fullScreen) {
        // Placed and sized first: without a window manager nobody else moves the window onto the screen.
        SDL_SetWindowPosition(window->sdl, bounds.x, bounds.y);
        SDL_SetWindowSize(window->sdl, bounds.w, bounds.h);
        if (SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            fprintf(stderr, "win: full screen failed: %s\n", SDL_GetError());
            return false;
        }
    }
    window->fullScreen = true;
    // On a 1920 by 1080 display with a 640 by 480 mode, GetWindowRect reports 1920 by 1080, while
    // clientAreaOf works out how the 640 by 480 area is scaled into it.
    window->clientSize = {width, height};
    window->rect = {bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
    return true;
}

// A window of that size, moved where needed so that it lies on its display.
void placeOnDisplay(HWND__* window, int width, int height) {
    SDL_SetWindowSize(window->sdl, width, height);
    int x = window->rect.left;
    int y = window->rect.top;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window->sdl), 0), &bounds) == 0) {
        // For a display from 0 to 1920 and a width of 800, the largest x is 1120, so a window at
        // 1500 moves to 1120. The inner max covers a window wider than the display: the upper
        // limit would fall below the lower one, which std::clamp does not allow, so the window
        // starts at the display's left edge.
        x = std::clamp(x, bounds.x, std::max(bounds.x, bounds.x + bounds.w - width));
        y = std::clamp(y, bounds.y, std::max(bounds.y, bounds.y + bounds.h - height));
        SDL_SetWindowPosition(window->sdl, x, y);
    }
    window->rect = {x, y, x + width, y + height};
}

} // namespace

bool sdlSetDisplayMode(HWND handle, int width, int height, bool fullScreen) {
    HWND__* window = registry().find(handle);
    if (!window || !window->sdl || width <= 0 || height <= 0) {
        return false;
    }
    if (fullScreen) {
        if (!enterFullScreen(window, width, height)) {
            return false;
        }
    } else {
        // Leaving full screen comes first because it refreshes the rectangle from which
        // placeOnDisplay takes the position, and clears the scaled client size.
        if (!sdlLeaveFullScreen(handle)) {
            return false;
        }
        placeOnDisplay(window, width, height);
    }
    CursorState::instance().applyToSdl();
    return true;
}
