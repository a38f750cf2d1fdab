/*
 * Opens a matched font file as a FreeType face, sizes it from a LOGFONTA and answers per-byte
 * metrics, images and drawing from it. Creation matches the face, opens it, then sets the size and
 * text metrics, and a font that fails on the way is not handed out. Glyphs are rendered on first
 * use: a code is mapped to Unicode, loaded and styled in the face's glyph slot, rendered there and
 * copied into per-code tables. The slot is shared by these steps and overwritten by the next load,
 * so results must be taken from it straight away.
 */
#include "platform/gdi/GdiFont.h"

#include "platform/sys/SysPath.h"
#include "platform/sys/Windows1252.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <mutex>
#include <string>

namespace {

// Height 0 asks for the default size.
constexpr int kDefaultPixelsPerEm = 12;
// Larger sizes are clamped: nothing draws text this big, and it bounds the glyph images.
constexpr int kMaxPixelsPerEm = 2048;
// The slant of a synthesised italic: tan(12 degrees) in 16.16.
constexpr FT_Fixed kItalicShear = 0x366A;

// FreeType's library object: faces are created and destroyed under this lock.
std::mutex g_freetypeMutex;

// Call with g_freetypeMutex held, as the static pointer has no other protection. A failed
// initialisation leaves it null, so the next call tries again.
FT_Library freetypeLibrary() {
    static FT_Library library = nullptr;
    if (!library && FT_Init_FreeType(&library) != 0) {
        library = nullptr;
    }
    return library;
}

// Rounds to nearest, halves away from zero. The product is formed in double, so it cannot overflow
// a 32-bit long.
int roundScaled(long value, long numerator, long denominator) {
    return static_cast<int>(std::lround(static_cast<double>(value) * numerator / denominator));
}

// Scaled to whole pixels upwards, after rounding to FreeType's 1/64 pixel, so that a face's ascent or
// descent covers the glyphs designed to reach it without a rounding crumb adding a pixel.
int ceilScaled(long value, long numerator, long denominator) {
    // With 2049 units at 12 pixels per 2048 the exact size is 12.006 pixels; it becomes 768
    // sixty-fourths, and (768 + 63) / 64 gives 12 where a plain ceiling would give 13.
    long sixtyFourths = std::lround(static_cast<double>(value) * numerator * 64 / denominator);
    return static_cast<int>((sixtyFourths + 63) / 64);
}

// Both distances are counted away from the baseline, so a descent below it is positive.
struct VerticalExtent {
    long ascent;
    long descent;
};

// The face's cell in font units: the OS/2 Windows ascent and descent GDI uses, else hhea's.
VerticalExtent cellExtent(FT_Face face) {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // FreeType marks a missing OS/2 table with version 0xFFFF. A table whose two fields are both
    // zero is passed over too, since it would give a cell of no height.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        return {os2->usWinAscent, os2->usWinDescent};
    }
    // The descender is negative below the baseline, hence the sign change.
    return {face->ascender, -face->descender};
}

// In font units. The fallback of half the widest advance can come out as 0; setSize raises the
// scaled value to at least 1 before dividing by it.
long averageWidthUnits(FT_Face face) {
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) {
        return os2->xAvgCharWidth;
    }
    return face->max_advance_width / 2;
}

// Finds a row counted from the top whichever way the bitmap is stored. With a negative pitch the
// bottom row comes first in memory: for 3 rows and a pitch of -4, row 0 is at offset 8.
const uint8_t* bitmapRow(const FT_Bitmap& bitmap, unsigned row) {
    if (bitmap.pitch >= 0) {
        return bitmap.buffer + static_cast<size_t>(row) * bitmap.pitch;
    }
    return bitmap.buffer + static_cast<size_t>(bitmap.rows - 1 - row) * static_cast<size_t>(-bitmap.pitch);
}

