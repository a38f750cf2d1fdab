// The procedural water drawn on the GL back end: a 16-bit water texture samples as the 32-bit picture
// it was made from, to within its four bits per channel.

#include "emf_tools/ProcWater.h"
#include "tests/emf_tools/ProcWaterReference.h"
#include "tests/platform/d3d8gl/D3D8GLTestDevice.h"

namespace {

class ProcWaterGL : public D3D8GLFixture {
protected:
    void SetUp() override {
        // The adapter has no A8R8G8B8 textures: the water falls back to A4R4G4B4.
        d3d8AdapterSettings().refusedTextureFormats = {D3DFMT_A8R8G8B8};
        D3D8GLFixture::SetUp();
    }
    void TearDown() override {
        D3D8GLFixture::TearDown();
        d3d8AdapterSettings() = m_Saved;
    }

    D3D8AdapterSettings m_Saved = d3d8AdapterSettings();
};

TEST_F(ProcWaterGL, SixteenBitWaterSamplesAsItsReference) {
    ProcWater water(device);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(water.CreateTexture(kWaterSide));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CAT: a4r4g4b4\n");
    IDirect3DTexture8* source = nullptr;
    ASSERT_EQ(
        device->CreateTexture(kWaterSide, kWaterSide, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &source),
        D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(source->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const std::vector<uint32_t> background = referenceBackground();
    for (int y = 0; y < kWaterSide; ++y) {
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &background[y * kWaterSide],
                    kWaterSide * 4);
    }
    source->UnlockRect(0);
    ASSERT_TRUE(water.LoadHeights(source));
    source->Release();
    std::vector<uint8_t> plasma = referencePlasma();
    std::vector<uint8_t> expectedPlasma = plasma;
    water.AttachPlasma(plasma.data());
    water.BuildWaveTables();
    ASSERT_EQ(water.Update(5.0), D3D_OK);
    const std::vector<uint32_t> expected = referenceUpdate(referenceTables(4.0f, 30.0f, 150.0f, kWaterSide),
                                                           background, expectedPlasma, 10, 256, kWaterSide);

    clear(0xFF000000);
    device->SetTexture(0, water.Texture());
    stage(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
          D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    // Pixel (x, y) samples texel (x, y): the quad spans the texture's first kSize texels.
    const float span = static_cast<float>(kSize) / kWaterSide;
    quad(0, 0, kSize, kSize, 0xFFFFFFFF, 0.5f, 0xFF000000, 0.0f, 0.0f, span, span);
    device->SetTexture(0, nullptr);
    const std::vector<D3DCOLOR> pixels = readBack();
    for (UINT y = 0; y < kSize; ++y) {
        for (UINT x = 0; x < kSize; ++x) {
            EXPECT_TRUE(colorNear(pixels[y * kSize + x], expected[y * kWaterSide + x], 17)) << x << ", " << y;
        }
    }
}

} // namespace
