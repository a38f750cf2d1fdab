/*
 * Checks the procedural water: its choice of texture format, wave tables, phase steps, drawn
 * pixels, pixel conversion and timing. The helper sets a water up in order: texture, background,
 * plasma, then wave tables; after that each update advances the plasma bytes in place and writes
 * the texture, which is read back and compared with a plain reference. The plasma buffer belongs
 * to the caller and must outlive its use by the water. The last test goes through a loaded map
 * instead and moves time by hand.
 */
#include "engine/FrameTimer.h"
#include "platform/d3dx/d3dx8.h"
#include "platform/sys/SysClock.h"
#include "tests/emf_tools/EMFRenderTestDevice.h"
#include "tests/emf_tools/ProcWaterReference.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using testing::HasSubstr;

namespace {

// Holds the plasma that the water works on, so a test can watch the phases change from outside. A
// test that needs the old phases must copy them before an update.
class ProcWaterTest : public EMFDeviceTest {
protected:
    // Water of N = 128 over the reference background and plasma.
    void MakeWater(ProcWater& water) {
        // Creating the texture writes the line that names the chosen format; it is kept in m_Log
        // for the tests that check the fallback.
        testing::internal::CaptureStderr();
        ASSERT_TRUE(water.CreateTexture(kWaterSide));
        m_Log = testing::internal::GetCapturedStderr();
        IDirect3DTexture8* source = nullptr;
        ASSERT_EQ(m_pDevice->CreateTexture(kWaterSide, kWaterSide, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM,
                                           &source),
                  D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(source->LockRect(0, &locked, nullptr, 0), D3D_OK);
        std::vector<uint32_t> background = referenceBackground();
        // Copied row by row because the locked rows are Pitch bytes apart, which may be more than
        // the 512 bytes of a picture row.
        for (int y = 0; y < kWaterSide; ++y) {
            std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, &background[y * kWaterSide],
                        kWaterSide * 4);
        }
        source->UnlockRect(0);
        ASSERT_TRUE(water.LoadHeights(source));
        // The test gives up its reference before the first update, so the water itself must hold
        // what it needs of the background.
        source->Release();
        // Filled before it is attached: assigning the vector afterwards could move its storage and
        // leave the water with a stale pointer.
        m_Plasma = referencePlasma();
        water.AttachPlasma(m_Plasma.data());
        water.BuildWaveTables();
    }

    // Returns one entry per texel, row by row without the pitch padding. A format other than
    // A4R4G4B4 is read as four bytes per texel.
    std::vector<uint32_t> ReadTexture(IDirect3DTexture8* texture) {
        D3DSURFACE_DESC desc{};
        texture->GetLevelDesc(0, &desc);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<uint32_t> texels;
        for (UINT y = 0; y < desc.Height; ++y) {
            const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
            for (UINT x = 0; x < desc.Width; ++x) {
                if (desc.Format == D3DFMT_A4R4G4B4) {
                    // 16-bit texels are stored low byte first: bytes 0x21 0x43 give 0x4321.
                    texels.push_back(static_cast<uint32_t>(row[2 * x] | (row[2 * x + 1] << 8)));
                } else {
                    uint32_t texel;
                    std::memcpy(&texel, row + 4 * x, 4);
                    texels.push_back(texel);
                }
            }
        }
        texture->UnlockRect(0);
        return texels;
    }

