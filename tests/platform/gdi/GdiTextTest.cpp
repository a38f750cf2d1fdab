/*
 * Exercises the GDI text calls from font creation through measuring to the bytes that drawing
 * leaves in a DIB section. Many tests select a font from makeFont into a Canvas and compare what
 * the measuring calls report with the pixels; others use the font object's renderGlyph and
 * drawCoverage without a device context. DeleteObject refuses a font that is still selected, so
 * clean-up first takes the font out of its context. A font left selected in a Canvas is deleted by
 * the Canvas.
 */
#include "platform/gdi/GdiFont.h"
#include "platform/gdi/WinGdi.h"
#include "platform/sys/Windows1252.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The caller owns the returned font and has to delete it, unless it stays selected in a Canvas
// until that is destroyed.
HFONT makeFont(int height, const char* face, int weight = FW_NORMAL, bool italic = false,
               DWORD quality = PROOF_QUALITY) {
    return CreateFontA(height, 0, 0, 0, weight, italic, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, quality, FIXED_PITCH, face);
}

// A memory context with a DIB section selected, white text on black, as the font atlas uses it.
class Canvas {
public:
    // CreateDIBSection points m_bits at memory that belongs to the bitmap, so pixels can be read
    // directly, but only while the bitmap exists.
    Canvas(int width, int height, int bitsPerPixel = 32, bool topDown = true)
        : m_width(width), m_height(height) {
        m_dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A negative height puts the top row first in memory. blue() depends on that when it finds
        // row y at y * m_width; a bottom-up canvas would be read upside down.
        info.bmiHeader.biHeight = topDown ? -height : height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = static_cast<WORD>(bitsPerPixel);
        info.bmiHeader.biCompression = BI_RGB;
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
        SelectObject(m_dc, m_bitmap);
        SetMapMode(m_dc, MM_TEXT);
        SetTextColor(m_dc, RGB(255, 255, 255));
        SetBkColor(m_dc, RGB(0, 0, 0));
        SetTextAlign(m_dc, TA_TOP | TA_LEFT);
    }
    // Objects are deselected before they are deleted, and the context goes last because the
    // deselecting calls need it. Whatever font is selected at this point is deleted too, so a test
    // that deletes its own font must first call use(nullptr).
    ~Canvas() {
        HFONT font = SelectObject(m_dc, static_cast<HFONT>(nullptr));
        if (font) {
            DeleteObject(font);
        }
        SelectObject(m_dc, static_cast<HBITMAP>(nullptr));
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }

    HDC dc() const { return m_dc; }
    HBITMAP bitmap() const { return m_bitmap; }
    // The font that was selected before is neither deleted nor handed back. A test that replaces
    // one font by another has to call SelectObject itself to get hold of the old one.
    void use(HFONT font) { SelectObject(m_dc, font); }

    // The blue byte of a pixel of the top-down 32-bit canvas: the coverage the font atlas reads.
    uint8_t blue(int x, int y) const { return static_cast<const uint8_t*>(m_bits)[(y * m_width + x) * 4]; }

    SIZE extent(uint8_t code) const {
        SIZE size{};
        // Where char is signed, codes from 0x80 up reach the call as negative values.
        char text = static_cast<char>(code);
        EXPECT_TRUE(GetTextExtentPoint32A(m_dc, &text, 1, &size));
        return size;
    }
    void draw(uint8_t code, int x, int y) {
        char text = static_cast<char>(code);
        // The canvas's background colour is black, the same as untouched pixels, so a filled
        // background adds nothing to the sums of inkSplit.
        EXPECT_TRUE(ExtTextOutA(m_dc, x, y, ETO_OPAQUE, nullptr, &text, 1, nullptr));
    }
    // Sum of blue bytes inside and outside a rectangle.
    void inkSplit(const RECT& cell, long* inside, long* outside) const {
        *inside = 0;
        *outside = 0;
        // blue() steps four bytes a pixel, so this walk suits only the 32-bit top-down canvas.
        for (int y = 0; y < m_height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                // Right and bottom edges are exclusive: a cell of {20, 30, 31, 47} covers columns
                // 20 to 30 and rows 30 to 46.
                bool in = x >= cell.left && x < cell.right && y >= cell.top && y < cell.bottom;
                (in ? *inside : *outside) += blue(x, y);
            }
        }
    }

private:
    int m_width;
    int m_height;
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    void* m_bits = nullptr;
};

