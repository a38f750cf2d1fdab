// A text drawn through the OpenGL back end on Mesa's software rasteriser: its pixels lie inside the
// laid-out quads at the place drawn, in the text's colour over the background.

#include "engine/D3DFont2.h"
#include "platform/d3dx/d3dx8.h"
#include "tests/platform/d3d8gl/D3D8GLTestDevice.h"

#include <gtest/gtest.h>

namespace {

// Draws a short text on a real OpenGL-backed Direct3D 8 device and checks the pixels that come
// back. The fixture creates the device before the test and releases it afterwards. The test lays
// the text out in a slot, draws that slot inside a scene over a cleared target, then reads the
// back buffer and compares every changed pixel with the extent the font reported.
constexpr UINT kWidth = 96;
constexpr UINT kHeight = 48;

class FontGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        createGLTestDevice(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, &d3d, &device);
    }

    void TearDown() override {
        // The font goes first because its atlas was created on the device released next; resetting
        // an empty pointer is harmless if setup failed early.
        font.reset();
        releaseGLTestDevice(d3d, device);
    }

    std::vector<D3DCOLOR> readBack() { return readBackBuffer(device, kWidth, kHeight); }

    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    std::unique_ptr<CD3DFont2> font;
};

TEST_F(FontGLTest, DrawnTextLiesInsideItsQuadsInTheTextColour) {
    font = std::make_unique<CD3DFont2>("Arial", 24, 0);
    ASSERT_EQ(font->createGlyphTexture(device), 0);
    font->recordStateBlocks();
    const int slot = font->addText("MW", 1000.0f, 40.0f, 0xFFFFFF00, 0);
    ASSERT_GE(slot, 0);
    float right = 0, bottom = 0;
    font->getTextExtent(slot, &right, &bottom);

    // The user interface's projection: pixels, y downwards.
    D3DXMATRIX projection, identity;
    D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, kWidth, kHeight, 0.0f, 0.0f, 1.0f);
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000080, 1.0f, 0), D3D_OK);
    const float originX = 10.0f;
    const float originY = 5.0f;
    // Depth 0.5 lies between the projection's near plane 0 and far plane 1, so the text is not
    // clipped.
    ASSERT_TRUE(font->drawText(originX, originY, 0.5f, slot, 0));
    ASSERT_EQ(device->EndScene(), D3D_OK);

    const std::vector<D3DCOLOR> pixels = readBack();
    int inked = 0;
    int full = 0;
    for (UINT y = 0; y < kHeight; ++y) {
        for (UINT x = 0; x < kWidth; ++x) {
            const D3DCOLOR p = pixels[y * kWidth + x];
            // Glyph cells are mostly transparent, so an untouched pixel inside a quad also keeps
            // the exact clear colour and is skipped.
            if (p == 0xFF000080) {
                continue;
            }
            ++inked;
            // Quads start half a pixel before the origin, so with origin 10 the first column they
            // can cover is 10.
            ASSERT_GE(static_cast<float>(x), originX) << x << "," << y;
            ASSERT_LE(static_cast<float>(x), originX + right) << x << "," << y;
            ASSERT_GE(static_cast<float>(y), originY) << x << "," << y;
            ASSERT_LE(static_cast<float>(y), originY + bottom) << x << "," << y;
            // Yellow text blended over dark blue: red and green rise together, blue falls.
            EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), 2);
            // Fully covered pixels replace the background; half coverage would give about 0x80,
            // 0x80, 0x40 and count only as inked.
            if (colorNear(p, 0xFFFFFF00, 2)) {
                ++full;
            }
        }
    }
    EXPECT_GT(inked, 60);
    EXPECT_GT(full, 20);
}

} // namespace
