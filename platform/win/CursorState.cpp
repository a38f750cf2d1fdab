/*
 * Keeps the loaded cursors and icons, the current cursor, the show count, the pointer position and
 * the clip rectangle, and mirrors them into SDL. A handle is the address of an item owned by one
 * of the two lists. Setters change the fields first and then call applyVisibility or applyClip,
 * which do nothing while video is not running; the state is kept, and applyToSdl pushes all of it
 * later. Positions and the clip are in screen pixels, so the window's origin is subtracted before
 * they go to SDL.
 */
#include "platform/win/CursorState.h"

#include "platform/sys/NeverDestroyed.h"
#include "platform/win/WinResource.h"
#include "platform/win/Window.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Prints the reason for either failure itself, so the loaders just return null.
bool loadPicture(WORD id, LPCSTR type, CursorPicture* picture) {
    HRSRC resource = FindResource(nullptr, MAKEINTRESOURCE(id), type);
    if (!resource) {
        fprintf(stderr, "win: no %s resource %u\n", type, id);
        return false;
    }
    auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, resource)));
    std::string error;
    if (!parseCursorPicture(bytes, SizeofResource(nullptr, resource), picture, &error)) {
        fprintf(stderr, "win: %s resource %u is malformed: %s\n", type, id, error.c_str());
        return false;
    }
    return true;
}

SDL_Cursor* makeSdlCursor(const CursorPicture& picture) {
    // The surface borrows the picture's pixels instead of copying them, so the picture must
    // outlive it. The cursor keeps its own copy, which is why the surface can be freed at once.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(picture.pixels.data()), picture.width,
                                           picture.height, 32, picture.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        return nullptr;
    }
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, picture.hotX, picture.hotY);
    SDL_FreeSurface(surface);
    return cursor;
}

template <typename T> T* findShared(const std::vector<std::unique_ptr<T>>& list, WORD id) {
    for (const auto& item : list) {
        // Unshared items are passed over: their owner may destroy them, which would leave a second
        // holder with a dead handle.
        if (item->shared && item->id == id) {
            return item.get();
        }
    }
    return nullptr;
}

} // namespace

RECT screenRect() {
    SDL_DisplayMode mode;
    if (!WindowRegistry::instance().ensureVideo() || SDL_GetCurrentDisplayMode(0, &mode) != 0) {
        // Without a display the rectangle is empty, which moveTo takes as no limit.
        return {0, 0, 0, 0};
    }
    return {0, 0, mode.w, mode.h};
}

// Never destroyed: the frames' input and the end of the run use it, also after an exit() ran the static
// destructors.
CursorState& CursorState::instance() {
    static NeverDestroyed<CursorState> state;
    return *state;
}

HCURSOR CursorState::loadCursor(WORD id, bool shared) {
    if (HCURSOR existing = shared ? findShared(m_cursors, id) : nullptr) {
        return existing;
    }
    auto cursor = std::make_unique<HCURSOR__>();
    // The item joins the list only once its picture is parsed, so a failed load leaves nothing
    // behind. The SDL cursor is not made here but when the cursor is first applied.
    if (!loadPicture(id, RT_CURSOR_PICTURE, &cursor->picture)) {
        return nullptr;
    }
    cursor->id = id;
    cursor->shared = shared;
    m_cursors.push_back(std::move(cursor));
    return m_cursors.back().get();
}

HICON CursorState::loadIcon(WORD id, bool shared) {
    if (HICON existing = shared ? findShared(m_icons, id) : nullptr) {
        return existing;
    }
    auto icon = std::make_unique<HICON__>();
    if (!loadPicture(id, RT_ICON_PICTURE, &icon->picture)) {
        return nullptr;
    }
    icon->id = id;
    icon->shared = shared;
    m_icons.push_back(std::move(icon));
    return m_icons.back().get();
}

bool CursorState::destroyCursor(HCURSOR cursor) {
    // The handle is only compared by address here, so one already destroyed is refused before
    // anything is read through it.
    if (!isCursor(cursor)) {
        return false;
    }
    if (cursor->shared) {
        return true; // shared pictures live as long as the program
    }
    if (m_current == cursor) {
        // Must come before the erase, or m_current would point at a freed item. The SDL cursor too
        // is freed first, while the item that holds its pointer still exists.
        setCurrent(nullptr);
    }
    if (cursor->sdl) {
        SDL_FreeCursor(cursor->sdl);
    }
    std::erase_if(m_cursors, [cursor](const auto& item) { return item.get() == cursor; });
    return true;
}

bool CursorState::destroyIcon(HICON icon) {
    if (!isIcon(icon)) {
        return false;
    }
    if (!icon->shared) {
        std::erase_if(m_icons, [icon](const auto& item) { return item.get() == icon; });
    }
    return true;
}

bool CursorState::isCursor(HCURSOR cursor) const {
    return cursor && std::any_of(m_cursors.begin(), m_cursors.end(),
                                 [cursor](const auto& item) { return item.get() == cursor; });
}

bool CursorState::isIcon(HICON icon) const {
    return icon && std::any_of(m_icons.begin(), m_icons.end(),
                               [icon](const auto& item) { return item.get() == icon; });
}

HCURSOR CursorState::setCurrent(HCURSOR cursor) {
    HCURSOR previous = m_current;
    // Null is accepted and clears the current cursor; an unknown handle changes nothing.
    if (cursor && !isCursor(cursor)) {
        fprintf(stderr, "win: SetCursor with a cursor that does not exist\n");
        return previous;
    }
    m_current = cursor;
    applyVisibility();
    return previous;
}

