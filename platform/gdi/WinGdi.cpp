/*
 * Provides the GDI calls as checks in front of the device context, bitmap and font objects, which
 * hold the state and do the work. Creation calls fill in a header or LOGFONTA and hand it to the
 * object's create function; selecting goes through the context, and an object's selection count
 * decides whether it may be deleted. Measuring reads the selected font's per-byte metrics, and
 * drawing is passed to the context's drawText. Bad arguments are answered with the call's failure
 * value: null, 0, FALSE, CLR_INVALID or GDI_ERROR, or -1 from MulDiv.
 */
#include "platform/gdi/WinGdi.h"

#include "platform/gdi/GdiDeviceContext.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Used for both axes. A caller turning 12 points into pixels with MulDiv(12, 96, 72) gets 16.
constexpr int kLogicalPixelsPerInch = 96;

// The limit of 255 matters because codes are narrowed to a byte to index the font's 256-entry
// tables; a larger code would wrap to another character.
bool validRange(UINT first, UINT last, const void* out) {
    return out && first <= last && last <= 255;
}

} // namespace

int MulDiv(int a, int b, int c) {
    if (c == 0) {
        return -1;
    }
    // The product of two ints fits 64 bits, even INT_MIN times itself.
    int64_t product = static_cast<int64_t>(a) * b;
    int64_t divisor = c;
    bool negative = (product < 0) != (divisor < 0);
    // Half the divisor is added to the magnitude and the sign put back afterwards, so both signs
    // round alike: 7 x 1 / 2 gives (7 + 1) / 2 = 4, and -7 gives -4.
    int64_t magnitude = (std::llabs(product) + std::llabs(divisor) / 2) / std::llabs(divisor);
    int64_t result = negative ? -magnitude : magnitude;
    // INT_MIN x 1 / -1 is one more than INT_MAX and gives -1. A true result of -1 looks the same
    // to the caller.
    if (result > INT_MAX || result < INT_MIN) {
        return -1;
    }
    return static_cast<int>(result);
}

// The reference context is ignored; the new one does not depend on it. The caller releases it with
// DeleteDC.
HDC CreateCompatibleDC(HDC) {
    return new HDC__;
}

BOOL DeleteDC(HDC dc) {
    if (!dc) {
        return FALSE;
    }
    delete dc;
    return TRUE;
}

// Without a selected bitmap a context reports 32 bits a pixel and a size of 0 x 0. An index not
// listed gives 0.
int GetDeviceCaps(HDC dc, int index) {
    if (!dc) {
        return 0;
    }
    HBITMAP__* bitmap = dc->bitmap();
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return kLogicalPixelsPerInch;
    case BITSPIXEL:
        return bitmap ? bitmap->bitsPerPixel() : 32;
    case HORZRES:
        return bitmap ? bitmap->width() : 0;
    case VERTRES:
        return bitmap ? bitmap->height() : 0;
    default:
        return 0;
    }
}

int SetMapMode(HDC dc, int mode) {
    // MM_TEXT, one unit to a pixel, is the one mode accepted; another gives 0 and leaves the
    // context as it was.
    if (!dc || mode != MM_TEXT) {
        return 0;
    }
    int previous = dc->mapMode;
    dc->mapMode = mode;
    return previous;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD) {
    // Cleared first, so a caller that checks just this pointer also sees a failure.
    if (bits) {
        *bits = nullptr;
    }
    // A larger biSize is accepted because the extended header versions begin with these same
    // fields.
    if (!info || usage != DIB_RGB_COLORS || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
        return nullptr;
    }
    HBITMAP bitmap = HBITMAP__::create(info->bmiHeader);
    if (bitmap && bits) {
        *bits = bitmap->bits();
    }
    return bitmap;
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, const char* faceName) {
    // Zeroed so that copying at most 31 characters of the name leaves the last one as the
    // terminator.
    LOGFONTA logFont{};
    logFont.lfHeight = height;
    logFont.lfWidth = width;
    logFont.lfEscapement = escapement;
    logFont.lfOrientation = orientation;
    logFont.lfWeight = weight;
    // Reduced to 0 or 1 before narrowing: a plain cast to BYTE would turn a flag of 0x100 into 0.
    logFont.lfItalic = italic ? 1 : 0;
    logFont.lfUnderline = underline ? 1 : 0;
    logFont.lfStrikeOut = strikeOut ? 1 : 0;
    logFont.lfCharSet = static_cast<BYTE>(charSet);
    logFont.lfOutPrecision = static_cast<BYTE>(outPrecision);
    logFont.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    logFont.lfQuality = static_cast<BYTE>(quality);
    logFont.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName) {
        std::strncpy(logFont.lfFaceName, faceName, LF_FACESIZE - 1);
    }
    return HFONT__::create(logFont);
}

HFONT CreateFontIndirectA(const LOGFONTA* logFont) {
    return logFont ? HFONT__::create(*logFont) : nullptr;
}

HFONT SelectObject(HDC dc, HFONT font) {
    return dc ? dc->selectFont(font) : nullptr;
}

HBITMAP SelectObject(HDC dc, HBITMAP bitmap) {
    return dc ? dc->selectBitmap(bitmap) : nullptr;
}

// The count covers every context the font is selected into, so it must be selected out of each of
// them first. A null font also gives FALSE.
BOOL DeleteObject(HFONT font) {
    if (!font || font->selections > 0) {
        return FALSE;
    }
    delete font;
    return TRUE;
}