TEST(Gdi, MulDivRoundsLikeTheSystem) {
    struct Case {
        int a, b, c, expected;
    };
    // Halves round away from zero: 1 * 1 / 2 is 0.5 and gives 1, and the negative case gives -1. A
    // zero divisor and a result too large for an int, such as INT_MAX * 4 / 2, both give -1. A
    // negative factor is fine: 7 * -1 / 3 is -2.33 and gives -2.
    const Case cases[] = {{12, 96, 72, 16}, {-9, 96, 72, -12}, {9, 96, 72, 12},     {1, 1, 2, 1},
                          {-1, 1, 2, -1},   {5, 3, 0, -1},     {INT_MAX, 4, 2, -1}, {7, -1, 3, -2}};
    for (const Case& c : cases) {
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
    }
    HDC dc = CreateCompatibleDC(nullptr);
    // Point sizes are turned into pixels with this resolution: 12 points are 12 * 96 / 72 = 16
    // pixels.
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    DeleteDC(dc);
}

TEST(Gdi, HeightsFollowTheSystemsRules) {
    Canvas canvas(16, 16);
    // Negative: the em square; positive: the whole cell.
    HFONT em = makeFont(-16, "Arial");
    ASSERT_NE(em, nullptr);
    EXPECT_EQ(em->pixelsPerEm(), 16);
    TEXTMETRICA metrics{};
    canvas.use(em);
    ASSERT_TRUE(GetTextMetricsA(canvas.dc(), &metrics));
    EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent);
    // Internal leading is the part of the cell beyond the em square: with the values checked
    // below, 15 + 4 - 16 = 3.
    EXPECT_EQ(metrics.tmInternalLeading, metrics.tmHeight - 16);
    // Liberation Sans has Arial's Windows ascent and descent (1854 and 434 of 2048 units, 14.48
    // and 3.39 pixels), rounded up so that the glyphs reaching them stay in the cell.
    EXPECT_EQ(metrics.tmAscent, 15);
    EXPECT_EQ(metrics.tmDescent, 4);
    // Deselecting lets DeleteObject succeed and leaves no font for the canvas's destructor to
    // delete.
    canvas.use(nullptr);
    DeleteObject(em);

    // For positive heights the ascent and descent have to add up to exactly the height asked for,
    // so any rounding must be absorbed inside the cell.
    for (int height = 8; height <= 40; height += 4) {
        HFONT cell = makeFont(height, "Arial");
        canvas.use(cell);
        ASSERT_TRUE(GetTextMetricsA(canvas.dc(), &metrics));
        EXPECT_EQ(metrics.tmHeight, height);
        EXPECT_EQ(canvas.extent('x').cy, height);
        canvas.use(nullptr);
        DeleteObject(cell);
    }
}

TEST(Gdi, MetricsGrowWithSize) {
    const char* faces[] = {"Arial", "Tahoma", "Times New Roman", "Courier New"};
    for (const char* face : faces) {
        Canvas canvas(16, 16);
        TEXTMETRICA previous{};
        int previousWidth = 0;
        for (int size = 6; size <= 48; size += 3) {
            // Three points are four pixels at 96 dots per inch, so 6 points give 8 pixels and 9
            // points give 12. A step that large must raise the height and the text width; ascent,
            // descent and average width are only required not to shrink, since rounding can keep
            // them equal.
            HFONT font = makeFont(-MulDiv(size, 96, 72), face);
            ASSERT_NE(font, nullptr) << face;
            // The font of the previous round comes back here and can be deleted now that it is out
            // of the context. The first round gets null, and the last font is left to the canvas.
            HFONT old = SelectObject(canvas.dc(), font);
            if (old) {
                DeleteObject(old);
            }
            TEXTMETRICA metrics{};
            ASSERT_TRUE(GetTextMetricsA(canvas.dc(), &metrics));
            SIZE text{};
            ASSERT_TRUE(GetTextExtentPoint32A(canvas.dc(), "Wave of text", 12, &text));
            EXPECT_GT(metrics.tmHeight, previous.tmHeight) << face << " " << size;
            EXPECT_GE(metrics.tmAscent, previous.tmAscent) << face << " " << size;
            EXPECT_GE(metrics.tmDescent, previous.tmDescent) << face << " " << size;
            EXPECT_GE(metrics.tmAveCharWidth, previous.tmAveCharWidth) << face << " " << size;
            EXPECT_GT(text.cx, previousWidth) << face << " " << size;
            EXPECT_EQ(text.cy, metrics.tmHeight);
            previous = metrics;
            previousWidth = text.cx;
        }
    }
}

