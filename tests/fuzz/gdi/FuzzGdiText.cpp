// Text from outside (chat lines, names) drawn at arbitrary places, sizes and clip rectangles: the
// drawing must stay inside its bitmap and buffers whatever the bytes are.
#include "platform/gdi/GdiFont.h"
#include "platform/gdi/WinGdi.h"

#include <cstdint>
#include <vector>

namespace {

constexpr int kSide = 48;

// Fonts are made once per height and weight and kept for the whole run.
HFONT g_fonts[128][2];

HFONT fontFor(int height, bool bold) {
    // Heights from -63 to 63 land in slots 1 to 127 of the 128. The reference stores the new font
    // straight in the table; a null result leaves the slot empty, so the next call tries again.
    HFONT& font = g_fonts[height + 64][bold ? 1 : 0];
    if (font) {
        return font;
    }
    font = CreateFontA(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FIXED_PITCH, "Arial");
    return font;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) {
        return 0;
    }
    // The remainder keeps the sign, so -65 gives -1 and -128 gives 0: the height stays within what
    // fontFor can index.
    int height = static_cast<int8_t>(data[0]) % 64;
    bool bold = data[1] & 1;
    bool topDown = data[1] & 2;
    UINT options = (data[1] & 4 ? ETO_OPAQUE : 0) | (data[1] & 8 ? ETO_CLIPPED : 0);
    UINT align = (data[1] & 16 ? TA_RIGHT : 0) | (data[1] & 32 ? TA_BASELINE : 0);
    int x = static_cast<int8_t>(data[2]);
    int y = static_cast<int8_t>(data[3]);
    RECT rect{static_cast<int8_t>(data[4]), static_cast<int8_t>(data[5]), static_cast<int8_t>(data[6]),
              static_cast<int8_t>(data[7])};
    const char* text = reinterpret_cast<const char*>(data + 8);
    // The text has no terminator, so its length goes with it; an input of exactly eight bytes
    // gives a count of 0.
    UINT count = static_cast<UINT>(size - 8);
    HFONT font = fontFor(height, bold);
    if (!font) {
        return 0;
    }

    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kSide;
    info.bmiHeader.biHeight = topDown ? -kSide : kSide;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = data[1] & 64 ? 24 : 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    SelectObject(dc, bitmap);
    SelectObject(dc, font);
    SetTextAlign(dc, align);
    ExtTextOutA(dc, x, y, options, &rect, text, count, nullptr);
    SIZE extent{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(count), &extent);
    SelectObject(dc, static_cast<HFONT>(nullptr));
    SelectObject(dc, static_cast<HBITMAP>(nullptr));
    // The font stays in g_fonts for later inputs, so only the bitmap and the context go.
    DeleteObject(bitmap);
    DeleteDC(dc);

    std::vector<uint8_t> coverage(kSide * kSide);
    // The glyphs start 3 pixels apart, at most 45 past x. With x = 127 they all start right of the
    // 48 columns, with x = -128 all left of them, the last at -83.
    for (UINT i = 0; i < count && i < 16; ++i) {
        font->drawCoverage(static_cast<uint8_t>(text[i]), x + static_cast<int>(i) * 3, y, coverage.data(),
                           kSide, kSide, kSide);
    }
    return 0;
}
