// The selection ring drawn on the GL back end: its texture lies on flat ground centred on the creature,
// tinted by the marker's colour.

#include "platform/sys/SysClock.h"
#include "tests/emf_tools/EMFRenderGLFixture.h"
#include "tools/emfwriter/EMFPictures.h"
#include "world/GameMap.h"
#include "world/PlayerSelection.h"

namespace {

constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kBlue = 0xFF0000FF;

// 8 x 8 texels: red on the left half (u below 0.5), blue on the right.
std::vector<uint8_t> halvesPicture() {
    EMFPicture picture{8, 8, {}};
    for (uint32_t y = 0; y < 8; ++y) {
        for (uint32_t x = 0; x < 8; ++x) {
            picture.argb.push_back(x < 4 ? kRed : kBlue);
        }
    }
    return emfEncodeTgaPicture(picture, 32);
}

class SelectionGL : public RenderGL {
protected:
    void TearDown() override {
        m_Selection.Release();
        m_Game.Close();
        g_pGameMap = nullptr;
        RenderGL::TearDown();
    }

    // The written map opened again as the game map, its segment loaded.
    void OpenGameMap() {
        testing::internal::CaptureStderr();
        ASSERT_EQ(m_Game.Open(m_Base.c_str()), EMF_OK);
        ASSERT_NE(m_Game.LoadSegment(0), nullptr);
        testing::internal::GetCapturedStderr();
        g_pGameMap = &m_Game;
    }

    CGameMap m_Game;

    ManualClock m_Clock;
    PlayerSelection m_Selection;
};

TEST_F(SelectionGL, TheRingTextureLiesOnFlatGroundUnderTheCreature) {
    EMFSegmentBuilder builder(0, 1);
    builder.BeginBatch(EMFFaceKind::Opaque, kGreen);
    builder.Floor(0, 0, 50, 50, 0.0f);
    OpenAll(1, 1, {builder});
    OpenGameMap();
    View(25.0f, 25.0f);
    ASSERT_TRUE(m_Selection.SetDevice(device));
    const std::vector<uint8_t> picture = halvesPicture();
    ASSERT_TRUE(m_Selection.LoadTexture(picture.data(), static_cast<DWORD>(picture.size())));
    m_Selection.Start(0xFFFFFFFF, 1);
    m_Clock.advance(1);
    clear(0xFF000000);
    // A creature 40 units across: the ring spans the 40 units in view, one texel a pixel; pixel centres
    // fall on texel edges, and the one under the creature on the edge between the halves.
    m_Selection.Update({25, 0, 25}, {5, 0, 20}, {45, 2, 30});
    for (UINT y : {1u, 6u}) {
        EXPECT_TRUE(colorNear(pixel(1, y) | 0xFF000000, kRed, 3));
        EXPECT_TRUE(colorNear(pixel(3, y) | 0xFF000000, kRed, 3));
        EXPECT_TRUE(colorNear(pixel(4, y) | 0xFF000000, 0xFF800080, 3));
        EXPECT_TRUE(colorNear(pixel(5, y) | 0xFF000000, kBlue, 3));
        EXPECT_TRUE(colorNear(pixel(6, y) | 0xFF000000, kBlue, 3));
    }
    // Half a pixel on, without a rebuild: the texture matrix moves the ring's middle with the creature.
    clear(0xFF000000);
    m_Selection.Update({27.5f, 0, 25}, {7.5f, 0, 20}, {47.5f, 2, 30});
    EXPECT_EQ(m_Selection.ringCenter, D3DXVECTOR3(25, 0, 25));
    EXPECT_TRUE(colorNear(pixel(4, 4) | 0xFF000000, kRed, 3));
    EXPECT_TRUE(colorNear(pixel(5, 4) | 0xFF000000, kBlue, 3));
    // A green tint keeps only the green channel: both halves go black.
    m_Selection.Start(0xFF00FF00, 1);
    m_Clock.advance(1);
    clear(0xFF000000);
    m_Selection.Update({25, 0, 25}, {5, 0, 20}, {45, 2, 30});
    EXPECT_TRUE(colorNear(pixel(1, 4) | 0xFF000000, 0xFF000000, 3));
}

} // namespace