TEST(Gdi, RasterisedLetterIsInsideItsCell) {
    for (int height : {-11, -16, -32, 12}) {
        Canvas canvas(128, 128);
        canvas.use(makeFont(height, "Arial"));
        SIZE size = canvas.extent('A');
        ASSERT_GT(size.cx, 0);
        canvas.draw('A', 20, 30);
        long inside = 0;
        long outside = 0;
        // The atlas gives "A" one more pixel each way than its measured cell.
        canvas.inkSplit(RECT{20, 30, 20 + size.cx + 1, 30 + size.cy + 1}, &inside, &outside);
        // This is the ink of three fully covered pixels, so a few faint specks do not pass for a
        // letter.
        EXPECT_GT(inside, 255 * 3) << height;
        EXPECT_EQ(outside, 0) << height;
        // The sum above could also come from many pale pixels. At least one pixel of 0xF0 or more
        // shows that white text reaches nearly full strength.
        int solid = 0;
        for (int y = 30; y < 30 + size.cy; ++y) {
            for (int x = 20; x < 20 + size.cx; ++x) {
                solid += canvas.blue(x, y) >= 0xF0 ? 1 : 0;
            }
        }
        EXPECT_GT(solid, 0) << height;
    }
}

// The font atlas's own walk: every character 32 to 255 measured and drawn in rows with one-pixel
// gaps; ink stays in each character's rows, and sideways within the gaps (glyphs such as "j" and
// "W" overhang their advance by a pixel, as they do on the original system). At small sizes the
// hinted accents of capitals such as 0xC1 may reach one pixel above the cell and cedillas one below,
// into the gap rows.
TEST(Gdi, AtlasWalkKeepsInkInsideTheCells) {
    struct Case {
        const char* face;
        int height;
    };
    // The font atlas asks for character heights; the chat box's glyph picture for cell heights.
    const Case cases[] = {{"Arial", -16}, {"Tahoma", -16}, {"Times New Roman", -16},
                          {"Arial", -11}, {"Arial", 12},   {"Tahoma", 12},
                          {"Arial", 15}};
    for (const auto& [face, height] : cases) {
        Canvas canvas(256, 256);
        canvas.use(makeFont(height, face));
        std::vector<RECT> cells;
        int x = 0;
        int y = 0;
        for (int c = 32; c < 256; ++c) {
            SIZE size = canvas.extent(static_cast<uint8_t>(c));
            // A character whose cell and gap would cross the right edge starts a new row. At x =
            // 250 a width of 10 gives 261, which is over 256, so it goes to x = 0, one cell height
            // and one gap row further down.
            if (x + size.cx + 1 > 256) {
                x = 0;
                y += size.cy + 1;
            }
            canvas.draw(static_cast<uint8_t>(c), x, y);
            // These widen the rectangle in which ink is allowed: one row below for V, A and M, and
            // one row both above and below for codes from 0x80. The two are never 1 together,
            // since the three letters lie below 0x80.
            int extra = (c == 'V' || c == 'A' || c == 'M') ? 1 : 0;
            int accent = c >= 0x80 ? 1 : 0;
            cells.push_back(RECT{x - 1, y - accent, x + size.cx + 1, y + size.cy + std::max(extra, accent)});
            x += size.cx + 1;
        }
        // The last row has to end above the bottom edge; ink cut off there could not be counted as
        // stray.
        ASSERT_LT(y + canvas.extent(' ').cy, 256) << face << " " << height;
        int stray = 0;
        for (int py = 0; py < 256; ++py) {
            for (int px = 0; px < 256; ++px) {
                if (canvas.blue(px, py) < 0x10) {
                    continue;
                }
                bool inCell = false;
                // Neighbouring rectangles share the gap column, so a pixel is stray only if no
                // cell holds it. With x = 0 and a width of 8 the first covers columns -1 to 8, and
                // the next one starts at 8.
                for (const RECT& cell : cells) {
                    inCell =
                        inCell || (px >= cell.left && px < cell.right && py >= cell.top && py < cell.bottom);
                }
                stray += inCell ? 0 : 1;
            }
        }
        // The atlas reads the top four bits of the coverage, so only coverage of 16 and more counts.
        EXPECT_EQ(stray, 0) << face << " " << height;
    }
}

