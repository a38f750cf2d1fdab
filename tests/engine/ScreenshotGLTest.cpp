// The back buffer of the OpenGL back end written as a TGA: every pixel of the file is the pixel the
// back buffer holds (Mesa's software rasteriser, SDL's offscreen driver).

#include "engine/Screenshot.h"
#include "engine/TgaImage.h"
#include "tests/platform/d3d8gl/D3D8GLTestDevice.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The size divides evenly into the test's blocks: the left half holds 8 columns of 4 pixels and 6
// rows of 8, 48 blocks in all.
constexpr UINT kWidth = 64;
constexpr UINT kHeight = 48;

class ScreenshotGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        createGLTestDevice(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, &d3d, &device);
        ASSERT_NE(device, nullptr);
        // The process id keeps test processes running at the same time from overwriting each
        // other's file.
        path = (std::filesystem::temp_directory_path() /
                ("vr_screenshot_gl_" + std::to_string(getpid()) + ".tga"))
                   .string();
    }
    // Google Test runs this even after a failed ASSERT, and removing a file that was never written
    // is not an error.
    void TearDown() override {
        std::filesystem::remove(path);
        releaseGLTestDevice(d3d, device);
    }

    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    std::string path;
};

TEST_F(ScreenshotGLTest, EveryPixelOfTheFileIsTheBackBuffers) {
    // Blocks of their own colours, and a quad whose corner colours blend across it.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0), D3D_OK);
    for (LONG y = 0; y < static_cast<LONG>(kHeight); y += 8) {
        for (LONG x = 0; x < static_cast<LONG>(kWidth) / 2; x += 4) {
            const D3DRECT rect = {x, y, x + 4, y + 8};
            // Each channel stays within a byte, so none spills into its neighbour: the last block,
            // at x = 28 and y = 40, gets red 224, green 200 and blue 187. Red follows x and green
            // follows y, so swapped or flipped axes would show.
            const D3DCOLOR colour = 0xFF000000 | static_cast<D3DCOLOR>(x * 8) << 16 |
                                    static_cast<D3DCOLOR>(y * 5) << 8 | static_cast<D3DCOLOR>(255 - x - y);
            ASSERT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, colour, 1.0f, 0), D3D_OK);
        }
    }
    // Lighting, culling, depth and texturing are taken out of play so that the interpolated vertex
    // colours alone decide the right half.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetVertexShader(kTLVertexFvf);
    const float left = kWidth / 2.0f;
    // The corners go in strip order, top pair then bottom pair, in screen pixels. With the blocks
    // on the left, the quad leaves nothing of the clear colour.
    const TLVertex quad[4] = {
        {left, 0, 0.5f, 1, 0xFFFF0000, 0, 0, 0},
        {static_cast<float>(kWidth), 0, 0.5f, 1, 0xFF00FF00, 0, 1, 0},
        {left, static_cast<float>(kHeight), 0.5f, 1, 0xFF0000FF, 0, 0, 1},
        {static_cast<float>(kWidth), static_cast<float>(kHeight), 0.5f, 1, 0xFFFFFFFF, 0, 1, 1}};
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TLVertex)), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);

    // Nothing is drawn or presented between writing the file and reading the back buffer, so both
    // see the same frame.
    ASSERT_TRUE(writeBackBufferTga(device, path.c_str()));
    const std::vector<D3DCOLOR> back = readBackBuffer(device, kWidth, kHeight);
    TgaImage image{};
    ASSERT_TRUE(readTgaFile(path.c_str(), &image));
    ASSERT_EQ(image.width, static_cast<int>(kWidth));
    ASSERT_EQ(image.height, static_cast<int>(kHeight));
    ASSERT_EQ(image.bytesPerPixel, 3);
    int wrong = 0;
    std::vector<D3DCOLOR> colours;
    for (UINT i = 0; i < kWidth * kHeight; ++i) {
        // The file's pixels are stored blue, green, red; they are reassembled into the order of a
        // D3DCOLOR.
        const uint8_t* bgr = image.pixels + i * 3;
        const D3DCOLOR file =
            static_cast<D3DCOLOR>(bgr[2]) << 16 | static_cast<D3DCOLOR>(bgr[1]) << 8 | bgr[0];
        // The file has no alpha, so the back buffer's is masked off. Mismatches are counted to
        // give one failure instead of up to 3072.
        wrong += file != (back[i] & 0xFFFFFF) ? 1 : 0;
        colours.push_back(file);
    }
    // The pixel array belongs to the caller once readTgaFile has succeeded.
    delete[] image.pixels;
    EXPECT_EQ(wrong, 0);
    // The picture is not one colour: the comparison means something.
    std::sort(colours.begin(), colours.end());
    // std::unique merges only neighbouring equals, hence the sort. The blocks supply 48 colours,
    // so passing 100 also needs the quad's gradient.
    EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 100);
}

} // namespace