// Repacks the slot's bitmap without row padding, so the image's width is also its stride. A glyph
// without ink, such as a space, leaves an empty vector and zero sizes.
void copyCoverage(const FT_Bitmap& bitmap, GlyphImage* image) {
    image->width = static_cast<int>(bitmap.width);
    image->height = static_cast<int>(bitmap.rows);
    image->coverage.assign(static_cast<size_t>(image->width) * image->height, 0);
    for (unsigned row = 0; row < bitmap.rows; ++row) {
        const uint8_t* source = bitmapRow(bitmap, row);
        uint8_t* target = image->coverage.data() + static_cast<size_t>(row) * image->width;
        for (unsigned column = 0; column < bitmap.width; ++column) {
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                // One bit a pixel, leftmost in the highest bit: column 10 tests 0x20 of byte 1.
                // Set bits become full coverage, so later steps treat both modes alike.
                target[column] = (source[column / 8] & (0x80 >> (column % 8))) ? 255 : 0;
            } else {
                target[column] = source[column];
            }
        }
    }
}

} // namespace

HFONT__* HFONT__::create(const LOGFONTA& logFont) {
    LOGFONTA stored = logFont;
    // The caller's array may be filled to its last character, and the name is read as a C string
    // from here on.
    stored.lfFaceName[LF_FACESIZE - 1] = '\0';
    // The default weight is used just for matching; the stored description keeps the caller's
    // value, which GetObjectA gives back.
    int weight = stored.lfWeight > 0 ? stored.lfWeight : FW_NORMAL;
    FontMatch match;
    if (!matchFontFace(stored.lfFaceName, weight, stored.lfItalic != 0, &match)) {
        return nullptr;
    }
    FT_Face face = nullptr;
    {
        // The scope ends before the font is built, because deleting a font that cannot be sized
        // takes this same non-recursive mutex again in the destructor.
        std::lock_guard<std::mutex> lock(g_freetypeMutex);
        FT_Library library = freetypeLibrary();
        if (!library || FT_New_Face(library, match.file.c_str(), match.index, &face) != 0) {
            face = nullptr;
        }
    }
    if (!face) {
        OutputDebugString(("gdi: cannot load font file \"" + match.file + "\"\n").c_str());
        return nullptr;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    // From here the font owns the face, so deleting it is enough to release both.
    auto* font = new HFONT__(stored, match, face);
    if (!font->setSize()) {
        OutputDebugString(("gdi: cannot size font \"" + match.file + "\"\n").c_str());
        delete font;
        return nullptr;
    }
    return font;
}

// Takes ownership of the face. The metrics and pixel size stay zero until setSize has succeeded.
HFONT__::HFONT__(const LOGFONTA& logFont, const FontMatch& match, FT_FaceRec_* face)
    : m_logFont(logFont), m_match(match), m_face(face),
      m_monochrome(logFont.lfQuality == NONANTIALIASED_QUALITY) {}

HFONT__::~HFONT__() {
    std::lock_guard<std::mutex> lock(g_freetypeMutex);
    FT_Done_Face(m_face);
}

// Applies when the request is for 600 or more and the matched face is not bold itself, so a real
// bold face is not thickened again.
bool HFONT__::synthesiseBold() const {
    return m_logFont.lfWeight >= FW_SEMIBOLD && !m_match.bold;
}

bool HFONT__::synthesiseItalic() const {
    return m_logFont.lfItalic != 0 && !m_match.italic;
}

// A negative height is the em square; a positive one the cell (ascent plus descent), which then
// comes out exactly that high.
bool HFONT__::setSize() {
    FT_Face face = m_face;
    // A face without outlines may report no em size; 2048 keeps the divisions below valid.
    long unitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    VerticalExtent cell = cellExtent(face);
    long cellUnits = std::max(1L, cell.ascent + cell.descent);
    int height = m_logFont.lfHeight;
    int ascent = 0;
    int descent = 0;
    if (height > 0) {
        height = std::min(height, kMaxPixelsPerEm);
        // Height 16 with ascent 1854 and descent 434 in an em of 2048 has 2288 cell units: the em
        // is 16 x 2048 / 2288 = 14 pixels and the ascent 13. The descent takes the remaining 3, so
        // rounding cannot change the total.
        m_pixelsPerEm = std::max(1, roundScaled(height, unitsPerEm, cellUnits));
        ascent = roundScaled(cell.ascent, height, cellUnits);
        descent = height - ascent;
    } else {
        // The limit is compared before the sign is changed, so the most negative height is clamped
        // and not negated, which would overflow.
        m_pixelsPerEm =
            height == 0 ? kDefaultPixelsPerEm : (height < -kMaxPixelsPerEm ? kMaxPixelsPerEm : -height);
        // The same face at height -16 has an em of 16 pixels, an ascent of 14.48 raised to 15 and
        // a descent of 3.39 raised to 4: a cell of 19 with 3 pixels of internal leading.
        ascent = ceilScaled(cell.ascent, m_pixelsPerEm, unitsPerEm);
        descent = ceilScaled(cell.descent, m_pixelsPerEm, unitsPerEm);
    }
    long averageUnits = averageWidthUnits(face);
    int average = std::max(1, roundScaled(averageUnits, m_pixelsPerEm, unitsPerEm));
    int horizontalPixels = m_pixelsPerEm;
    if (m_logFont.lfWidth > 0) {
        // A requested width stretches the face horizontally: width 10 for a face averaging 8 at 16
        // pixels gives 20 horizontal pixels. The height is unaffected, and the requested width is
        // then reported as the average.
        horizontalPixels =
            std::clamp(roundScaled(m_pixelsPerEm, m_logFont.lfWidth, average), 1, kMaxPixelsPerEm);
        average = m_logFont.lfWidth;
    }
    if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(horizontalPixels),
                           static_cast<FT_UInt>(m_pixelsPerEm)) != 0) {
        return false;
    }
    // The line gap is what the face's line height has beyond the cell; a line height smaller than
    // the cell counts as no gap.
    long lineUnits = std::max(0L, static_cast<long>(face->height) - cellUnits);
    m_metrics.tmHeight = ascent + descent;
    m_metrics.tmAscent = ascent;
    m_metrics.tmDescent = descent;
    m_metrics.tmInternalLeading = ascent + descent - m_pixelsPerEm;
    m_metrics.tmExternalLeading = roundScaled(lineUnits, m_pixelsPerEm, unitsPerEm);
    m_metrics.tmAveCharWidth = average;
    // Scaled by the horizontal size, so it follows a stretched face.
    m_metrics.tmMaxCharWidth = roundScaled(face->max_advance_width, horizontalPixels, unitsPerEm);
    m_metrics.tmWeight = m_logFont.lfWeight > 0 ? m_logFont.lfWeight : FW_NORMAL;
    m_metrics.tmDigitizedAspectX = 96;
    m_metrics.tmDigitizedAspectY = 96;
    m_metrics.tmFirstChar = 32;
    m_metrics.tmLastChar = 255;
    m_metrics.tmDefaultChar = 31;
    m_metrics.tmBreakChar = 32;
    m_metrics.tmItalic = m_logFont.lfItalic ? 1 : 0;
    m_metrics.tmUnderlined = m_logFont.lfUnderline ? 1 : 0;
    m_metrics.tmStruckOut = m_logFont.lfStrikeOut ? 1 : 0;
    // As GDI reports it: bit 0 set for a variable-pitch face.
    m_metrics.tmPitchAndFamily = FT_IS_FIXED_WIDTH(face) ? 0 : 1;
    m_metrics.tmCharSet = static_cast<BYTE>(ANSI_CHARSET);
    return true;
}