TEST(Gdi, HighBytesUseTheirWindows1252Glyphs) {
    HFONT font = makeFont(-16, "Arial");
    ASSERT_NE(font, nullptr);
    for (int byte = 0x80; byte < 0x100; ++byte) {
        uint32_t codePoint = windows1252ToUnicode(static_cast<uint8_t>(byte));
        // Bytes without a Windows-1252 character come out as code points below 0xA0 and are not
        // looked up. The defined bytes from 0x80 to 0x9F lie well above that, such as 0x92 with
        // 0x2019, and bytes from 0xA0 up map to themselves.
        bool undefined = codePoint < 0xA0;
        if (!undefined) {
            EXPECT_TRUE(font->hasGlyph(codePoint)) << std::hex << byte;
        }
    }
    GlyphImage quote;
    GlyphImage direct;
    GlyphImage apostrophe;
    std::vector<uint8_t> viaByte(64 * 64, 0);
    ASSERT_TRUE(font->renderGlyph(0x2019, &direct));
    ASSERT_TRUE(font->renderGlyph('\'', &apostrophe));
    // Byte 0x92 is drawn through the byte interface and compared with a picture put together below
    // from the glyph of code point 0x2019. Both must agree in every pixel, which checks the
    // character mapping and the placement at once.
    ASSERT_TRUE(font->drawCoverage(0x92, 0, 0, viaByte.data(), 64, 64, 64));
    std::vector<uint8_t> expected(64 * 64, 0);
    int baseline = font->textMetrics().tmAscent;
    for (int row = 0; row < direct.height; ++row) {
        for (int column = 0; column < direct.width; ++column) {
            int x = direct.left + column;
            // The glyph's top is counted upwards from the baseline, while buffer rows count
            // downwards from the top of the cell. With an ascent of 15 and a top of 12, the
            // glyph's first row lands in buffer row 3.
            int y = baseline - direct.top + row;
            ASSERT_TRUE(x >= 0 && x < 64 && y >= 0 && y < 64);
            expected[y * 64 + x] = direct.coverage[row * direct.width + column];
        }
    }
    EXPECT_EQ(viaByte, expected);
    // If both characters looked alike, the comparison above could not tell a proper quotation mark
    // from a plain apostrophe.
    EXPECT_NE(direct.coverage, apostrophe.coverage);
    DeleteObject(font);
}

TEST(Gdi, CoverageDrawingIsClippedToTheBuffer) {
    HFONT font = makeFont(-40, "Arial");
    std::vector<uint8_t> pixels(16 * 16 + 16, 0xAB);
    std::vector<uint8_t> buffer(16 * 16, 0);
    // The glyph is larger than the 16 by 16 buffer and is placed before its origin, far outside it
    // and near its lower right corner. Clipping is not a failure, even when nothing remains to
    // draw; only the missing buffer further down gives false.
    EXPECT_TRUE(font->drawCoverage('W', -10, -20, buffer.data(), 16, 16, 16));
    EXPECT_TRUE(font->drawCoverage('W', 1000, 1000, buffer.data(), 16, 16, 16));
    EXPECT_TRUE(font->drawCoverage('W', 8, 8, buffer.data(), 16, 16, 16));
    long ink = 0;
    for (uint8_t b : buffer) {
        ink += b;
    }
    EXPECT_GT(ink, 0);
    EXPECT_FALSE(font->drawCoverage('W', 0, 0, nullptr, 16, 16, 16));
    DeleteObject(font);
}

TEST(Gdi, AbcWidthsAddUpToTheAdvance) {
    Canvas canvas(16, 16);
    canvas.use(makeFont(-20, "Times New Roman"));
    // Both ends of the range are included: 255 - 32 + 1 = 224 entries, with character c at index c
    // - 32.
    ABC abc[224];
    INT widths[224];
    ASSERT_TRUE(GetCharABCWidthsA(canvas.dc(), 32, 255, abc));
    ASSERT_TRUE(GetCharWidth32A(canvas.dc(), 32, 255, widths));
    for (int i = 0; i < 224; ++i) {
        // The advance is the space before the ink, the width of the ink and the space after it.
        // The outer two can be negative where a glyph overhangs, so the unsigned middle part is
        // cast to keep the sum signed.
        EXPECT_EQ(abc[i].abcA + static_cast<int>(abc[i].abcB) + abc[i].abcC, widths[i]) << i + 32;
        EXPECT_EQ(canvas.extent(static_cast<uint8_t>(i + 32)).cx, widths[i]);
    }
    // Index 0 is the space character, which has an advance but no ink.
    EXPECT_EQ(abc[0].abcB, 0u);
    EXPECT_GT(abc['W' - 32].abcB, 0u);
    // A range that goes past the single-byte codes is refused, and so is one that runs backwards.
    EXPECT_FALSE(GetCharWidth32A(canvas.dc(), 250, 256, widths));
    EXPECT_FALSE(GetCharWidth32A(canvas.dc(), 40, 32, widths));
}

