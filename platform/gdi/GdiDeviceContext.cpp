/*
 * Draws single-byte text into the selected bitmap. drawText() measures the string, works out its
 * box from the alignment, paints the backgrounds and then blends the glyphs one by one along the
 * baseline. Selected fonts and bitmaps are only borrowed, with a count on each of the contexts
 * holding it, while the default font belongs to the context.
 */
#include "platform/gdi/GdiDeviceContext.h"

#include <algorithm>
#include <cstring>

namespace {

// The default font of a context: the system's sans face at 16 pixels an em.
LOGFONTA defaultLogFont() {
    LOGFONTA logFont{};
    // A negative height asks for the em size; a positive one would mean the whole cell.
    logFont.lfHeight = -16;
    logFont.lfWeight = FW_NORMAL;
    logFont.lfCharSet = static_cast<BYTE>(DEFAULT_CHARSET);
    std::strcpy(logFont.lfFaceName, "Arial");
    return logFont;
}

// Rectangles that do not overlap give a right or bottom edge before the left or top one, which the
// drawing loops treat as empty.
RECT intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

} // namespace

HDC__::~HDC__() {
    // Takes this context out of both selection counts, as a bitmap that still counts as selected
    // is not deleted.
    selectFont(nullptr);
    selectBitmap(nullptr);
}

HFONT__* HDC__::font() {
    if (m_font) {
        return m_font;
    }
    // Created on first use and then kept. If creation fails, the next call tries again.
    if (!m_defaultFont) {
        m_defaultFont.reset(HFONT__::create(defaultLogFont()));
    }
    return m_defaultFont.get();
}

// Selecting the same font again lowers and raises its count, leaving it unchanged.
HFONT__* HDC__::selectFont(HFONT__* font) {
    HFONT__* previous = m_font;
    if (previous) {
        --previous->selections;
    }
    m_font = font;
    if (font) {
        ++font->selections;
    }
    return previous;
}

HBITMAP__* HDC__::selectBitmap(HBITMAP__* bitmap) {
    HBITMAP__* previous = m_bitmap;
    if (previous) {
        --previous->selections;
    }
    m_bitmap = bitmap;
    if (bitmap) {
        ++bitmap->selections;
    }
    return previous;
}

// Needs a selected bitmap, which drawText() has checked.
void HDC__::fillRect(const RECT& rect, COLORREF color) {
    RECT area = intersect(rect, RECT{0, 0, m_bitmap->width(), m_bitmap->height()});
    for (LONG y = area.top; y < area.bottom; ++y) {
        for (LONG x = area.left; x < area.right; ++x) {
            m_bitmap->fill(x, y, color);
        }
    }
}

void HDC__::drawGlyph(HFONT__* font, uint8_t code, int penX, int baseline, const RECT& clip) {
    const GlyphImage* rendered = font->glyphImage(code);
    if (!rendered) {
        return;
    }
    const GlyphImage& image = *rendered;
    for (int row = 0; row < image.height; ++row) {
        // image.top is the height of the first row above the baseline: with the baseline at 20 and
        // a top of 12, drawing starts at y 8.
        int y = baseline - image.top + row;
        if (y < clip.top || y >= clip.bottom) {
            continue;
        }
        for (int column = 0; column < image.width; ++column) {
            int x = penX + image.left + column;
            if (x >= clip.left && x < clip.right) {
                m_bitmap->blend(x, y, textColor,
                                image.coverage[static_cast<size_t>(row) * image.width + column]);
            }
        }
    }
}

bool HDC__::drawText(int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                     const INT* dx) {
    HFONT__* current = font();
    if (!current || (!text && count > 0)) {
        return false;
    }
    if (!m_bitmap) {
        return true;
    }
    const TEXTMETRICA& metrics = current->textMetrics();
    long width = 0;
    for (UINT i = 0; i < count; ++i) {
        // The caller's dx replaces the font's advances. The cast keeps codes above 127 from
        // turning negative where char is signed.
        width += dx ? dx[i] : current->glyphMetrics(static_cast<uint8_t>(text[i])).advance;
    }
    int left = x;
    // TA_CENTER contains the TA_RIGHT bit, so it is tested first and as a whole mask; TA_BASELINE
    // and TA_BOTTOM below are related in the same way. For x 100 and width 41, centring starts at
    // 80 and right alignment at 59.
    if ((textAlign & TA_CENTER) == TA_CENTER) {
        left = x - static_cast<int>(width / 2);
    } else if (textAlign & TA_RIGHT) {
        left = x - static_cast<int>(width);
    }
    int top = y;
    if ((textAlign & TA_BASELINE) == TA_BASELINE) {
        top = y - metrics.tmAscent;
    } else if (textAlign & TA_BOTTOM) {
        top = y - metrics.tmHeight;
    }
    // Both fills come before the first glyph, so they cannot cover any text. This one happens even
    // for an empty string.
    if ((options & ETO_OPAQUE) && rect) {
        fillRect(*rect, backgroundColor);
    }
    if (backgroundMode == OPAQUE) {
        fillRect(RECT{left, top, static_cast<LONG>(left + width), top + metrics.tmHeight}, backgroundColor);
    }
    RECT clip{0, 0, m_bitmap->width(), m_bitmap->height()};
    if ((options & ETO_CLIPPED) && rect) {
        clip = intersect(clip, *rect);
    }
    int penX = left;
    for (UINT i = 0; i < count; ++i) {
        auto code = static_cast<uint8_t>(text[i]);
        drawGlyph(current, code, penX, top + metrics.tmAscent, clip);
        penX += dx ? dx[i] : current->glyphMetrics(code).advance;
    }
    return true;
}
