#pragma once
// The memory device context behind HDC: the selected font and bitmap and the text drawing state.

#include "platform/gdi/GdiBitmap.h"
#include "platform/gdi/GdiFont.h"

#include <memory>

struct GdiWindowSurface;

struct HDC__ {
public:
    ~HDC__();

    // The selected font, or the context's default font (null only when no face can be loaded).
    HFONT__* font();
    HFONT__* selectedFont() const { return m_font; }
    HBITMAP__* bitmap() const { return m_bitmap; }
    // Selecting gives the previous object; null selects the default font or no bitmap.
    HFONT__* selectFont(HFONT__* font);
    HBITMAP__* selectBitmap(HBITMAP__* bitmap);

    // Draws text with the selected font into the selected bitmap (see ExtTextOutA).
    bool drawText(int x, int y, UINT options, const RECT* rect, const char* text, UINT count, const INT* dx);

    COLORREF textColor = RGB(0, 0, 0);
    COLORREF backgroundColor = RGB(255, 255, 255);
    int backgroundMode = OPAQUE;
    UINT textAlign = TA_TOP | TA_LEFT;
    int mapMode = MM_TEXT;
    // Set for a window's context (GetDC): its drawing goes to the window's surface.
    HWND window = nullptr;
    GdiWindowSurface* windowSurface = nullptr;

private:
    void fillRect(const RECT& rect, COLORREF color);
    void drawGlyph(HFONT__* font, uint8_t code, int penX, int baseline, const RECT& clip);

    HFONT__* m_font = nullptr;
    HBITMAP__* m_bitmap = nullptr;
    std::unique_ptr<HFONT__> m_defaultFont;
};
