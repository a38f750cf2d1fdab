#pragma once
// The glyph picture of the chat text box: characters 32 to 255 of one font, rasterised once through
// GDI into 256 x 256 coverage bytes (one byte a pixel, top row first), with each character's
// rectangle in the picture. The letters "V", "A" and "M" take one pixel more each way.

#include <cstdint>
#include <vector>

struct GlyphRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

class GlyphPicture {
public:
    static constexpr int kSize = 256;
    static constexpr int kFirstChar = 32;
    static constexpr int kCharCount = 256 - kFirstChar;

    // Rasterises the face at the point size (font height -MulDiv (size, LOGPIXELSY, 72), so a negative
    // size gives a positive cell height). A character whose cell would pass the picture's edge gets an
    // empty rectangle. Without a font or a bitmap the picture stays empty (every glyph empty) and
    // false is returned; either way the picture counts as built.
    bool Build(const char* faceName, int size);
    bool IsBuilt() const { return m_bBuilt; }

    // The character's rectangle; empty for the control characters below 32.
    const GlyphRect& Rect(uint8_t character) const;
    // How far the character moves the pen: its rectangle's width (0 below 32).
    int Advance(uint8_t character) const { return Rect(character).Width(); }
    // The height of the space character's rectangle.
    int LineHeight() const { return Rect(' ').Height(); }
    // The coverage of a pixel; 0 outside the picture.
    uint8_t Coverage(int x, int y) const;

private:
    std::vector<uint8_t> m_Coverage;
    GlyphRect m_Rects[kCharCount] = {};
    bool m_bBuilt = false;
};
