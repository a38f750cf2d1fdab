#pragma once
// The window object behind HWND and the registry of window classes and windows.

#include "platform/win/ClientArea.h"
#include "platform/win/WinWindow.h"

#include <SDL2/SDL.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct HWND__ {
    UINT classStyle = 0;
    WNDPROC proc = nullptr;
    HICON icon = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string title;         // Windows-1252
    SDL_Window* sdl = nullptr; // null for the desktop, after DestroyWindow and once its X window is lost
    uint32_t sdlId = 0;
    RECT rect = {}; // screen pixels
    // Full screen, the display mode's size: the client area then has that size of its own, shown scaled
    // in the window (0 x 0: the client area is the whole window).
    SIZE clientSize = {0, 0};
    bool alive = true;
    bool destroying = false;
    bool desktop = false;
    bool visible = false;
    bool enabled = true;
    bool minimized = false;
    bool maximized = false;
    bool fullScreen = false;
};

struct WindowClass {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HICON icon = nullptr;
};

class WindowRegistry {
public:
    static WindowRegistry& instance();

    // Starts SDL's video on first use; false (logged once per attempt) when there is no display.
    bool ensureVideo();
    bool videoRunning() const;

    bool addClass(const WindowClass& windowClass);
    bool removeClass(const char* name);
    const WindowClass* findClass(const char* name) const;

    // Handles stay allocated until shutdown, so a stale handle never meets a new window.
    HWND add(std::unique_ptr<HWND__> window);
    // The live window of a handle, or null (destroyed, unknown, the desktop).
    HWND__* find(HWND handle) const;
    HWND__* findBySdlId(uint32_t sdlId) const;
    HWND desktop();
    std::vector<HWND> liveWindows() const;

    HWND active() const { return m_active; }
    void setActive(HWND window) { m_active = window; }

    using FocusListener = void (*)(HWND, bool, bool);
    FocusListener focusListener() const { return m_focusListener; }
    void setFocusListener(FocusListener listener) { m_focusListener = listener; }

    uint32_t extraSdlFlags() const { return m_extraSdlFlags; }
    void setExtraSdlFlags(uint32_t flags) { m_extraSdlFlags = flags; }

    // Forgets every class and window (the windows must be destroyed) and stops SDL's video.
    void shutdown();

private:
    mutable std::mutex m_mutex;
    std::vector<WindowClass> m_classes;
    std::vector<std::unique_ptr<HWND__>> m_windows;
    HWND__ m_desktop;
    HWND m_active = nullptr;
    uint32_t m_extraSdlFlags = SDL_WINDOW_OPENGL;
    FocusListener m_focusListener = nullptr;
    bool m_videoStarted = false;
};

// The window's client area and where the window shows it.
ClientArea clientAreaOf(const HWND__& window);

// Activation of the application: the first window to become active gets WM_ACTIVATEAPP (TRUE), the
// active window losing the focus gets WM_ACTIVATEAPP (FALSE).
void winActivate(HWND window);
void winDeactivate(HWND window);
// A press on a window that is not the active one activates it and asks for the keyboard focus, as a
// click does on Windows (without a window manager nobody else gives the focus back to a window that lost
// it to a window now closed).
void winActivateOnPress(HWND window);
// Tells the focus listener about a window's present state.
void winNotifyFocus(HWND window);
// A window's SDL events: focus, close, move, size and minimise.
void winHandleWindowEvent(const SDL_WindowEvent& event);
// The SDL events waiting, turned into messages.
void winPumpEvents();
