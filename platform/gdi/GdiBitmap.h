#pragma once
// The bitmap behind HBITMAP: a DIB section of 24 or 32 bits a pixel, in the layout of its
// BITMAPINFOHEADER (rows padded to 4 bytes, bottom row first unless the height was negative).

#include "platform/gdi/WinGdi.h"

#include <cstdint>
#include <vector>

struct HBITMAP__ {
public:
    // Null for an unsupported format or a size that is empty or larger than 16384 pixels a side.
    static HBITMAP__* create(const BITMAPINFOHEADER& header);

    int width() const { return m_width; }
    int height() const { return m_height; }
    int bitsPerPixel() const { return m_bitsPerPixel; }
    int pitch() const { return m_pitch; }
    uint8_t* bits() { return m_bits.data(); }

    // The first byte (blue) of pixel (x, y), y counted from the top; null outside the bitmap.
    uint8_t* pixel(int x, int y);
    // Sets a pixel to a colour (the fourth byte of a 32-bit pixel becomes 0).
    void fill(int x, int y, COLORREF color);
    // Moves a pixel towards a colour by coverage / 255.
    void blend(int x, int y, COLORREF color, uint8_t coverage);

    // Device contexts the bitmap is selected into; a selected bitmap is not deleted.
    int selections = 0;

private:
    HBITMAP__(int width, int height, int bitsPerPixel, bool topDown);

    int m_width;
    int m_height;
    int m_bitsPerPixel;
    int m_pitch;
    bool m_topDown;
    std::vector<uint8_t> m_bits;
};