BOOL DeleteObject(HBITMAP bitmap) {
    if (!bitmap || bitmap->selections > 0) {
        return FALSE;
    }
    delete bitmap;
    return TRUE;
}

int GetObjectA(HBITMAP bitmap, int size, void* out) {
    // A larger buffer is fine, and just the BITMAP at its start is written.
    if (!bitmap || !out || size < static_cast<int>(sizeof(BITMAP))) {
        return 0;
    }
    BITMAP description{};
    description.bmWidth = bitmap->width();
    description.bmHeight = bitmap->height();
    description.bmWidthBytes = bitmap->pitch();
    description.bmPlanes = 1;
    description.bmBitsPixel = static_cast<WORD>(bitmap->bitsPerPixel());
    description.bmBits = bitmap->bits();
    // Built locally and copied as bytes, so the caller's buffer needs no particular alignment.
    std::memcpy(out, &description, sizeof(description));
    return sizeof(description);
}

int GetObjectA(HFONT font, int size, void* out) {
    if (!font || !out || size < static_cast<int>(sizeof(LOGFONTA))) {
        return 0;
    }
    // The description as it was asked for: a weight of 0 comes back as 0, though the text metrics
    // report 400.
    std::memcpy(out, &font->logFont(), sizeof(LOGFONTA));
    return sizeof(LOGFONTA);
}

// Gives back the previous colour so the caller can restore it. CLR_INVALID has its top byte set,
// so it cannot equal a colour made by RGB.
COLORREF SetTextColor(HDC dc, COLORREF color) {
    return dc ? std::exchange(dc->textColor, color) : CLR_INVALID;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    return dc ? std::exchange(dc->backgroundColor, color) : CLR_INVALID;
}

int SetBkMode(HDC dc, int mode) {
    // An unknown mode changes nothing and gives 0, which is neither of the two modes.
    bool valid = dc && (mode == OPAQUE || mode == TRANSPARENT);
    return valid ? std::exchange(dc->backgroundMode, mode) : 0;
}

UINT SetTextAlign(HDC dc, UINT align) {
    // Failure cannot be 0 here, because 0 is the valid alignment TA_LEFT | TA_TOP.
    return dc ? std::exchange(dc->textAlign, align) : GDI_ERROR;
}

int GetTextFaceA(HDC dc, int count, char* name) {
    HFONT__* font = dc ? dc->font() : nullptr;
    if (!font || !name || count <= 0) {
        return 0;
    }
    const char* face = font->logFont().lfFaceName;
    // count includes the terminator: a buffer of 4 for the name "Sans" receives "San" and the
    // result is 3.
    int length = static_cast<int>(std::min(std::strlen(face), static_cast<size_t>(count - 1)));
    std::memcpy(name, face, static_cast<size_t>(length));
    name[length] = '\0';
    return length;
}

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
    HFONT__* font = dc ? dc->font() : nullptr;
    if (!font || !metrics) {
        return FALSE;
    }
    *metrics = font->textMetrics();
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC dc, const char* text, int count, SIZE* size) {
    HFONT__* font = dc ? dc->font() : nullptr;
    // Null text is allowed with a count of 0 and measures as width 0 at the full cell height.
    if (!font || !size || count < 0 || (!text && count > 0)) {
        return FALSE;
    }
    LONG width = 0;
    for (int i = 0; i < count; ++i) {
        // char may be signed, so byte 0xE9 must become 233 and not a negative number. The first
        // use of a code also renders its glyph.
        width += font->glyphMetrics(static_cast<uint8_t>(text[i])).advance;
    }
    size->cx = width;
    size->cy = font->textMetrics().tmHeight;
    return TRUE;
}

BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, INT* widths) {
    HFONT__* font = dc ? dc->font() : nullptr;
    if (!font || !validRange(first, last, widths)) {
        return FALSE;
    }
    for (UINT code = first; code <= last; ++code) {
        // The output starts at index 0 whatever the first code: codes 65 to 67 fill widths[0] to
        // widths[2]. The caller's array must hold last - first + 1 entries.
        widths[code - first] = font->glyphMetrics(static_cast<uint8_t>(code)).advance;
    }
    return TRUE;
}

BOOL GetCharABCWidthsA(HDC dc, UINT first, UINT last, ABC* widths) {
    HFONT__* font = dc ? dc->font() : nullptr;
    if (!font || !validRange(first, last, widths)) {
        return FALSE;
    }
    for (UINT code = first; code <= last; ++code) {
        const GlyphMetrics& metrics = font->glyphMetrics(static_cast<uint8_t>(code));
        // The ink width cannot be negative and fits the unsigned field; the spaces on either side
        // stay signed because ink may overhang.
        widths[code - first] = ABC{metrics.a, static_cast<UINT>(metrics.b), metrics.c};
    }
    return TRUE;
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                 const INT* dx) {
    // Alignment, background, clipping and advances are left to drawText; its result becomes TRUE
    // or FALSE.
    return dc && dc->drawText(x, y, options, rect, text, count, dx) ? TRUE : FALSE;
}

BOOL TextOutA(HDC dc, int x, int y, const char* text, int count) {
    // The sign is tested before the conversion, since -1 as a UINT would ask for 4294967295
    // characters.
    return count >= 0 && ExtTextOutA(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}
