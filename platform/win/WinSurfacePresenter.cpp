/*
 * Keeps a table from window handle to a set of callbacks with an on/off flag, and forwards begin,
 * end, present and read requests to those callbacks. A picture is passed on only while the flag is
 * on; reading pixels ignores the flag. One mutex guards the table and stays locked during each
 * callback, so calls for different windows also wait for each other. The mutex is not recursive: a
 * callback must not call any of these functions on its own thread.
 */
#include "platform/win/WinSurfacePresenter.h"

#include <map>
#include <mutex>

namespace {

struct Presentation {
    WinSurfacePresenter presenter;
    bool on = false;
};

// Held while a presenter is called, so that a device that removes itself waits for a presentation in
// course to end.
std::mutex g_presentersLock;
std::map<HWND, Presentation> g_presenters;

Presentation* presentationOf(HWND window) {
    auto found = g_presenters.find(window);
    return found == g_presenters.end() ? nullptr : &found->second;
}

} // namespace

void winSetSurfacePresenter(HWND window, const WinSurfacePresenter& presenter) {
    std::lock_guard<std::mutex> guard(g_presentersLock);
    // A new registration starts with presentation off, even when it replaces one that was on.
    g_presenters[window] = Presentation{presenter, false};
}

void winRemoveSurfacePresenter(HWND window, void* owner) {
    std::lock_guard<std::mutex> guard(g_presentersLock);
    Presentation* presentation = presentationOf(window);
    // The owner check keeps a late removal by an earlier device from erasing the presenter that
    // has since replaced it.
    if (presentation && presentation->presenter.owner == owner) {
        g_presenters.erase(window);
    }
}

bool winBeginSurfacePresentation(HWND window) {
    std::lock_guard<std::mutex> guard(g_presentersLock);
    Presentation* presentation = presentationOf(window);
    if (!presentation) {
        return false;
    }
    // The callback runs only on the change from off to on; a second begin just returns true.
    if (!presentation->on && presentation->presenter.begin) {
        presentation->presenter.begin(presentation->presenter.owner);
    }
    presentation->on = true;
    return true;
}

void winEndSurfacePresentation(HWND window) {
    std::lock_guard<std::mutex> guard(g_presentersLock);
    Presentation* presentation = presentationOf(window);
    if (!presentation || !presentation->on) {
        return;
    }
    presentation->on = false;
    if (presentation->presenter.end) {
        presentation->presenter.end(presentation->presenter.owner);
    }
}

bool winSurfacePresentationOn(HWND window) {
    std::lock_guard<std::mutex> guard(g_presentersLock);
    Presentation* presentation = presentationOf(window);
    return presentation && presentation->on;
}

bool winPresentSurface(HWND window, const uint8_t* bgrx, int width, int height) {
    std::lock_guard<std::mutex> guard(g_presentersLock);
    Presentation* presentation = presentationOf(window);
    if (!presentation || !presentation->on || !presentation->presenter.present || !bgrx || width <= 0 ||
        height <= 0) {
        return false;
    }
    return presentation->presenter.present(presentation->presenter.owner, bgrx, width, height);
}

bool winReadWindowPixels(HWND window, std::vector<uint8_t>* bgrx, int* width, int* height) {
    std::lock_guard<std::mutex> guard(g_presentersLock);
    Presentation* presentation = presentationOf(window);
    if (!presentation || !presentation->presenter.read || !bgrx || !width || !height) {
        return false;
    }
    return presentation->presenter.read(presentation->presenter.owner, bgrx, width, height);
}
