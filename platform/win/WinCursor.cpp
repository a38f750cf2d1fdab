/*
 * Answers the Win32 cursor calls from the single CursorState, which holds the pictures, the
 * current cursor, the display counter, the position and the clip rectangle. SetCursorPos does more
 * than forward: it moves the state first, then warps the SDL pointer to match and has
 * InputTranslator post the move to the window found there.
 */
#include "platform/win/WinCursor.h"

#include "platform/win/CursorState.h"
#include "platform/win/DoubleClickRule.h"
#include "platform/win/InputTranslator.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"

#include <cstdio>

namespace {

CursorState& cursors() {
    return CursorState::instance();
}

// Resource pictures are found by id only.
bool resourceId(LPCSTR name, WORD* id) {
    // Null is tested on its own because, read as a number, it would pass for id 0.
    if (!name || !IS_INTRESOURCE(name)) {
        fprintf(stderr, "win: cursors and icons are loaded by id\n");
        return false;
    }
    *id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    return true;
}

// The window under a screen point: the active window when the point lies inside it.
HWND windowAt(POINT screen) {
    HWND active = WindowRegistry::instance().active();
    RECT rect;
    if (!active || !GetWindowRect(active, &rect)) {
        return nullptr;
    }
    // Right and bottom are exclusive: a window from 100 to 740 contains x = 739 but not 740. In
    // relative mode the active window is taken wherever the point lies.
    bool inside =
        screen.x >= rect.left && screen.x < rect.right && screen.y >= rect.top && screen.y < rect.bottom;
    return inside || cursors().relative() ? active : nullptr;
}

} // namespace

HANDLE LoadImage(HINSTANCE, LPCSTR name, UINT type, int, int, UINT flags) {
    WORD id = 0;
    if (!resourceId(name, &id)) {
        return nullptr;
    }
    bool shared = (flags & LR_SHARED) != 0;
    switch (type) {
    case IMAGE_CURSOR:
        return cursors().loadCursor(id, shared);
    case IMAGE_ICON:
        return cursors().loadIcon(id, shared);
    default:
        fprintf(stderr, "win: LoadImage of type %u is not supported\n", type);
        return nullptr;
    }
}

HCURSOR LoadCursor(HINSTANCE, LPCSTR name) {
    WORD id = 0;
    return resourceId(name, &id) ? cursors().loadCursor(id, true) : nullptr;
}

HICON LoadIcon(HINSTANCE, LPCSTR name) {
    WORD id = 0;
    return resourceId(name, &id) ? cursors().loadIcon(id, true) : nullptr;
}

BOOL DestroyCursor(HCURSOR cursor) {
    return cursors().destroyCursor(cursor) ? TRUE : FALSE;
}

BOOL DestroyIcon(HICON icon) {
    return cursors().destroyIcon(icon) ? TRUE : FALSE;
}

HCURSOR SetCursor(HCURSOR cursor) {
    return cursors().setCurrent(cursor);
}

HCURSOR GetCursor() {
    return cursors().current();
}

int ShowCursor(BOOL show) {
    return cursors().show(show != FALSE);
}

BOOL SetCursorPos(int x, int y) {
    // A false answer from moveTo ends the call before any warp or message, and the caller still
    // gets TRUE.
    if (!cursors().moveTo({x, y})) {
        return TRUE;
    }
    // Read back so that the window lookup and the warp use the position CursorState now holds, not
    // the raw arguments.
    POINT at = cursors().position();
    HWND window = windowAt(at);
    if (!window) {
        return TRUE;
    }
    RECT rect;
    GetWindowRect(window, &rect);
    SDL_Window* sdl = WindowRegistry::instance().find(window)->sdl;
    // SDL wants window coordinates: screen x 300 in a window whose left edge is 100 warps to 200.
    // In relative mode only the stored position moves.
    if (sdl && !cursors().relative()) {
        // SDL reports the warp as a move to the same place, which is then no move at all.
        SDL_WarpMouseInWindow(sdl, at.x - rect.left, at.y - rect.top);
    }
    // Posted by hand, since the warp produces no move of its own; the state must already hold the
    // new position.
    InputTranslator::instance().postMouseMove(window);
    return TRUE;
}

BOOL GetCursorPos(POINT* point) {
    if (!point) {
        return FALSE;
    }
    *point = cursors().position();
    return TRUE;
}

BOOL GetCursorInfo(CURSORINFO* info) {
    if (!info) {
        return FALSE;
    }
    info->flags = cursors().showing() ? CURSOR_SHOWING : 0;
    info->hCursor = cursors().current();
    info->ptScreenPos = cursors().position();
    return TRUE;
}

BOOL ClipCursor(const RECT* rect) {
    cursors().setClip(rect);
    return TRUE;
}

BOOL GetClipCursor(RECT* rect) {
    if (!rect) {
        return FALSE;
    }
    *rect = cursors().clip();
    return TRUE;
}

UINT GetDoubleClickTime() {
    return DoubleClickRule::kTimeMilliseconds;
}
