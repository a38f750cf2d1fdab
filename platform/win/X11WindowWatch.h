#pragma once
// The loss of a window on SDL's X11 driver, made a close: the window destroyed by another client (a
// window manager, `xdotool windowclose`) or an X protocol error. Xlib's own handler of a protocol error
// ends the process with exit() from inside the failed call, and SDL's handler before it asks the X
// server for the display modes from inside that call, which waits for ever. This watch takes over both
// error handlers of SDL's display: an error is logged and noted, nothing is asked of the X server there,
// and the next pump of the events posts WM_CLOSE to the window that is gone (to every window for any
// other error, which Xlib made fatal), so the normal shut-down runs. A lost connection to the X server
// is logged; Xlib then ends the process with exit(1), which the client's exit guard turns into its
// orderly shut-down. Other video drivers have none of this.

#include "platform/win/WinWindow.h"

#include <mutex>
#include <vector>

struct SDL_Window;
struct SDL_SysWMmsg;

class X11WindowWatch {
public:
    static X11WindowWatch& instance();

    // Notes a new window's X window and takes over the X display's error handlers, with SDL's system
    // events, which carry the X server's news of a destroyed window.
    void watch(HWND window, SDL_Window* sdl);
    // A system event of SDL: the X server's news that a watched window was destroyed.
    void handleSystemEvent(const SDL_SysWMmsg* message);
    // On the main thread: posts WM_CLOSE once to each live window lost since the last call (every live
    // window after any other error).
    void closeLostWindows();

    // Forgets every window (their handles go with the registry's shut-down).
    void forgetAll();

    // What the error handler notes: an X protocol error with its codes and the resource it names.
    void noteError(unsigned long resource, int errorCode, int requestCode, int minorCode);
    // What the system events note: the X server destroyed an X window.
    void noteDestroyed(unsigned long xWindow);

private:
    struct Watched {
        unsigned long xWindow;
        HWND window;
    };

    // The window of an X window (also of one already destroyed), or null; under the lock.
    HWND windowOf(unsigned long xWindow) const;

    mutable std::mutex m_mutex;
    // Every window watched so far: errors about a destroyed window still name it.
    std::vector<Watched> m_watched;
    std::vector<HWND> m_lost;
    // The windows asked to close (the main thread's own).
    std::vector<HWND> m_closed;
    bool m_bCloseAll = false;
    int m_iErrorsLogged = 0;
};