    std::vector<uint8_t> m_Plasma;
    std::string m_Log;
};

TEST_F(ProcWaterTest, WaveTablesWithTheDefaults) {
    ProcWater water(m_pDevice);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(water.CreateTexture(128));
    testing::internal::GetCapturedStderr();
    water.BuildWaveTables();
    const uint8_t* alpha = water.AlphaTable();
    const uint8_t* brightness = water.BrightnessTable();
    // Alpha is 30c + 225 with c between -1 and 1, hence 195 to 255.
    EXPECT_EQ(*std::min_element(alpha, alpha + 256), 195);
    EXPECT_EQ(*std::max_element(alpha, alpha + 256), 255);
    // Brightness is 200 cos(c) + 50. The cosine is 1 at c = 0, giving 250, and about 0.5403 at c =
    // 1 or -1, giving 158.06, cut to 158.
    EXPECT_EQ(*std::min_element(brightness, brightness + 256), 158);
    EXPECT_EQ(*std::max_element(brightness, brightness + 256), 250);
    // With A = 4 and N = 128: entry 0 is (1 + 0) x 4 rows and (1 + 1) x 4 columns; a quarter turn
    // later the rows are 0 and the columns 3; half a turn later 4 rows and 0 columns.
    const int32_t* displacement = water.DisplacementTable();
    EXPECT_EQ(displacement[0], 4 * 128 + 8);
    // The columns are 3 and not 4 because the turn per entry is slightly more than 1/256 of a
    // circle: after 64 entries c is about -0.00015, and (1 - 0.00015) x 4 is cut to 3.
    EXPECT_EQ(displacement[64], 3);
    EXPECT_EQ(displacement[128], 4 * 128);
    const ReferenceTables reference = referenceTables(4.0f, 30.0f, 150.0f, 128);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(displacement[i], reference.displacement[i]) << i;
        EXPECT_EQ(alpha[i], reference.alpha[i]) << i;
        EXPECT_EQ(brightness[i], reference.brightness[i]) << i;
    }
}