bool HFONT__::hasGlyph(uint32_t codePoint) const {
    return FT_Get_Char_Index(m_face, codePoint) != 0;
}

// Loads the glyph of a code point into the face's slot as a styled outline.
bool HFONT__::loadGlyph(uint32_t codePoint) {
    // An unmapped code point gives index 0, which loads the face's missing-glyph shape and is not
    // treated as a failure.
    FT_UInt index = FT_Get_Char_Index(m_face, codePoint);
    // Embedded bitmaps are skipped because the slant and bold below work on outlines.
    FT_Int32 flags = FT_LOAD_NO_BITMAP | (m_monochrome ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    if (FT_Load_Glyph(m_face, index, flags) != 0) {
        return false;
    }
    FT_GlyphSlot slot = m_face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
        return true;
    }
    if (synthesiseItalic()) {
        // Moves a point right by about 0.21 of its height above the baseline, so 10 pixels up
        // shifts about 2 pixels; points below it move left. The advance is unchanged.
        FT_Matrix shear = {0x10000, kItalicShear, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
    }
    if (synthesiseBold()) {
        // GDI's simulated bold: one pixel wider, advancing one pixel more.
        FT_Outline_EmboldenXY(&slot->outline, 64, 0);
        // Outline units are 1/64 pixel. measure reads the advance from the slot, so the extra
        // pixel reaches the text widths.
        slot->advance.x += 64;
    }
    return true;
}

const GlyphMetrics& HFONT__::glyphMetrics(uint8_t code) {
    measure(code);
    return m_glyphMetrics[code];
}

const GlyphImage* HFONT__::glyphImage(uint8_t code) {
    measure(code);
    return m_rendered[code] ? &m_glyphImages[code] : nullptr;
}

// Fills the metrics and the image in one pass. A glyph that fails is also marked as measured,
// keeping zero metrics and no image, so it is not tried again.
void HFONT__::measure(uint8_t code) {
    if (m_measured[code]) {
        return;
    }
    GlyphMetrics metrics;
    GlyphImage& image = m_glyphImages[code];
    m_rendered[code] = renderGlyph(windows1252ToUnicode(code), &image);
    if (m_rendered[code]) {
        // Rounds 1/64 pixels to nearest: 480, which is 7.5 pixels, gives 8. This must follow
        // renderGlyph directly, while the slot still holds this glyph.
        metrics.advance = (static_cast<int>(m_face->glyph->advance.x) + 32) >> 6;
        metrics.a = image.width > 0 ? image.left : 0;
        metrics.b = image.width;
        // Keeps a + b + c equal to the advance. Ink reaching past the next pen position makes c
        // negative: advance 8, a 1 and b 8 give -1.
        metrics.c = metrics.advance - metrics.a - metrics.b;
    }
    m_glyphMetrics[code] = metrics;
    m_measured[code] = true;
}

// Bypasses the per-code tables, so it serves code points outside Windows-1252 and renders afresh
// on each call. The image must not be null and is left untouched on failure.
bool HFONT__::renderGlyph(uint32_t codePoint, GlyphImage* image) {
    if (!loadGlyph(codePoint)) {
        return false;
    }
    FT_GlyphSlot slot = m_face->glyph;
    // Replaces the slot's outline with a bitmap; its position fields describe that bitmap from
    // here on.
    if (FT_Render_Glyph(slot, m_monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0) {
        return false;
    }
    copyCoverage(slot->bitmap, image);
    image->left = slot->bitmap_left;
    image->top = slot->bitmap_top;
    return true;
}

bool HFONT__::drawCoverage(uint8_t code, int x, int y, uint8_t* pixels, int width, int height, int pitch) {
    const GlyphImage* rendered = pixels ? glyphImage(code) : nullptr;
    if (!rendered) {
        return false;
    }
    const GlyphImage& image = *rendered;
    int originX = x + image.left;
    // The baseline lies the ascent below the cell's top: y 10, ascent 13 and a glyph top of 9 put
    // the first row at 14.
    int originY = y + m_metrics.tmAscent - image.top;
    for (int row = 0; row < image.height; ++row) {
        int targetY = originY + row;
        if (targetY < 0 || targetY >= height) {
            continue;
        }
        for (int column = 0; column < image.width; ++column) {
            int targetX = originX + column;
            if (targetX < 0 || targetX >= width) {
                continue;
            }
            // One byte a pixel; pitch is the distance in bytes between rows and must not be
            // negative.
            uint8_t& target = pixels[static_cast<size_t>(targetY) * pitch + targetX];
            target = std::max(target, image.coverage[static_cast<size_t>(row) * image.width + column]);
        }
    }
    // A glyph clipped away entirely still counts as drawn.
    return true;
}
