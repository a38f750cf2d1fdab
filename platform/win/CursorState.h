#pragma once
// The cursor objects behind HCURSOR and HICON, and the system cursor: the picture shown, the display
// counter, the position (screen pixels) and the clip rectangle.

#include "platform/win/CursorPicture.h"
#include "platform/win/WinCursor.h"

#include <SDL2/SDL.h>
#include <atomic>
#include <memory>
#include <vector>

struct HCURSOR__ {
    CursorPicture picture;
    WORD id = 0;
    bool shared = false;
    SDL_Cursor* sdl = nullptr; // made when first shown
};

struct HICON__ {
    CursorPicture picture;
    WORD id = 0;
    bool shared = false;
};

class CursorState {
public:
    static CursorState& instance();

    HCURSOR loadCursor(WORD id, bool shared);
    HICON loadIcon(WORD id, bool shared);
    bool destroyCursor(HCURSOR cursor);
    bool destroyIcon(HICON icon);
    bool isCursor(HCURSOR cursor) const;
    bool isIcon(HICON icon) const;

    HCURSOR current() const { return m_current; }
    HCURSOR setCurrent(HCURSOR cursor);
    int show(bool show);
    int displayCount() const { return m_displayCount; }
    bool showing() const { return m_displayCount >= 0 && m_current; }
    // True while the display counter is negative and SDL delivers relative motion.
    bool relative() const { return m_relative; }

    // Safe from any thread (messages posted by other threads are stamped with it).
    POINT position() const;
    // Moves the cursor inside the clip rectangle; true when the position changed.
    bool moveTo(POINT screen);
    RECT clip() const;
    void setClip(const RECT* rect);

    // After a new window or display mode: applies the picture, visibility and clip to SDL.
    void applyToSdl();
    void reset();

private:
    void applyVisibility();
    void applyClip();

    std::vector<std::unique_ptr<HCURSOR__>> m_cursors;
    std::vector<std::unique_ptr<HICON__>> m_icons;
    HCURSOR m_current = nullptr;
    int m_displayCount = 0;
    bool m_relative = false;
    std::atomic<uint64_t> m_position{0}; // x in the high half, y in the low half
    bool m_clipped = false;
    RECT m_clip = {};
};

// The screen rectangle (the display mode of the main display), or empty without a display.
RECT screenRect();