TEST_F(ProcWaterTest, ChoosesTheFormatWithItsLine) {
    struct Case {
        std::vector<D3DFORMAT> refused;
        int largestClass;
        D3DFORMAT format;
        const char* line;
    };
    // In these rows a chosen format has at least as many alpha bits as the class number: 4 accepts
    // A8R8G8B8 or A4R4G4B4, 1 also lets A1R5G5B5 through, and 9 finds nothing even when no format
    // is refused.
    const Case cases[] = {
        {{}, 4, D3DFMT_A8R8G8B8, "CAT: a8r8g8b8\n"},
        {{D3DFMT_A8R8G8B8}, 4, D3DFMT_A4R4G4B4, "CAT: a4r4g4b4\n"},
        {{D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4}, 4, D3DFMT_UNKNOWN, "CAT: unknown\n"},
        {{D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4}, 1, D3DFMT_A1R5G5B5, "CAT: a1r5g5b5\n"},
        {{}, 9, D3DFMT_UNKNOWN, "CAT: unknown\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The refusals are set before the device is made, and each case makes a new one.
        d3d8AdapterSettings().refusedTextureFormats = c.refused;
        CreateDevice();
        testing::internal::CaptureStderr();
        EXPECT_EQ(chooseTextureFormat(m_pD3D, m_pDevice, c.largestClass), c.format);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    }
}

// 300.5 x 1.0 has a whole part of 300, and 300 mod 256 = 44. Taking off just 44 would leave a
// carry of 256.5, which must come down to 0.5.
TEST_F(ProcWaterTest, APhaseStepOf44From300AndAHalf) {
    ProcWater water(m_pDevice);
    MakeWater(water);
    water.m_fWaveSpeed = 1.0f;
    std::vector<uint8_t> before = m_Plasma;
    ASSERT_EQ(water.Update(300.5), D3D_OK);
    for (size_t i = 0; i < before.size(); i += 97) {
        // The cast makes the sum wrap as the phase bytes do: 250 + 44 becomes 38.
        EXPECT_EQ(m_Plasma[i], static_cast<uint8_t>(before[i] + 44)) << i;
    }
    // The whole turn of 256 in the carry is dropped: only the half remains.
    EXPECT_FLOAT_EQ(water.PhaseCarry(), 0.5f);
}

TEST_F(ProcWaterTest, PhaseStepsOfASequenceMatchTheUnboundedCarry) {
    ProcWater water(m_pDevice);
    MakeWater(water);
    water.m_fWaveSpeed = 2.0f;
    // Steps whose values times 2 are exact in a float, so that both carries see the same fractions.
    const double steps[] = {150.25, 0.75, 3.375, 127.875, 0.0625, 0.0625, 64.5, 200.125, 0.3125, 9.9375};
    float carry = 0.0f; // the carry as it grows without bound
    for (double step : steps) {
        // The first step gives 300.5, a phase step of 44 and a carry of 256.5; the second adds 1.5
        // to make 258, a step of 2. A carry cut to 0.5 gives 0.5 + 1.5 = 2 as well, so dropping
        // whole turns must not change the steps.
        const float t = static_cast<float>(step * 2.0 + carry);
        const int k = static_cast<int>(t);
        const int expected = k % 256;
        carry = t - static_cast<float>(expected);
        // One phase is enough to measure the step, because an update advances all of them by the
        // same amount.
        const uint8_t before = m_Plasma[5000];
        ASSERT_EQ(water.Update(step), D3D_OK);
        EXPECT_EQ(static_cast<uint8_t>(m_Plasma[5000] - before), expected) << step;
    }
}

TEST_F(ProcWaterTest, OneUpdateMatchesThePlainReference) {
    ProcWater water(m_pDevice);
    MakeWater(water);
    EXPECT_EQ(m_Log, "CAT: a8r8g8b8\n");
    water.m_fFrequency = 1.5f;
    water.m_fAmplitude = 6.0f;
    // The amplitude is built into the displacement table, so changing it takes effect only once
    // the tables are rebuilt.
    water.BuildWaveTables();
    const ReferenceTables tables = referenceTables(6.0f, 30.0f, 150.0f, kWaterSide);
    // The reference advances this copy while the water advances m_Plasma, so both start from the
    // same phases and can be compared afterwards.
    std::vector<uint8_t> plasma = m_Plasma;
    // Step 7.2 x W 2.0 = 14.4: phase step 14.
    std::vector<uint32_t> expected =
        referenceUpdate(tables, referenceBackground(), plasma, 14, 384, kWaterSide);
    ASSERT_EQ(water.Update(7.2), D3D_OK);
    EXPECT_EQ(m_Plasma, plasma);
    std::vector<uint32_t> texels = ReadTexture(water.Texture());
    ASSERT_EQ(texels.size(), expected.size());
    // Differences are counted so that a mismatch gives one failure and not up to 16384.
    int differing = 0;
    for (size_t i = 0; i < texels.size(); ++i) {
        differing += texels[i] != expected[i];
    }
    EXPECT_EQ(differing, 0);
    // Guards the test's own input: unless some read passes the last pixel, the comparison above
    // says nothing about the wrap.
    EXPECT_GT(referenceWrappedReads(tables, plasma, 384, kWaterSide), 0) << "no read wrapped around the mask";
}

TEST_F(ProcWaterTest, WithoutA8R8G8B8TheWaterIsA4R4G4B4) {
    d3d8AdapterSettings().refusedTextureFormats = {D3DFMT_A8R8G8B8};
    // The device is made again after the refusal is set, before the water asks for its format.
    CreateDevice();
    ProcWater water(m_pDevice);
    MakeWater(water);
    EXPECT_EQ(m_Log, "CAT: a4r4g4b4\n");
    D3DSURFACE_DESC desc{};
    water.Texture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4);
    const ReferenceTables tables = referenceTables(4.0f, 30.0f, 150.0f, kWaterSide);
    std::vector<uint8_t> plasma = m_Plasma;
    // The defaults make a step of 5.0 x 2.0 = 10, and 256 stands for a frequency of 1.
    std::vector<uint32_t> expected =
        referenceUpdate(tables, referenceBackground(), plasma, 10, 256, kWaterSide);
    ASSERT_EQ(water.Update(5.0), D3D_OK);
    std::vector<uint32_t> texels = ReadTexture(water.Texture());
    for (size_t i = 0; i < texels.size(); i += 7) {
        uint32_t e = expected[i];
        // Keeps the upper four bits of each channel without rounding: 0xC3A57B19 becomes 0xCA71.
        uint32_t four =
            ((e >> 16) & 0xF000) | ((e >> 12) & 0x0F00) | ((e >> 8) & 0x00F0) | ((e >> 4) & 0x000F);
        ASSERT_EQ(texels[i], four) << i;
    }
}