TEST(Gdi, BoldIsWiderAndItalicLeans) {
    Canvas canvas(16, 16);
    SIZE normal{};
    SIZE bold{};
    canvas.use(makeFont(-16, "Arial"));
    GetTextExtentPoint32A(canvas.dc(), "Heavy words", 11, &normal);
    // SelectObject returns the regular font, which is then out of the context and can be deleted
    // in the same statement. The bold font stays selected and is deleted with the canvas.
    DeleteObject(SelectObject(canvas.dc(), makeFont(-16, "Arial", FW_BOLD)));
    GetTextExtentPoint32A(canvas.dc(), "Heavy words", 11, &bold);
    EXPECT_GT(bold.cx, normal.cx);

    HFONT upright = makeFont(-24, "Arial");
    HFONT italic = makeFont(-24, "Arial", FW_NORMAL, true);
    GlyphImage a;
    GlyphImage b;
    ASSERT_TRUE(upright->renderGlyph('l', &a));
    ASSERT_TRUE(italic->renderGlyph('l', &b));
    // A leaning l spreads over more columns than an upright one, so the image width serves as the
    // sign of the slant.
    EXPECT_GT(b.width, a.width);
    DeleteObject(upright);
    DeleteObject(italic);
}

TEST(Gdi, MonochromeQualityGivesFullOrNoCoverage) {
    HFONT font = makeFont(-20, "Arial", FW_NORMAL, false, NONANTIALIASED_QUALITY);
    GlyphImage image;
    ASSERT_TRUE(font->renderGlyph('S', &image));
    // Without this flag an empty or entirely blank image would pass, because each of its values
    // would be allowed.
    bool any = false;
    for (uint8_t c : image.coverage) {
        EXPECT_TRUE(c == 0 || c == 255);
        any = any || c == 255;
    }
    EXPECT_TRUE(any);
    DeleteObject(font);
}

TEST(Gdi, BottomUpAndTwentyFourBitSectionsKeepTheirLayout) {
    // The fourth argument makes the section bottom-up. With this layout blue() and inkSplit do not
    // fit, so the test reads the bytes through the bitmap's own description.
    Canvas canvas(3, 40, 24, false);
    BITMAP description{};
    ASSERT_EQ(GetObjectA(canvas.bitmap(), sizeof(description), &description),
              static_cast<int>(sizeof(BITMAP)));
    // Three pixels of three bytes take 9 bytes, and DIB rows are padded to a multiple of four,
    // which gives 12.
    EXPECT_EQ(description.bmWidthBytes, 12);
    EXPECT_EQ(description.bmBitsPixel, 24);
    EXPECT_EQ(description.bmHeight, 40);
    // Three different channel values make a swapped byte order visible.
    SetBkColor(canvas.dc(), RGB(1, 2, 3));
    RECT top{0, 0, 3, 1};
    // With no characters to draw, ETO_OPAQUE just fills the rectangle with the background colour,
    // here the topmost row of pixels.
    ASSERT_TRUE(ExtTextOutA(canvas.dc(), 0, 0, ETO_OPAQUE, &top, "", 0, nullptr));
    auto* bits = static_cast<const uint8_t*>(description.bmBits);
    // The top row is the last one in memory: blue, green, red.
    EXPECT_EQ(bits[39 * 12 + 0], 3);
    EXPECT_EQ(bits[39 * 12 + 1], 2);
    EXPECT_EQ(bits[39 * 12 + 2], 1);
    // Byte 0 belongs to the bottom row, which the fill must leave alone.
    EXPECT_EQ(bits[0], 0);
}

