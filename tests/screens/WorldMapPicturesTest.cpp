// The map display drawn for real (OpenGL, read back): the world map shows the demo terrain's relief
// with the player's marker ring where the formula puts it and the world through the open ground beyond
// the map, within the screen, and only while the computer panel rests up; the compass strip shows only
// while the pointer is over the world; the top bar stands centred at the top.

#include "tests/screens/ComputerFixture.h"

#include "screens/MainPanelModule.h"
#include "screens/WorldMapDraw.h"
#include "screens/WorldMapHud.h"
#include "ui/Button.h"
#include "ui/SlideWindow.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using WorldMapPictureTest = ComputerGLTest;

bool nearBlack(D3DCOLOR color) {
    return ((color >> 16) & 0xFF) < 0x10 && ((color >> 8) & 0xFF) < 0x10 && (color & 0xFF) < 0x10;
}

TEST_F(WorldMapPictureTest, TheWorldMapShowsTheReliefAndThePlayersMarker) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    ASSERT_NO_FATAL_FAILURE(panelOnScreen());
    moveTo(100, 300);
    frameFor(600);
    ASSERT_TRUE(g_WorldMapHud.IsWorldMapOn());
    const FRect map = screenRect(g_WorldMapHud.GetWindow("WorldMap"));
    EXPECT_LE(map.right, static_cast<float>(kWidth)) << "the map stays on the screen";
    EXPECT_LE(screenRect(g_WorldMapHud.GetWindow("WorldBlank")).right, static_cast<float>(kWidth));
    const float c = g_pPlayer->m_vPos.x * kWorldMapScale;
    const float d = g_pPlayer->m_vPos.z * kWorldMapScale;
    ASSERT_LT(c, 128.0f) << "the demo's start lies in the map's west: the texture starts at the image's edge";
    // Texel (M, O) lies at x = left + M + a, y = top + 127 - b - O (a, b: the scroll within a texel).
    const float a = 1.0f - (c - std::trunc(c));
    const float b = 1.0f - (d - std::trunc(d));
    // The demo map ends at texel column 159: beyond, in its tiles and past them, open ground through
    // which the world shows.
    const FRect beyond{map.left + 170.0f + a, map.top + 10.0f, map.right - 4.0f, map.bottom - 10.0f};
    EXPECT_EQ(countPixelsUnlike(beyond, kBackground, 24), 0);
    const FRect ground{map.left + 4.0f + a, map.top + 4.0f, map.left + 30.0f, map.bottom - 10.0f};
    const int groundPixels = static_cast<int>(ground.Width()) * static_cast<int>(ground.Height());
    EXPECT_GT(countPixels(ground, [](D3DCOLOR color) { return !nearBlack(color); }), groundPixels * 9 / 10);
    // The marker: a black ring of six texels about a see-through hole of two.
    const MapPlace place = placeMap(c, d, 1.0f, 128.0f, 64.0f);
    const float holeX = map.left + static_cast<float>(place.markerColumn) + a + 1.0f;
    const float holeY = map.top + 127.0f - b - static_cast<float>(place.markerRow);
    int holes = 0;
    for (int y = static_cast<int>(holeY) - 2; y <= static_cast<int>(holeY) + 1; ++y) {
        for (int x = static_cast<int>(holeX) - 2; x <= static_cast<int>(holeX) + 1; ++x) {
            holes += colorNear(pixel(x, y), kBackground, 24) ? 1 : 0;
        }
    }
    EXPECT_GT(holes, 0) << "no see-through hole within 2 pixels of " << holeX << ", " << holeY;
    const FRect ring{holeX - 3.0f, holeY - 3.0f, holeX + 3.0f, holeY + 3.0f};
    EXPECT_GE(countPixels(ring, nearBlack), 12);
}

// The map's place lies above the computer panel, below the inventory, while the panel rests up. Slid
// down with the Computer key, the panel does not take the map down over the world: nothing of it is
// drawn where it stood nor where the slide would have carried it; it comes back with the panel.
TEST_F(WorldMapPictureTest, TheWorldMapShowsOnlyWhileTheComputerPanelRestsUp) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    ASSERT_NO_FATAL_FAILURE(panelOnScreen());
    CSlideWindow* panel = computer()->GetSlideWindow();
    const CinWnd* map = g_WorldMapHud.GetWindow("WorldMap");
    moveTo(100, 300);
    frameFor(600);
    ASSERT_TRUE(g_WorldMapHud.IsWorldMapOn());
    const FRect up = screenRect(map);
    const int mapPixels = static_cast<int>(up.Width()) * static_cast<int>(up.Height());
    EXPECT_GT(countPixelsUnlike(up, kBackground, 24), mapPixels / 4);
    type("c");
    ASSERT_TRUE(frameUntil([&] { return !panel->IsMoving() && !panel->IsInFirstPosition(); }, 100));
    frameFor(600);
    // Above the compass strip, which stays at the icon frame's line, above the panel's top row.
    FRect down = screenRect(map);
    down.bottom = std::min(down.bottom, screenRect(g_WorldMapHud.GetWindow("CompassFrame")).top - 1.0f);
    ASSERT_GT(down.top, up.top) << "the map's window went down with the panel";
    EXPECT_EQ(countPixelsUnlike(up, kBackground, 24), 0);
    EXPECT_EQ(countPixelsUnlike(down, kBackground, 24), 0);
    type("c");
    ASSERT_TRUE(frameUntil([&] { return !panel->IsMoving() && panel->IsInFirstPosition(); }, 100));
    frameFor(600);
    EXPECT_GT(countPixelsUnlike(up, kBackground, 24), mapPixels / 4);
}