TEST_F(ProcWaterTest, NoFormatNoTexture) {
    d3d8AdapterSettings().refusedTextureFormats = {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4};
    CreateDevice();
    ProcWater water(m_pDevice);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(water.CreateTexture(128));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CAT: unknown\n");
    EXPECT_EQ(water.Texture(), nullptr);
    // 0 is also the value of D3D_OK, so a caller cannot tell from the result that nothing was
    // drawn.
    EXPECT_EQ(water.Update(1.0), 0);
}

// Goes through the ways a background is refused: no texture at all, a side of 32 for water of 64,
// and the right size in a compressed format.
TEST_F(ProcWaterTest, TheBackgroundMustBeTheWaterSize) {
    ProcWater water(m_pDevice);
    EXPECT_FALSE(water.LoadHeights(nullptr));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(water.CreateTexture(64));
    testing::internal::GetCapturedStderr();
    IDirect3DTexture8* source = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(32, 32, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &source), D3D_OK);
    EXPECT_FALSE(water.LoadHeights(source));
    source->Release();
    ASSERT_EQ(m_pDevice->CreateTexture(64, 64, 1, 0, D3DFMT_DXT1, D3DPOOL_SYSTEMMEM, &source), D3D_OK);
    EXPECT_FALSE(water.LoadHeights(source)) << "a format the conversion does not know";
    source->Release();
    // One phase byte per texel. With plasma attached, the missing background is what stops the
    // update below.
    std::vector<uint8_t> plasma(64 * 64, 0);
    water.AttachPlasma(plasma.data());
    EXPECT_EQ(water.Update(1.0), 0) << "no background, nothing drawn";
    // Release also forgets the attached plasma and sets the wave speed to 0, so a water used again
    // needs its full set-up. The buffer stays with the test.
    water.Release();
    EXPECT_EQ(water.Size(), 0);
    EXPECT_EQ(water.Texture(), nullptr);
    EXPECT_EQ(water.Plasma(), nullptr);
    EXPECT_EQ(water.m_fWaveSpeed, 0.0f);
}

TEST(ConvertPixels, ToArgbByFormat) {
    struct Case {
        D3DFORMAT format;
        std::vector<uint8_t> pixel;
        uint32_t argb;
    };
    // Pixel bytes are listed low byte first, so 0x30, 0x20, 0x10 is blue, green, red. Narrow
    // channels are shifted up and not stretched: a full 5-bit channel becomes 0xF8, a full 6-bit
    // one 0xFC and a 4-bit 4 becomes 0x40.
    const Case cases[] = {
        {D3DFMT_R8G8B8, {0x30, 0x20, 0x10}, 0xFF102030},
        {D3DFMT_A8R8G8B8, {0x30, 0x20, 0x10, 0x80}, 0x80102030},
        {D3DFMT_X8R8G8B8, {0x30, 0x20, 0x10, 0x00}, 0x00102030},
        {D3DFMT_R5G6B5, {0xFF, 0xFF}, 0xFFF8FCF8},
        {D3DFMT_X1R5G5B5, {0x1F, 0x7C}, 0x00F800F8},
        {D3DFMT_A1R5G5B5, {0xE0, 0x83}, 0x0000F800},
        {D3DFMT_A4R4G4B4, {0x21, 0x43}, 0x40302010},
        {D3DFMT_X4R4G4B4, {0x21, 0x43}, 0x40302010},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const int width = 2;
        // Three bytes of padding end each row, so a converter that stepped by width instead of
        // pitch would read 0xCC bytes into the second row.
        const int pitch = width * static_cast<int>(c.pixel.size()) + 3;
        std::vector<uint8_t> source(pitch * 2, 0xCC);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < width; ++x) {
                std::copy(c.pixel.begin(), c.pixel.end(), source.begin() + y * pitch + x * c.pixel.size());
            }
        }
        std::vector<uint32_t> out(4, 0x12345678);
        EXPECT_EQ(convertPixels(out.data(), source.data(), pitch, width, 2, c.format), 1);
        EXPECT_THAT(out, testing::Each(c.argb));
    }
    std::vector<uint32_t> out(1, 0x12345678);
    uint8_t byte = 0;
    // An unknown format returns 0 and must leave the output as it was, which the preset value
    // shows.
    EXPECT_EQ(convertPixels(out.data(), &byte, 1, 1, 1, D3DFMT_L8), 0);
    EXPECT_EQ(out[0], 0x12345678u);
}

