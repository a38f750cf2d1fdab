/*
 * Stores the pixels of a DIB and writes single pixels into it, either outright or blended by
 * coverage. create() is the only way in and checks the header; pixel() then does the bounds check
 * and row order for both fill() and blend().
 */
#include "platform/gdi/GdiBitmap.h"

#include <cstdlib>

namespace {

constexpr int kMaxSide = 16384;

// Rounds to the nearest step in both directions: from 200 to 100 at coverage 128 gives 150.
// Coverage 255 lands exactly on the target.
uint8_t mix(uint8_t from, uint8_t to, uint8_t coverage) {
    int delta = (static_cast<int>(to) - from) * coverage;
    return static_cast<uint8_t>(from + (delta >= 0 ? (delta + 127) / 255 : -((-delta + 127) / 255)));
}

} // namespace

HBITMAP__* HBITMAP__::create(const BITMAPINFOHEADER& header) {
    bool supported = header.biCompression == BI_RGB && (header.biBitCount == 24 || header.biBitCount == 32);
    LONG height = header.biHeight;
    // The limits are checked before std::abs(), which could not negate the lowest LONG. They also
    // keep pitch times height within 2^30 bytes.
    if (!supported || header.biWidth <= 0 || header.biWidth > kMaxSide || height == 0 || height > kMaxSide ||
        height < -kMaxSide) {
        return nullptr;
    }
    return new HBITMAP__(header.biWidth, std::abs(height), header.biBitCount, height < 0);
}

// The pitch rounds each row up to 4 bytes: 5 pixels of 24 bits take 15 bytes and get 16.
HBITMAP__::HBITMAP__(int width, int height, int bitsPerPixel, bool topDown)
    : m_width(width), m_height(height), m_bitsPerPixel(bitsPerPixel),
      m_pitch(((width * bitsPerPixel + 31) / 32) * 4), m_topDown(topDown),
      m_bits(static_cast<size_t>(m_pitch) * height, 0) {}

uint8_t* HBITMAP__::pixel(int x, int y) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return nullptr;
    }
    int row = m_topDown ? y : m_height - 1 - y;
    return m_bits.data() + static_cast<size_t>(row) * m_pitch + static_cast<size_t>(x) * (m_bitsPerPixel / 8);
}

void HBITMAP__::fill(int x, int y, COLORREF color) {
    uint8_t* p = pixel(x, y);
    if (!p) {
        return;
    }
    p[0] = GetBValue(color);
    p[1] = GetGValue(color);
    p[2] = GetRValue(color);
    if (m_bitsPerPixel == 32) {
        p[3] = 0;
    }
}

void HBITMAP__::blend(int x, int y, COLORREF color, uint8_t coverage) {
    uint8_t* p = pixel(x, y);
    if (!p || coverage == 0) {
        return;
    }
    p[0] = mix(p[0], GetBValue(color), coverage);
    p[1] = mix(p[1], GetGValue(color), coverage);
    p[2] = mix(p[2], GetRValue(color), coverage);
}
