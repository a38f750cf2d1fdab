/*
 * Rasterises one font through GDI into a coverage buffer and answers where each glyph lies and how
 * strongly a pixel is covered. Until Build has run, all rectangles are empty and Coverage gives 0.
 * Build draws white on black into a temporary bitmap, stores the rectangles that placeCharacters
 * hands out, and copies one byte of each pixel before freeing the GDI objects.
 */
#include "ui/GlyphPicture.h"

#include "engine/Log.h"
#include "platform/gdi/WinGdi.h"

#include <cstring>

namespace {

constexpr int kPointsPerInch = 72;

const GlyphRect kEmptyRect{};

bool widenedLetter(int code) {
    return code == 'V' || code == 'A' || code == 'M';
}

// Places the characters left to right, one pixel apart, a new row one pixel below the last when a
// character would pass the right edge; gives each its cell's rectangle (empty beyond the picture).
template <typename Visitor> void placeCharacters(HDC dc, Visitor visit) {
    int x = 0;
    int y = 0;
    for (int code = GlyphPicture::kFirstChar; code < 256; ++code) {
        const char character = static_cast<char>(code);
        SIZE cell{};
        GetTextExtentPoint32A(dc, &character, 1, &cell);
        // A cell 10 wide still fits at x = 245 (245 + 10 + 1 = 256) but starts a new row at 246.
        if (x + cell.cx + 1 > GlyphPicture::kSize) {
            x = 0;
            y += cell.cy + 1;
        }
        // The extra column lies in the gap between cells: a 9 wide "A" at x = 20 gets 20 to 30,
        // and the next cell starts at 30.
        const int extra = widenedLetter(code) ? 1 : 0;
        GlyphRect rect{x, y, x + cell.cx + extra, y + cell.cy + extra};
        if (rect.right > GlyphPicture::kSize || rect.bottom > GlyphPicture::kSize) {
            rect = GlyphRect{};
        }
        visit(code, x, y, rect);
        x += cell.cx + 1;
    }
}

} // namespace

const GlyphRect& GlyphPicture::Rect(uint8_t character) const {
    return character < kFirstChar ? kEmptyRect : m_Rects[character - kFirstChar];
}

uint8_t GlyphPicture::Coverage(int x, int y) const {
    if (m_Coverage.empty() || x < 0 || y < 0 || x >= kSize || y >= kSize) {
        return 0;
    }
    return m_Coverage[static_cast<size_t>(y) * kSize + static_cast<size_t>(x)];
}

bool GlyphPicture::Build(const char* faceName, int size) {
    m_bBuilt = true;
    m_Coverage.assign(static_cast<size_t>(kSize) * kSize, 0);
    for (GlyphRect& rect : m_Rects) {
        rect = GlyphRect{};
    }
    HDC dc = CreateCompatibleDC(nullptr);
    // A negative height asks GDI for the character height rather than the cell height: size 9 at
    // 96 dots per inch gives -12.
    const int height = -MulDiv(size, GetDeviceCaps(dc, LOGPIXELSY), kPointsPerInch);
    HFONT font =
        CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, faceName);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kSize;
    // A negative height makes the bitmap top-down, so its rows match the order Coverage indexes.
    info.bmiHeader.biHeight = -kSize;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!font || !bitmap || !bits) {
        logDebug("Text box: no glyph picture for %s %d\n", faceName ? faceName : "", size);
        if (bitmap) {
            DeleteObject(bitmap);
        }
        if (font) {
            DeleteObject(font);
        }
        DeleteDC(dc);
        return false;
    }
    HBITMAP previousBitmap = SelectObject(dc, bitmap);
    HFONT previousFont = SelectObject(dc, font);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_TOP | TA_LEFT);
    placeCharacters(dc, [&](int code, int x, int y, const GlyphRect& rect) {
        m_Rects[code - kFirstChar] = rect;
        if (rect.Width() > 0) {
            const char character = static_cast<char>(code);
            ExtTextOutA(dc, x, y, ETO_OPAQUE, nullptr, &character, 1, nullptr);
        }
    });
    const auto* pixels = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; i < m_Coverage.size(); ++i) {
        // White on black leaves the coverage in the colour bytes; the first of each four, the blue
        // one, is kept.
        m_Coverage[i] = pixels[i * 4];
    }
    // The old objects go back in first, since GDI objects must not be deleted while selected into
    // a device context.
    SelectObject(dc, previousFont);
    SelectObject(dc, previousBitmap);
    DeleteObject(bitmap);
    DeleteObject(font);
    DeleteDC(dc);
    return true;
}