class WaterTiming : public EMFRenderMapTest {
protected:
    // Time stands still between calls to advance, so frame lengths in the test are exact.
    ManualClock m_Clock;
};

TEST_F(WaterTiming, ScrollsEveryFrameAndAnimatesAfterTheInterval) {
    ASSERT_EQ(Open(), EMF_OK) << m_Log;
    // A request only queues the texture. Until the queue is worked off, the water update returns
    // 1, the same answer as for a texture that is not water.
    ASSERT_EQ(m_Map.RequestTexture(3), EMF_OK);
    CEMFRenderTexture* water = m_Map.RenderTexture(3);
    EXPECT_EQ(water->UpdateWater(), 1) << "still queued";
    ASSERT_EQ(m_Map.LoadNextCachedTexture(), EMF_OK);
    EXPECT_EQ(m_Map.RenderTexture(0)->UpdateWater(), 1) << "not water";
    const uint8_t* plasma = water->m_pProcWater->Plasma();
    ASSERT_NE(plasma, nullptr);
    // Started before the clock moves, so that the first tick measures the whole 50 ms. The factor
    // is 0.03 per millisecond: 50 ms gives 1.5 and 60 ms gives 1.8.
    g_FrameTimer.Start();
    m_Clock.advance(50); // a frame of 50 ms: frame factor 1.5
    g_FrameTimer.Tick();
    ASSERT_NEAR(g_FrameTimer.GetFrameFactor(), 1.5, 1e-6);
    // A copy, because plasma points at the live phases that the update changes.
    std::vector<uint8_t> phases(plasma, plasma + 128 * 128);
    EXPECT_EQ(water->UpdateWater(), 0);
    EXPECT_NE(std::vector<uint8_t>(plasma, plasma + 128 * 128), phases) << "the first update animates";
    const EMFLiquidRecord& record = m_Files.liquids[0];
    // _31 and _32 hold the texture's shift, which grows by the frame factor times the record's
    // scroll rate.
    EXPECT_FLOAT_EQ(water->m_matScroll._31, 1.5f * record.fScrollU);
    EXPECT_FLOAT_EQ(water->m_matScroll._32, 1.5f * record.fScrollV);
    EXPECT_FLOAT_EQ(water->m_matScroll._33, 1.0f);

    phases.assign(plasma, plasma + 128 * 128);
    m_Clock.advance(60);
    g_FrameTimer.Tick();
    EXPECT_EQ(water->UpdateWater(), 0);
    EXPECT_EQ(std::vector<uint8_t>(plasma, plasma + 128 * 128), phases) << "60 ms is within the interval";
    // Scrolling adds up on frames that do not animate too: 1.5 + 1.8 = 3.3 times the rate.
    EXPECT_FLOAT_EQ(water->m_matScroll._31, (1.5f + 1.8f) * record.fScrollU);
    // The interval runs from the last animation and not from the last frame: the two frames of 60
    // ms together make the 120 ms that let the phases move again.
    m_Clock.advance(60);
    g_FrameTimer.Tick();
    EXPECT_EQ(water->UpdateWater(), 0);
    EXPECT_NE(std::vector<uint8_t>(plasma, plasma + 128 * 128), phases) << "120 ms passed the interval";
}

} // namespace