TEST(Gdi, ClippingAndTransparentBackground) {
    Canvas canvas(64, 64);
    canvas.use(makeFont(-30, "Arial"));
    // inkSplit adds up blue bytes, so a background painted outside the clip would show in the
    // outside sum.
    SetBkColor(canvas.dc(), RGB(0, 0, 200));
    SetBkMode(canvas.dc(), TRANSPARENT);
    // The letters start near the top of the canvas and reach well below row 10, so the clip has to
    // cut through them.
    RECT clip{0, 0, 64, 10};
    ASSERT_TRUE(ExtTextOutA(canvas.dc(), 2, 2, ETO_CLIPPED, &clip, "HH", 2, nullptr));
    long inside = 0;
    long outside = 0;
    canvas.inkSplit(clip, &inside, &outside);
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

TEST(Gdi, SettersReturnThePreviousValue) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    // The first call of each setter also shows what a new context starts with: black text, a white
    // background, opaque mode and top-left alignment.
    EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(SetTextColor(dc, RGB(4, 5, 6)), RGB(1, 2, 3));
    EXPECT_EQ(SetBkColor(dc, RGB(7, 8, 9)), RGB(255, 255, 255));
    EXPECT_EQ(SetBkColor(dc, RGB(0, 0, 0)), RGB(7, 8, 9));
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    // An unknown mode is refused with 0 and changes nothing; the next call still gets TRANSPARENT
    // back.
    EXPECT_EQ(SetBkMode(dc, 99), 0);
    EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
    EXPECT_EQ(SetTextAlign(dc, TA_BOTTOM), static_cast<UINT>(TA_TOP | TA_LEFT));
    EXPECT_EQ(SetTextAlign(dc, TA_TOP), static_cast<UINT>(TA_BOTTOM));
    // Without a context each setter reports failure in its own way: CLR_INVALID for the colours, 0
    // for the mode and GDI_ERROR for the alignment.
    EXPECT_EQ(SetTextColor(nullptr, RGB(1, 1, 1)), CLR_INVALID);
    EXPECT_EQ(SetBkColor(nullptr, RGB(1, 1, 1)), CLR_INVALID);
    EXPECT_EQ(SetBkMode(nullptr, OPAQUE), 0);
    EXPECT_EQ(SetTextAlign(nullptr, TA_TOP), GDI_ERROR);
    DeleteDC(dc);
}

TEST(Gdi, ObjectsSelectedAreNotDeletedAndBadSectionsAreRefused) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = makeFont(-12, "Arial");
    EXPECT_EQ(SelectObject(dc, font), nullptr);
    // The refused deletion leaves the font intact, so it can still be queried below, and it is
    // deleted once it has been deselected.
    EXPECT_FALSE(DeleteObject(font));
    LOGFONTA logFont{};
    ASSERT_EQ(GetObjectA(font, sizeof(logFont), &logFont), static_cast<int>(sizeof(LOGFONTA)));
    EXPECT_STREQ(logFont.lfFaceName, "Arial");
    char face[8];
    // The result counts the five letters without the terminator.
    EXPECT_EQ(GetTextFaceA(dc, sizeof(face), face), 5);
    EXPECT_STREQ(face, "Arial");
    EXPECT_EQ(SelectObject(dc, static_cast<HFONT>(nullptr)), font);
    EXPECT_TRUE(DeleteObject(font));
    // Without a bitmap, drawing does nothing and succeeds; measuring uses the default font.
    EXPECT_TRUE(TextOutA(dc, 0, 0, "x", 1));
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32A(dc, "x", 1, &size));
    EXPECT_GT(size.cx, 0);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 4;
    info.bmiHeader.biBitCount = 8;
    // The pointer starts out non-null to show that a refused call clears it.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biWidth = 0;
    EXPECT_EQ(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    info.bmiHeader.biWidth = 100000;
    EXPECT_EQ(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    DeleteDC(dc);
}

TEST(Gdi, LongFaceNamesAreCutAndHugeHeightsClamped) {
    std::string longName(100, 'Q');
    // Captured only to keep a message about the unknown face out of the test output; the text is
    // dropped.
    testing::internal::CaptureStderr();
    // INT_MIN has no positive counterpart in an int, so simply negating it to get the em size
    // would overflow. The size has to be limited instead, here to 2048 pixels at most.
    HFONT font = makeFont(INT_MIN, longName.c_str());
    testing::internal::GetCapturedStderr();
    ASSERT_NE(font, nullptr);
    // The face name field has 32 bytes: 31 characters and the terminator.
    EXPECT_EQ(std::strlen(font->logFont().lfFaceName), 31u);
    EXPECT_LE(font->pixelsPerEm(), 2048);
    DeleteObject(font);
}

} // namespace
