#pragma once
// Small steps on the screen modules and their windows that the UI manager's state machine, its
// in-game screens and the chat input's hints share: the display against the 800 x 600 the layouts are
// made for, and showing or hiding a module or a window, each doing nothing for a missing one.

#include "engine/D3DWrapper.h"
#include "ui/InWnd.h"
#include "ui/UIModule.h"

// The screen size the layouts are made for.
constexpr float kDesignWidth = 800.0f;
constexpr float kDesignHeight = 600.0f;

// The current display mode's size; the design size before a mode is known.
inline float displayWidth() {
    const auto width = static_cast<float>(g_D3DWrapper.m_DisplayMode.Width);
    return width > 0.0f ? width : kDesignWidth;
}

inline float displayHeight() {
    const auto height = static_cast<float>(g_D3DWrapper.m_DisplayMode.Height);
    return height > 0.0f ? height : kDesignHeight;
}

inline CinWnd* moduleRoot(const CUIModule* module) {
    return module ? module->GetRootWindow() : nullptr;
}

// Shown or hidden at once, without a fade.
inline void showAtOnce(CinWnd* window, bool show) {
    if (window) {
        window->Show(show, false, CinWnd::kNow);
    }
}

inline void fadeIn(CinWnd* window) {
    if (window) {
        window->Show(true, true, CinWnd::kNow);
    }
}

inline void fadeOut(CinWnd* window) {
    if (window) {
        window->Show(false, true, CinWnd::kNow);
    }
}

// Shown or hidden with a fade that starts now.
inline void fadeTo(CinWnd* window, bool show) {
    if (window) {
        window->Show(show, true, CinWnd::kNow);
    }
}

inline void showModule(CUIModule* module, bool show) {
    if (module) {
        module->Show(show);
    }
}
