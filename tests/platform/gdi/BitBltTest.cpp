/*
 * Checks how BitBlt clips a copy between bitmaps of different depths, and how the device context
 * calls refuse handles that stand for no window. The parameterised test draws through two memory
 * device contexts and counts the destination pixels that took the source's value.
 */
#include "platform/gdi/GdiWindowSurface.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// The pixel memory belongs to the DIB section, so bits is valid only until handle is deleted,
// which is left to the caller.
struct Bitmap {
    HBITMAP handle = nullptr;
    uint8_t* bits = nullptr;
    int width = 0;
    int pitch = 0;
};

Bitmap makeBitmap(int width, int height, int bitCount) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, with row 0 first in memory.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bitCount);
    void* bits = nullptr;
    Bitmap bitmap;
    bitmap.handle = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bitmap.bits = static_cast<uint8_t*>(bits);
    bitmap.width = width;
    // Rows are padded to 4 bytes: 4 pixels of 24 bits are 96 bits, giving 12 bytes, and 8 pixels
    // of 32 bits give 32.
    bitmap.pitch = ((width * bitCount + 31) / 32) * 4;
    return bitmap;
}

struct BlitCase {
    int x, y, width, height, sourceX, sourceY;
    int changed; // destination pixels written
};

class BitBltClip : public testing::TestWithParam<BlitCase> {};

// A 4 x 4 source of 24-bit pixels (value 200) into an 8 x 8 destination of 32-bit pixels.
TEST_P(BitBltClip, CopiesOnlyWhereBothBitmapsAre) {
    const BlitCase& c = GetParam();
    Bitmap source = makeBitmap(4, 4, 24);
    Bitmap dest = makeBitmap(8, 8, 32);
    ASSERT_TRUE(source.handle && dest.handle);
    for (int i = 0; i < source.pitch * 4; ++i) {
        source.bits[i] = 200;
    }
    HDC sourceDC = CreateCompatibleDC(nullptr);
    HDC destDC = CreateCompatibleDC(nullptr);
    SelectObject(sourceDC, source.handle);
    SelectObject(destDC, dest.handle);
    BitBlt(destDC, c.x, c.y, c.width, c.height, sourceDC, c.sourceX, c.sourceY, SRCCOPY);
    int changed = 0;
    for (int i = 0; i < 8 * 8; ++i) {
        // The fourth byte of a 32-bit pixel is ignored, since the 24-bit source has no value for
        // it.
        changed += dest.bits[i * 4] == 200 && dest.bits[i * 4 + 1] == 200 && dest.bits[i * 4 + 2] == 200;
    }
    EXPECT_EQ(changed, c.changed);
    // The contexts go first, because a bitmap should not be deleted while it is selected into one.
    DeleteDC(sourceDC);
    DeleteDC(destDC);
    DeleteObject(source.handle);
    DeleteObject(dest.handle);
}

// The counts follow from intersecting both bitmaps. At (6, 6) only 2 x 2 pixels fit into the
// destination; at (-2, -3) 2 columns and 1 row remain; a source origin of (-1, -1) loses one row
// and one column, leaving 3 x 3 = 9.
INSTANTIATE_TEST_SUITE_P(Rects, BitBltClip,
                         testing::Values(BlitCase{0, 0, 4, 4, 0, 0, 16}, BlitCase{6, 6, 4, 4, 0, 0, 4},
                                         BlitCase{-2, -3, 4, 4, 0, 0, 2}, BlitCase{0, 0, 100, 100, 2, 2, 4},
                                         BlitCase{0, 0, 4, 4, -1, -1, 9}, BlitCase{0, 0, 4, 4, 9, 0, 0},
                                         BlitCase{9, 9, 4, 4, 0, 0, 0}, BlitCase{0, 0, 0, 4, 0, 0, 0}));

TEST(WindowDC, RefusesWhatIsNoWindow) {
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234))), nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    // ReleaseDC returns 0 when nothing was released; a memory context is freed with DeleteDC
    // instead.
    EXPECT_EQ(ReleaseDC(nullptr, memory), 0);
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;
    EXPECT_FALSE(copyWindowSurface(nullptr, &pixels, &width, &height));
    EXPECT_FALSE(BitBlt(memory, 0, 0, 4, 4, memory, 0, 0, SRCCOPY)); // no bitmap selected
    DeleteDC(memory);
}

} // namespace