int CursorState::show(bool show) {
    // Calls are counted: from 0, two hides give -2, and the first show only brings it to -1, still
    // hidden. The second reaches 0 and ends the hiding.
    m_displayCount += show ? 1 : -1;
    applyVisibility();
    return m_displayCount;
}

POINT CursorState::position() const {
    // x is in the upper 32 bits and y in the lower, so a single load gives a pair from the same
    // move.
    uint64_t packed = m_position.load();
    return {static_cast<LONG>(static_cast<uint32_t>(packed >> 32)),
            static_cast<LONG>(static_cast<uint32_t>(packed))};
}

bool CursorState::moveTo(POINT screen) {
    RECT limit = clip();
    // An empty limit is skipped, since clamping needs the upper bound not below the lower. right
    // and bottom are exclusive: a limit of 1920 allows up to 1919.
    if (limit.right > limit.left && limit.bottom > limit.top) {
        screen.x = std::clamp(screen.x, limit.left, limit.right - 1);
        screen.y = std::clamp(screen.y, limit.top, limit.bottom - 1);
    }
    // Going through uint32_t keeps a negative y from spreading its sign bits over x.
    uint64_t packed =
        (static_cast<uint64_t>(static_cast<uint32_t>(screen.x)) << 32) | static_cast<uint32_t>(screen.y);
    // The exchange stores and compares in one step; the answer is true only when the position
    // changed.
    return m_position.exchange(packed) != packed;
}

RECT CursorState::clip() const {
    return m_clipped ? m_clip : screenRect();
}

void CursorState::setClip(const RECT* rect) {
    RECT screen = screenRect();
    m_clipped = rect != nullptr;
    if (rect) {
        m_clip = {std::max(rect->left, screen.left), std::max(rect->top, screen.top),
                  std::min(rect->right, screen.right), std::min(rect->bottom, screen.bottom)};
        // A rectangle wholly off the screen would come out reversed: 2000 to 2100 on a 1920 screen
        // gives left 2000, right 1920. Raising right to 2000 makes it empty instead.
        m_clip.right = std::max(m_clip.right, m_clip.left);
        m_clip.bottom = std::max(m_clip.bottom, m_clip.top);
        // Pulls the pointer inside the new limits. It has to follow the assignments above, because
        // moveTo reads them through clip().
        moveTo(position());
    }
    applyClip();
}

void CursorState::applyVisibility() {
    if (!WindowRegistry::instance().videoRunning()) {
        return;
    }
    // Made on first use, as SDL cursors need running video. After a failure the pointer stays null
    // and the next call tries again.
    if (m_current && !m_current->sdl) {
        m_current->sdl = makeSdlCursor(m_current->picture);
    }
    if (m_current && m_current->sdl) {
        SDL_SetCursor(m_current->sdl);
    }
    bool hidden = m_displayCount < 0;
    // Acts only on a change. When SDL refuses relative mode, m_relative stays false, so the next
    // call while hidden tries again.
    if (hidden != m_relative) {
        // Relative mode keeps the pointer in the window while it is hidden (mouse look); where SDL
        // cannot, positions keep coming from the pointer itself.
        m_relative = hidden && SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
        if (!hidden) {
            SDL_SetRelativeMouseMode(SDL_FALSE);
            HWND active = WindowRegistry::instance().active();
            if (HWND__* window = WindowRegistry::instance().find(active); window && window->sdl) {
                POINT at = position();
                // Puts the system pointer back where the tracked position is: screen 500, 300 in a
                // window at 100, 50 is 400, 250 inside it.
                SDL_WarpMouseInWindow(window->sdl, at.x - window->rect.left, at.y - window->rect.top);
            }
        }
    }
    SDL_ShowCursor(showing() ? SDL_ENABLE : SDL_DISABLE);
}

void CursorState::applyClip() {
    if (!WindowRegistry::instance().videoRunning()) {
        return;
    }
    for (HWND handle : WindowRegistry::instance().liveWindows()) {
        HWND__* window = WindowRegistry::instance().find(handle);
        if (!window || !window->sdl) {
            continue;
        }
        if (!m_clipped) {
            // A null rectangle lifts the limit set on this window earlier.
            SDL_SetWindowMouseRect(window->sdl, nullptr);
            continue;
        }
        // SDL wants the rectangle relative to each window, so it is worked out anew for every one.
        SDL_Rect area = {m_clip.left - window->rect.left, m_clip.top - window->rect.top,
                         m_clip.right - m_clip.left, m_clip.bottom - m_clip.top};
        SDL_SetWindowMouseRect(window->sdl, &area);
    }
}

void CursorState::applyToSdl() {
    applyVisibility();
    applyClip();
}

void CursorState::reset() {
    // The SDL cursors are freed before the lists are cleared, since their pointers are held in the
    // items. Handles given out earlier, shared ones included, are invalid afterwards.
    for (const auto& cursor : m_cursors) {
        if (cursor->sdl) {
            SDL_FreeCursor(cursor->sdl);
        }
    }
    m_cursors.clear();
    m_icons.clear();
    m_current = nullptr;
    m_displayCount = 0;
    m_relative = false;
    m_position = 0;
    m_clipped = false;
    m_clip = {};
}
