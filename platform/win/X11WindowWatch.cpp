#include "platform/win/X11WindowWatch.h"

#include "platform/sys/NeverDestroyed.h"
#include "platform/win/WinMessages.h"
#include "platform/win/Window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Errors come in bursts (each draw on a lost window fails): the first ones are enough to tell why.
constexpr int kErrorsLogged = 16;

bool onX11Driver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0;
}

// Called by Xlib from inside the call that failed: nothing here may send a request to the X server.
int onXError(Display*, XErrorEvent* error) {
    X11WindowWatch::instance().noteError(error->resourceid, error->error_code, error->request_code,
                                         error->minor_code);
    return 0;
}

// Xlib ends the process with exit(1) when this returns. A second report comes only from a call made
// while that exit runs: the process ends there at once.
int onXIOError(Display*) {
    static std::atomic<bool> reported{false};
    if (reported.exchange(true)) {
        std::fflush(nullptr);
        std::_Exit(1);
    }
    std::fprintf(stderr, "win: the connection to the X server is lost\n");
    return 0;
}

} // namespace

// Never destroyed: Xlib's handlers and every message pump use it, also after an exit() ran the static
// destructors (Xlib's own exit(1) among them).
X11WindowWatch& X11WindowWatch::instance() {
    static NeverDestroyed<X11WindowWatch> watch;
    return *watch;
}

void X11WindowWatch::watch(HWND window, SDL_Window* sdl) {
    if (!sdl || !onX11Driver()) {
        return;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_watched.push_back({info.info.x11.window, window});
    }
    // SDL starts its video with handlers of its own; they are replaced for each new window, so that a
    // video started again is watched too.
    XSetErrorHandler(onXError);
    XSetIOErrorHandler(onXIOError);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void X11WindowWatch::handleSystemEvent(const SDL_SysWMmsg* message) {
    if (message && message->subsystem == SDL_SYSWM_X11 && message->msg.x11.event.type == DestroyNotify) {
        noteDestroyed(message->msg.x11.event.xdestroywindow.window);
    }
}

HWND X11WindowWatch::windowOf(unsigned long xWindow) const {
    auto found = std::find_if(m_watched.begin(), m_watched.end(),
                              [xWindow](const Watched& watched) { return watched.xWindow == xWindow; });
    return found == m_watched.end() ? nullptr : found->window;
}

void X11WindowWatch::noteError(unsigned long resource, int errorCode, int requestCode, int minorCode) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A window or drawable that does not exist, named by one of the windows' ids: that window is gone.
    HWND gone = errorCode == BadWindow || errorCode == BadDrawable ? windowOf(resource) : nullptr;
    if (gone) {
        m_lost.push_back(gone);
    } else {
        m_bCloseAll = true;
    }
    if (m_iErrorsLogged < kErrorsLogged) {
        ++m_iErrorsLogged;
        std::fprintf(stderr, "win: X error %d (request %d.%d) on 0x%lx: %s\n", errorCode, requestCode,
                     minorCode, resource, gone ? "the window is gone and closed" : "the windows are closed");
    }
}

void X11WindowWatch::noteDestroyed(unsigned long xWindow) {
    std::lock_guard<std::mutex> lock(m_mutex);
    HWND window = windowOf(xWindow);
    // The window's own DestroyWindow destroyed it: nothing is left to close.
    if (window && WindowRegistry::instance().find(window)) {
        std::fprintf(stderr, "win: the window 0x%lx was destroyed by another client: it is closed\n",
                     xWindow);
        m_lost.push_back(window);
    }
}

void X11WindowWatch::forgetAll() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_watched.clear();
    m_lost.clear();
    m_closed.clear();
    m_bCloseAll = false;
}

void X11WindowWatch::closeLostWindows() {
    std::vector<HWND> lost;
    std::vector<HWND> close;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        lost.swap(m_lost);
        close = lost;
        if (std::exchange(m_bCloseAll, false)) {
            close = WindowRegistry::instance().liveWindows();
        }
    }
    // A lost window's X window is gone: SDL, asked to hide or destroy it, would wait for the X
    // server's news of its unmapping for ever. Its SDL window is left as it is, no longer used.
    for (HWND window : lost) {
        if (HWND__* live = WindowRegistry::instance().find(window)) {
            live->sdl = nullptr;
        }
    }
    for (HWND window : close) {
        if (std::find(m_closed.begin(), m_closed.end(), window) == m_closed.end()) {
            m_closed.push_back(window);
            PostMessage(window, WM_CLOSE, 0, 0);
        }
    }
}
