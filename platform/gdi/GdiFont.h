#pragma once
// The font behind HFONT: a FreeType face found through fontconfig, sized the way GDI sizes a font
// for a height, with its text metrics, per-character metrics and glyph coverage images.
// A font is used by one thread at a time.

#include "platform/gdi/FontMatch.h"
#include "platform/gdi/WinGdi.h"

#include <array>
#include <cstdint>
#include <vector>

struct FT_FaceRec_;

struct GlyphMetrics {
    int advance = 0;
    int a = 0; // from the pen to the glyph's left edge
    int b = 0; // width of the glyph's ink
    int c = 0; // from the ink's right edge to the next pen position
};

// Coverage 0 to 255, rows top first; the image's top-left lies left pixels right of the pen and
// top pixels above the baseline.
struct GlyphImage {
    std::vector<uint8_t> coverage;
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
};

struct HFONT__ {
public:
    // Null (with a log line) when no face can be loaded.
    static HFONT__* create(const LOGFONTA& logFont);
    ~HFONT__();
    HFONT__(const HFONT__&) = delete;
    HFONT__& operator=(const HFONT__&) = delete;

    const LOGFONTA& logFont() const { return m_logFont; }
    const FontMatch& match() const { return m_match; }
    const TEXTMETRICA& textMetrics() const { return m_metrics; }
    // The em square in pixels the face is rasterised at.
    int pixelsPerEm() const { return m_pixelsPerEm; }

    // Metrics of a Windows-1252 byte.
    const GlyphMetrics& glyphMetrics(uint8_t code);
    // The rendered glyph of a Windows-1252 byte, kept from its first use (text is measured before it
    // is drawn); null when it cannot be rendered.
    const GlyphImage* glyphImage(uint8_t code);
    // Whether the face has a glyph of its own for a code point (else the empty-box glyph is used).
    bool hasGlyph(uint32_t codePoint) const;
    bool renderGlyph(uint32_t codePoint, GlyphImage* image);
    // Draws a Windows-1252 byte into 8-bit coverage pixels with its cell's top-left at (x, y),
    // keeping the larger coverage where glyphs overlap; pixels outside the buffer are dropped.
    bool drawCoverage(uint8_t code, int x, int y, uint8_t* pixels, int width, int height, int pitch);

    // Device contexts the font is selected into; a selected font is not deleted.
    int selections = 0;

private:
    HFONT__(const LOGFONTA& logFont, const FontMatch& match, FT_FaceRec_* face);
    bool setSize();
    void measure(uint8_t code);
    bool loadGlyph(uint32_t codePoint);
    bool synthesiseBold() const;
    bool synthesiseItalic() const;

    LOGFONTA m_logFont;
    FontMatch m_match;
    FT_FaceRec_* m_face;
    TEXTMETRICA m_metrics{};
    int m_pixelsPerEm = 0;
    bool m_monochrome = false;
    std::array<GlyphMetrics, 256> m_glyphMetrics{};
    std::array<bool, 256> m_measured{};
    std::array<GlyphImage, 256> m_glyphImages{};
    std::array<bool, 256> m_rendered{};
};