TEST_F(WorldMapPictureTest, TheCompassStripShowsOnlyWhileThePointerIsOverTheWorld) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    ASSERT_NO_FATAL_FAILURE(panelOnScreen());
    // The strip's lowest rows lie under the computer panel's top edge, which has the same light colour.
    FRect compass = screenRect(g_WorldMapHud.GetWindow("CompassFrame"));
    compass.bottom = screenRect(computer()->GetSlideWindow()).top - 1.0f;
    // The frame's light border (8BD0E4, four bits a channel in the texture).
    const auto border = [](D3DCOLOR color) { return colorNear(color, 0xFF88DDEE, 24); };
    moveTo(100, 300);
    frameFor(600);
    EXPECT_GT(countPixels(compass, border), 150);
    moveTo(computer()->GetButton(CComputerModule::kInventoryButton));
    frameFor(600);
    EXPECT_EQ(countPixels(compass, border), 0);
}

// Page 7 of the main panel in front of its plate: the demo terrain's relief on the left, on the right
// the open ground beyond the map, through which what lies behind the map shows as it does without it.
TEST_F(WorldMapPictureTest, TheTacticPageShowsTheReliefOnTheMainPanel) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    auto* mainPanel = module<CMainPanelModule>(UIModuleKind::MainPanel);
    ASSERT_NE(mainPanel, nullptr);
    mainPanel->ShowPage(CMainPanelModule::kTacticMapPage);
    ASSERT_TRUE(frameUntil([&] { return !mainPanel->GetSlideWindow()->IsMoving(); }, 100));
    frameFor(600);
    const FRect map = screenRect(g_WorldMapHud.GetWindow("TacticMap"));
    // Texel column M lies at x = left + M 380 / 256; texel rows 20 to 140 (the map's z from 100 to
    // 700) at y from top + 174 to top + 355.
    const float scale = map.Width() / 256.0f;
    const FRect ground{map.left + 5 * scale, map.top + 180, map.left + 30 * scale, map.top + 350};
    const FRect beyond{map.left + 175 * scale, map.top + 180, map.left + 250 * scale, map.top + 350};
    CinWnd* window = g_WorldMapHud.GetWindow("TacticMap");
    std::vector<D3DCOLOR> behind;
    window->Show(false, false, CinWnd::kNow);
    frame();
    for (int y = static_cast<int>(beyond.top); y < static_cast<int>(beyond.bottom); y += 3) {
        for (int x = static_cast<int>(beyond.left); x < static_cast<int>(beyond.right); x += 3) {
            behind.push_back(pixel(x, y));
        }
    }
    window->Show(true, false, CinWnd::kNow);
    frame();
    size_t i = 0;
    int unlike = 0;
    for (int y = static_cast<int>(beyond.top); y < static_cast<int>(beyond.bottom); y += 3) {
        for (int x = static_cast<int>(beyond.left); x < static_cast<int>(beyond.right); x += 3) {
            unlike += colorNear(pixel(x, y), behind[i++], 8) ? 0 : 1;
        }
    }
    EXPECT_EQ(unlike, 0);
    const int groundPixels = static_cast<int>(ground.Width()) * static_cast<int>(ground.Height());
    EXPECT_GT(countPixels(ground, [](D3DCOLOR color) { return !nearBlack(color); }), groundPixels / 2);
}

TEST_F(WorldMapPictureTest, TheTopBarStandsCentredAtTheTop) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    frame();
    const FRect bar{300.0f, 0.0f, 500.0f, 36.0f};
    EXPECT_EQ(screenRect(findWindow("TopBar")), bar);
    EXPECT_GT(countPixelsUnlike(FRect{305.0f, 2.0f, 495.0f, 34.0f}, kBackground), 190 * 32 * 9 / 10);
    for (int x : {295, 505}) {
        EXPECT_TRUE(colorNear(pixel(x, 18), kBackground, 8)) << x;
    }
}

} // namespace
