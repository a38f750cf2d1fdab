// The terrain passes drawn on the GL back end (Mesa, offscreen): an orthographic camera 100 units above
// a segment looks straight down on a 40 x 40 square, five units per pixel of the 8 x 8 back buffer.

#include "engine/FrameTimer.h"
#include "platform/sys/SysClock.h"
#include "tests/emf_tools/EMFRenderGLFixture.h"

#include <cmath>

namespace {

EMFSegmentBuilder ground(int16_t texture, int16_t second = -1, uint32_t rgb = 0xFFFFFF) {
    EMFSegmentBuilder builder(0, 1);
    builder.SetUVSets(2);
    builder.BeginBatch(EMFFaceKind::Opaque, texture, second, EMF_BATCH_WRAP_FIRST | EMF_BATCH_WRAP_SECOND);
    const EMFVec3 corners[4] = {{0, 0, 0}, {0, 0, 50}, {50, 0, 50}, {50, 0, 0}};
    EMFCorner c[4];
    for (int k = 0; k < 4; ++k) {
        c[k] = EMFCorner{corners[k],
                         rgb,
                         {corners[k].x / 10.0f, corners[k].z / 10.0f},
                         {corners[k].x / 10.0f, corners[k].z / 10.0f}};
    }
    builder.AddFace(c[0], c[1], c[2]);
    builder.AddFace(c[0], c[2], c[3]);
    return builder;
}

TEST_F(RenderGL, TexturedGroundIsItsTextureUnderWhiteLight) {
    OpenAll(1, 1, {ground(kGreen)});
    View(25.0f, 25.0f);
    Draw();
    EXPECT_TRUE(colorNear(pixel(4, 4), 0xFF30C060, 3));
    EXPECT_TRUE(colorNear(pixel(0, 7), 0xFF30C060, 3));
}

TEST_F(RenderGL, ASecondTextureModulatesTheFirst) {
    OpenAll(1, 1, {ground(kGreen, kGrey)});
    View(25.0f, 25.0f);
    Draw();
    // 0x30C060 x 0x80 / 0xFF.
    EXPECT_TRUE(colorNear(pixel(4, 4), 0xFF186030, 3));
}

TEST_F(RenderGL, AnAlphaBatchBlendsOverTheGround) {
    EMFSegmentBuilder builder = ground(kGreen);
    builder.BeginBatch(EMFFaceKind::Alpha, kGlass);
    builder.Floor(0, 0, 50, 50, 1.0f, 0);
    OpenAll(1, 1, {builder});
    View(25.0f, 25.0f);
    Draw();
    // Half of 0xFF2020 over half of 0x30C060 (the glass texel's alpha is 0x80).
    const auto blend = [](int over, int under) { return (over * 0x80 + under * 0x7F) / 255; };
    const D3DCOLOR expected =
        0xFF000000u | (blend(0xFF, 0x30) << 16) | (blend(0x20, 0xC0) << 8) | blend(0x20, 0x60);
    EXPECT_TRUE(colorNear(pixel(4, 4) | 0xFF000000u, expected, 3));
}

TEST_F(RenderGL, CloudsDarkenTheGroundByTheirComplement) {
    OpenAll(1, 1, {ground(kGreen)});
    IDirect3DTexture8* white = texture(4, 4, std::vector<D3DCOLOR>(16, 0xFFFFFFFF));
    IDirect3DTexture8* black = texture(4, 4, std::vector<D3DCOLOR>(16, 0xFF000000));
    View(25.0f, 25.0f);
    m_Map.m_pCloudTexture = white;
    Draw();
    EXPECT_TRUE(colorNear(pixel(4, 4) | 0xFF000000u, 0xFF000000, 2));
    m_Map.m_pCloudTexture = black;
    Draw();
    EXPECT_TRUE(colorNear(pixel(4, 4), 0xFF30C060, 3));
    m_Map.m_pCloudTexture = nullptr;
    device->SetTexture(1, nullptr);
}

TEST_F(RenderGL, AFarSegmentShowsItsVertexColour) {
    OpenAll(1, 1, {ground(kGreen, -1, 0x4080C0)});
    const EMFVec3 farEye{25.0f + 300.0f, 0.0f, 25.0f};
    View(25.0f, 25.0f, &farEye);
    Draw();
    EXPECT_TRUE(colorNear(pixel(4, 4), 0xFF4080C0, 2));
    // Nearer it is its texture modulated by the lit vertex colour.
    View(25.0f, 25.0f);
    Draw();
    EXPECT_TRUE(colorNear(pixel(4, 4), 0xFF0C6048, 3));
}

// The demo's rock: a generated map's rock segment (its rock picture, its detail picture in stage 1, its
// vertex colours) comes out a light grey-brown under white light, not the near-black of a dark rock
// modulated by a sand-coloured detail.
TEST_F(RenderGL, TheGeneratedRockIsALightGreyBrown) {
    OpenAll(2, 1, {}, {}, [](EMFMapFiles& files) { files = emfGenerateMap(2, 1, 10); });
    View(75.0f, 25.0f); // segment 1: rock
    Draw();
    double sum[3] = {};
    for (UINT y = 0; y < 8; ++y) {
        for (UINT x = 0; x < 8; ++x) {
            const D3DCOLOR c = pixel(x, y);
            sum[0] += (c >> 16) & 0xFF;
            sum[1] += (c >> 8) & 0xFF;
            sum[2] += c & 0xFF;
        }
    }
    const double red = sum[0] / 64.0;
    const double green = sum[1] / 64.0;
    const double blue = sum[2] / 64.0;
    EXPECT_GE(red, 110.0) << "too dark";
    EXPECT_LE(red, 180.0) << "too light";
    EXPECT_GE(red, green) << "brown: red over green over blue";
    EXPECT_GE(green, blue);
    EXPECT_GE(blue, 0.7 * red) << "grey, not a strong colour";
}

TEST_F(RenderGL, RangeFogFadesTowardsTheFogColour) {
    OpenAll(1, 1, {ground(kGreen)});
    View(25.0f, 25.0f);
    device->SetRenderState(D3DRS_FOGCOLOR, 0xFFFFFFFF);
    SetFloat(D3DRS_FOGSTART, 0.0f);
    SetFloat(D3DRS_FOGEND, 2.0f * kHeight);
    Draw();
    // Vertex fog by range: every corner of the ground lies sqrt(100^2 + 25^2 + 25^2) = 106.07 units from
    // the eye (by depth alone it would be 100), so 53 % of the fog colour everywhere.
    const float fogged = 1.0f - (2.0f * kHeight - std::sqrt(kHeight * kHeight + 1250.0f)) / (2.0f * kHeight);
    const auto mix = [fogged](int c) { return static_cast<int>(c + (0xFF - c) * fogged + 0.5f); };
    EXPECT_TRUE(colorNear(pixel(4, 4), 0xFF000000u | (mix(0x30) << 16) | (mix(0xC0) << 8) | mix(0x60), 3));
    NoFog();
}

TEST_F(RenderGL, WaterIsShiftedByItsScrollMatrix) {
    // A background of vertical bands, red where u mod 1 < 0.5 and blue after: five units per band.
    std::vector<uint8_t> picture(18, 0);
    picture[2] = 2;
    picture[12] = 128;
    picture[14] = 128;
    picture[16] = 24;
    picture[17] = 0x20;
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            const bool red = x < 64;
            picture.insert(picture.end(),
                           {static_cast<uint8_t>(red ? 0 : 0xFF), 0, static_cast<uint8_t>(red ? 0xFF : 0)});
        }
    }
    EMFSegmentBuilder builder(0, 1);
    builder.BeginBatch(EMFFaceKind::Liquid, kWater);
    const EMFVec3 corners[4] = {{0, 2, 0}, {0, 2, 50}, {50, 2, 50}, {50, 2, 0}};
    EMFCorner c[4];
    for (int k = 0; k < 4; ++k) {
        c[k] = EMFCorner{corners[k], 0xFFFFFF, {corners[k].x / 10.0f, corners[k].z / 10.0f}};
    }
    builder.AddFace(c[0], c[1], c[2], 0x20000000u);
    builder.AddFace(c[0], c[2], c[3], 0x20000000u);
    OpenAll(1, 1, {builder}, picture);
    CEMFRenderTexture* water = m_Map.RenderTexture(kWater);
    ASSERT_TRUE(water->IsLoaded());
    // The waves' phase comes from the time since the water's last update, which for the first one is
    // the whole time the process has run: the clock stands still and the last update lies one second
    // back, so both draws show the waves at one phase and differ by the scroll alone.
    ManualClock clock;
    water->m_dLastWaterUpdate = g_FrameTimer.GetSeconds() - 1.0;
    // Pixel column i covers x = 5 + 5i .. 10 + 5i: its centre samples u = 0.75, 1.25, 1.75, ...
    View(25.0f, 25.0f);
    Draw();
    std::vector<D3DCOLOR> plain = readBack();
    const auto redder = [](D3DCOLOR c) { return ((c >> 16) & 0xFF) > (c & 0xFF); };
    for (int i = 0; i + 1 < 8; ++i) {
        EXPECT_NE(redder(plain[4 * 8 + i]), redder(plain[4 * 8 + i + 1])) << "bands alternate at " << i;
    }
    water->m_matScroll._31 = 0.5f;
    View(25.0f, 25.0f);
    Draw();
    std::vector<D3DCOLOR> shifted = readBack();
    for (int i = 0; i < 8; ++i) {
        EXPECT_NE(redder(shifted[4 * 8 + i]), redder(plain[4 * 8 + i])) << "half a period later at " << i;
    }
}

} // namespace
