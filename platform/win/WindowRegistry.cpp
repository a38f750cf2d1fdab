/*
 * Keeps the window classes and the windows in two vectors under one mutex, and switches SDL's
 * video on and off. add() takes ownership of a window and hands out its address as the handle;
 * lookups walk the vector and pass over entries no longer alive. The desktop is a member outside
 * that vector, so find() and liveWindows() never give it. shutdown() empties both vectors.
 */
#include "platform/win/Window.h"

#include "platform/sys/NeverDestroyed.h"
#include "platform/sys/SysPath.h"
#include "platform/win/X11WindowWatch.h"

#include <cstdio>

// Never destroyed: every message pump and the shut-down use it, also after an exit() ran the static
// destructors.
WindowRegistry& WindowRegistry::instance() {
    static NeverDestroyed<WindowRegistry> registry;
    return *registry;
}

bool WindowRegistry::ensureVideo() {
    if (m_videoStarted) {
        return true;
    }
    // Closing the window is the window's own WM_CLOSE; only a signal asks the program to quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // After a failure m_videoStarted stays false, so the next call tries again. After a success
    // the flag keeps this one start paired with the one SDL_QuitSubSystem in shutdown().
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "win: no display: %s\n", SDL_GetError());
        return false;
    }
    m_videoStarted = true;
    return true;
}

bool WindowRegistry::videoRunning() const {
    return m_videoStarted;
}

bool WindowRegistry::addClass(const WindowClass& windowClass) {
    std::lock_guard lock(m_mutex);
    for (const WindowClass& existing : m_classes) {
        // Names differing only in case count as the same class: with "Main" present, "MAIN" is
        // refused.
        if (sysCompareNoCase(existing.name.c_str(), windowClass.name.c_str()) == 0) {
            return false;
        }
    }
    m_classes.push_back(windowClass);
    return true;
}

bool WindowRegistry::removeClass(const char* name) {
    std::lock_guard lock(m_mutex);
    for (auto it = m_classes.begin(); it != m_classes.end(); ++it) {
        if (sysCompareNoCase(it->name.c_str(), name) == 0) {
            m_classes.erase(it);
            return true;
        }
    }
    return false;
}

const WindowClass* WindowRegistry::findClass(const char* name) const {
    std::lock_guard lock(m_mutex);
    for (const WindowClass& existing : m_classes) {
        if (sysCompareNoCase(existing.name.c_str(), name) == 0) {
            // Points into m_classes: a later addClass() or removeClass() can leave it dangling.
            return &existing;
        }
    }
    return nullptr;
}

HWND WindowRegistry::add(std::unique_ptr<HWND__> window) {
    std::lock_guard lock(m_mutex);
    m_windows.push_back(std::move(window));
    // The vector may move its pointers as it grows, but the HWND__ itself stays put, so earlier
    // handles keep their value.
    return m_windows.back().get();
}

HWND__* WindowRegistry::find(HWND handle) const {
    if (!handle) {
        return nullptr;
    }
    std::lock_guard lock(m_mutex);
    for (const auto& window : m_windows) {
        // The handle is only compared, not dereferenced, so an unknown value simply finds nothing.
        if (window.get() == handle) {
            return window->alive ? window.get() : nullptr;
        }
    }
    return nullptr;
}

HWND__* WindowRegistry::findBySdlId(uint32_t sdlId) const {
    std::lock_guard lock(m_mutex);
    for (const auto& window : m_windows) {
        // A window whose sdl was set to null still has its old sdlId; the sdl test keeps events
        // from reaching it.
        if (window->alive && window->sdl && window->sdlId == sdlId) {
            return window.get();
        }
    }
    return nullptr;
}

HWND WindowRegistry::desktop() {
    m_desktop.desktop = true;
    m_desktop.visible = true;
    return &m_desktop;
}

std::vector<HWND> WindowRegistry::liveWindows() const {
    std::lock_guard lock(m_mutex);
    std::vector<HWND> live;
    for (const auto& window : m_windows) {
        if (window->alive) {
            live.push_back(window.get());
        }
    }
    return live;
}

void WindowRegistry::shutdown() {
    {
        std::lock_guard lock(m_mutex);
        m_classes.clear();
        m_windows.clear();
        m_active = nullptr;
        m_extraSdlFlags = SDL_WINDOW_OPENGL;
    }
    // Outside the block above on purpose: the watch calls find() and liveWindows() while holding
    // its own lock, so taking the two locks here in the opposite order could deadlock.
    X11WindowWatch::instance().forgetAll();
    if (m_videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_videoStarted = false;
    }
}
