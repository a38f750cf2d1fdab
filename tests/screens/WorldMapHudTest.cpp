// The map display on the client's screens: the windows it makes on the computer panel and the main
// panel, the feature counts (through the game model's services at entry), the status line, the world
// image from the archive's tiles, the refill rule, the computer screen's zoom slots, the compass under
// the pointer, the info-screen button, a refused map texture and the shut-down.

#include "tests/screens/ComputerFixture.h"

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "engine/FrameTimer.h"
#include "screens/MainPanelModule.h"
#include "screens/TacticMapModule.h"
#include "screens/WorldMapHud.h"
#include "tools/emfwriter/EMFWorldMap.h"
#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/PanelColors.h"
#include "world/Atmospherics.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

FRect placeOf(const CinWnd* window) {
    FRect rect;
    window->GetRect(rect);
    return rect;
}

// The lookup goes through the display and gives null once the display has been shut down, so a
// test that needs a window after that must keep the pointer it got before.
CinWnd* hudWindow(const char* name) {
    return g_WorldMapHud.GetWindow(name);
}

// The buffer starts as zeros, so the result is an empty string even if nothing is written into it.
std::string tooltipText(const CComputerModule* screen) {
    char text[256] = {};
    screen->GetTooltipBox()->GetText(text, sizeof text);
    return text;
}

// The first 16-bit texel of a texture row, read under a lock; `poison` writes it instead.
uint16_t texelAt(IDirect3DTexture8* texture, int column, int row, const uint16_t* poison = nullptr) {
    // A check that stops the test is only possible in a function returning void, so a failed lock
    // is reported here and the function goes on.
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Pitch counts bytes, so the row offset is added to the byte pointer before the cast, while
    // the column then counts 16-bit texels. With a pitch of 512, row 64 starts at byte 32768 and
    // column 10 lies 20 bytes further on.
    auto* line = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.pBits) + row * locked.Pitch);
    if (poison) {
        // The write comes before the read, so a call with poison returns the poison itself.
        line[column] = *poison;
    }
    const uint16_t value = line[column];
    // A level that is still locked cannot be locked again, so it must be let go before the next
    // read or the display's own refill.
    texture->UnlockRect(0);
    return value;
}

using WorldMapHudTest = ComputerTest;

TEST_F(WorldMapHudTest, CreateMakesTheWindowsOnTheComputerPanelAndTheTacticPage) {
    ASSERT_EQ(g_pWorldMapHud, &g_WorldMapHud);
    CComputerModule* screen = computer();
    ASSERT_NE(screen, nullptr);
    CinWnd* panel = screen->GetSlideWindow();
    FRect frame = placeOf(screen->GetIconFrame());
    // The map ends at this edge and the blank strip begins there, so all four expected rectangles
    // follow the icon frame if it moves.
    const float bottom = frame.bottom;
    struct Row {
        const char* name;
        FRect rect;
        float depth;
        bool shown;
        bool smooth;
    };
    const float depth = panel->GetDepth();
    // The map and its blank strip 50 into the panel, or as far left as keeps their 256 texels on the
    // demo's panel of 300 (which ends at the screen's right edge).
    ASSERT_EQ(placeOf(panel).Width(), 300.0f);
    // The left edge of 44 is 300 - 256; starting at 50 would end at 306, past the panel. A smaller
    // depth lies further in front, so the compass frame covers the bar, and both cover the strip
    // and the lowest 5 rows of the map, which they overlap.
    const Row rows[] = {
        {"CompassFrame", {105, bottom - 5, 233, bottom + 27}, depth + 0.021f, false, true},
        {"WorldBlank", {44, bottom, 300, bottom + 32}, depth + 0.023f, false, false},
        {"CompassBar", {105, bottom - 5, 233, bottom + 27}, depth + 0.022f, false, true},
        {"WorldMap", {44, bottom - 128, 300, bottom}, depth + 0.024f, true, true},
    };
    for (const Row& row : rows) {
        CinWnd* window = hudWindow(row.name);
        // A missing window ends the test here, before the checks below use the pointer; the name
        // in the message tells which row of the table failed.
        ASSERT_NE(window, nullptr) << row.name;
        EXPECT_EQ(window->GetParent(), panel) << row.name;
        EXPECT_EQ(placeOf(window), row.rect) << row.name;
        EXPECT_FLOAT_EQ(window->GetDepth(), row.depth) << row.name;
        EXPECT_EQ(window->IsSmooth(), row.smooth) << row.name;
    }
    EXPECT_EQ(hudWindow("WorldBlank")->GetColor(), g_dwPanelColor);
    // The world map's texture is made: 256 x 128, A4R4G4B4, managed.
    IDirect3DTexture8* map = g_WorldMapHud.GetWorldMapTexture();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(hudWindow("WorldMap")->GetStateTexture(0), map);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(map->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 256u);
    EXPECT_EQ(desc.Height, 128u);
    EXPECT_EQ(desc.Format, D3DFMT_A4R4G4B4);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    FRect coords;
    hudWindow("CompassBar")->GetStateTexCoords(coords, 0);
    EXPECT_FLOAT_EQ(coords.right, 0.6785714f);
    EXPECT_NE(hudWindow("CompassBar")->GetStateTexture(0), nullptr);
    EXPECT_NE(hudWindow("CompassFrame")->GetStateTexture(0), nullptr);
    // The tactic page: its panel in the UI manager's list, the map in it, hidden, its texture 256 x 256.
    CTacticMapModule* tactic = g_WorldMapHud.GetTacticMapModule();
    ASSERT_NE(tactic, nullptr);
    CinWnd* tacticPanel = tactic->GetPanel();
    ASSERT_NE(tacticPanel, nullptr);
    EXPECT_STREQ(tacticPanel->GetName(), "TacticMapPanelWnd");
    EXPECT_EQ(tactic->GetRootWindow(), tacticPanel);
    EXPECT_EQ(placeOf(tacticPanel), (FRect{21, 103, 376, 370}));
    bool listed = false;
    // The page must be in the manager's own list, whatever its parent is. Once found, the flag
    // stays set through the rest of the loop.
    for (int i = 0; i < ui->GetWindowCount(); ++i) {
        listed = listed || ui->GetWindow(i) == tacticPanel;
    }
    EXPECT_TRUE(listed);
    EXPECT_FALSE(tacticPanel->IsVisible());
    CinWnd* tacticMap = hudWindow("TacticMap");
    ASSERT_NE(tacticMap, nullptr);
    EXPECT_EQ(tacticMap->GetParent(), tacticPanel);
    // The map is 380 by 385, larger than its panel of 355 by 267.
    EXPECT_EQ(placeOf(tacticMap), (FRect{-5, 0, 375, 385}));
    EXPECT_LT(tacticMap->GetDepth(), tacticPanel->GetDepth()) << "drawn over its panel";
    ASSERT_NE(g_WorldMapHud.GetTacticMapTexture(), nullptr);
    ASSERT_EQ(g_WorldMapHud.GetTacticMapTexture()->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Height, 256u);
}

// Each row is a series of calls on a fresh display, followed by the switches it must leave.
// Features 1, 2 and 3 are the compass, the world map and the tactic map, each with a count of its
// own.
TEST_F(WorldMapHudTest, FeatureCountsPairTheirCallsAndNeverGoBelowNothing) {
    struct Call {
        int feature;
        int on;
    };
    struct Row {
        const char* what;
        std::vector<Call> calls;
        bool compass;
        bool worldMap;
        bool tacticMap;
    };
    // Two calls on and one off leave a count of 1, so the feature stays on. An off at zero must
    // leave zero: at -1, the next on would only reach 0 and the compass would stay dark. 0x100 has
    // a low byte of 0 and so works as an off, taking the count from 1 to 0.
    const Row rows[] = {
        {"twice on, once off", {{2, 1}, {2, 1}, {2, 0}}, false, true, false},
        {"off first: stays off", {{1, 0}}, false, false, false},
        {"off first, then on", {{1, 0}, {1, 1}}, true, false, false},
        {"on and off", {{1, 1}, {1, 0}}, false, false, false},
        {"the tactic map", {{3, 1}}, false, false, true},
        {"only the low byte counts", {{2, 1}, {2, 0x100}}, false, false, false},
        {"other features", {{0, 1}, {4, 1}, {-1, 1}}, false, false, false},
    };
    for (const Row& row : rows) {
        // The shut-down clears the counts. Without it the world map left on by the first row would
        // fail the second. The calls below show that the counts also work while no windows exist.
        releaseWorldMapHud();
        for (const Call& call : row.calls) {
            g_WorldMapHud.EnableFeature(call.feature, call.on);
        }
        EXPECT_EQ(g_WorldMapHud.IsCompassOn(), row.compass) << row.what;
        EXPECT_EQ(g_WorldMapHud.IsFeatureAllowed(1), row.compass) << row.what;
        EXPECT_EQ(g_WorldMapHud.IsWorldMapOn(), row.worldMap) << row.what;
        EXPECT_EQ(g_WorldMapHud.IsFeatureAllowed(2), row.worldMap) << row.what;
        EXPECT_EQ(g_WorldMapHud.IsTacticMapOn(), row.tacticMap) << row.what;
        EXPECT_EQ(g_WorldMapHud.IsFeatureAllowed(3), row.tacticMap) << row.what;
        // Numbers outside 1 to 3 are never allowed, even after the last row has tried to switch 0,
        // 4 and -1 on.
        EXPECT_FALSE(g_WorldMapHud.IsFeatureAllowed(0));
        EXPECT_FALSE(g_WorldMapHud.IsFeatureAllowed(4));
    }
}

TEST_F(WorldMapHudTest, TheRingOfSightSwitchesTheCompassAndTheWorldMapOnAtEntry) {
    // Both features are off before the entry, so the checks after it show that the entry itself
    // switched them on.
    EXPECT_FALSE(g_WorldMapHud.IsFeatureAllowed(1));
    EXPECT_FALSE(g_WorldMapHud.IsFeatureAllowed(2));
    // A fatal failure inside a helper only leaves the helper; this wrapper ends the test as well,
    // so nothing below runs on a world that was not entered.
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    EXPECT_TRUE(g_WorldMapHud.IsFeatureAllowed(1));
    EXPECT_TRUE(g_WorldMapHud.IsFeatureAllowed(2));
    EXPECT_TRUE(g_WorldMapHud.IsCompassOn());
    // Nothing holds the popups' place: the computer screen lets the map show, once the computer panel
    // rests up (the entry leaves it down, where the map would stand over the world).
    EXPECT_TRUE(g_WorldMapHud.IsWorldMapOn());
    // The switch and the window's visibility are separate states: the map can be on while its
    // windows stay hidden.
    EXPECT_FALSE(hudWindow("WorldMap")->IsVisible());
    EXPECT_FALSE(hudWindow("WorldBlank")->IsVisible());
    ASSERT_NO_FATAL_FAILURE(panelOnScreen());
    frame();
    EXPECT_TRUE(hudWindow("WorldMap")->IsVisible());
    EXPECT_TRUE(hudWindow("WorldBlank")->IsVisible());
}

TEST_F(WorldMapHudTest, TheStatusLineJoinsItsPartsInOrder) {
    // The single digits 7, 5 and 9 show that each part of the time is padded to two places.
    g_Atmospherics.weather.clock.SetTime(7, 5, 9);
    g_FrameTimer.Start();
    // One tick after 16900 microseconds gives 1 / 0.0169 = 59.17 frames a second, shown as 59.
    m_clock.advanceMicroseconds(16900);
    g_FrameTimer.Tick();
    // Only x and z appear in the line, each with one decimal; the height is left out.
    g_pPlayer->m_vPos.x = 1234.5f;
    g_pPlayer->m_vPos.z = 987.0f;
    struct Row {
        bool time, fps, position;
        const char* text;
    };
    // The frame rate and the position bring their own leading space, which stays even when they
    // stand alone; the time has none. Joining the parts therefore needs no separator.
    const Row rows[] = {
        {false, false, false, ""},
        {true, false, false, "Time: 07:05:09"},
        {false, true, false, " FPS: 59"},
        {false, false, true, " GPS: <1234.5,987.0>"},
        {true, true, true, "Time: 07:05:09 FPS: 59 GPS: <1234.5,987.0>"},
    };
    for (const Row& row : rows) {
        // Each call replaces all three flags, so a part switched on by one row does not linger in
        // the next.
        g_WorldMapHud.SetStatusFlags(row.time, row.fps, row.position);
        EXPECT_STREQ(g_WorldMapHud.UpdateStatusLine(), row.text);
    }
}

TEST_F(WorldMapHudTest, TheTooltipBoxShowsTheStatusLineWhileNothingIsHovered) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    ASSERT_NO_FATAL_FAILURE(panelOnScreen());
    CComputerModule* screen = computer();
    // Over the world nothing is hovered: the box is emptied every frame (all parts off).
    moveTo(100, 300);
    // Without some text already in the box, an empty result could not show that the frame cleared
    // it.
    screen->GetTooltipBox()->SetText("left over");
    frame();
    EXPECT_EQ(screen->GetTooltipWindow(), nullptr);
    EXPECT_EQ(tooltipText(screen), "");
    g_Atmospherics.weather.clock.SetTime(7, 5, 9);
    g_WorldMapHud.SetStatusFlags(true, false, false);
    frame();
    EXPECT_EQ(tooltipText(screen), "Time: 07:05:09");
    // Over a widget the widget's tooltip stays.
    CButton* inventory = screen->GetButton(CComputerModule::kInventoryButton);
    // The time is still switched on here, so this shows that a hovered widget wins over a status
    // line that is not empty.
    moveTo(inventory);
    frame();
    EXPECT_EQ(screen->GetTooltipWindow(), inventory);
    EXPECT_EQ(tooltipText(screen), inventory->GetTooltip());
}

TEST_F(WorldMapHudTest, TheDemoTilesFillTheWorldImage) {
    // No load is called here: the image is checked as the fixture's start left it.
    const uint8_t* image = g_WorldMapHud.GetImage();
    ASSERT_NE(image, nullptr);
    const auto tiles = emfWorldMapTiles(16, 16);
    ASSERT_EQ(tiles.size(), 4u);
    for (const auto& [name, bytes] : tiles) {
        int column = -1;
        int row = -1;
        // The digits are column first, then row. The width of 2 splits them: 0304 reads as 3 and
        // 4, where a plain number would swallow all four digits.
        ASSERT_EQ(std::sscanf(name.c_str(), "am_map\\world1%2d%2d.am", &column, &row), 2) << name;
        for (int n = 0; n < 128; ++n) {
            // The image is 2048 bytes wide, so the 128-byte rows of a tile do not lie next to each
            // other and are compared one at a time. Column 3, row 4 starts at 4 * 128 * 2048 + 3 *
            // 128 = 1048960.
            ASSERT_EQ(std::memcmp(image + static_cast<size_t>(row * 128 + n) * 2048 + column * 128,
                                  bytes.data() + n * 128, 128),
                      0)
                << name << " row " << n;
        }
    }
    // Off the demo map, in its tiles and beyond them, the image is open ground.
    EXPECT_EQ(image[static_cast<size_t>(1000) * 2048 + 1000], kOpenGround);
    // Image row 1950 lies in tile row 15, with column 300 in tile column 2 and column 200 in tile
    // column 1; the point checked before is in tile 7, 7.
    EXPECT_EQ(image[static_cast<size_t>(1950) * 2048 + 300], kOpenGround);
    EXPECT_EQ(image[static_cast<size_t>(1950) * 2048 + 200], kOpenGround);
}

// Tiles of their own: one good, one short, one long; the others missing.
TEST_F(WorldMapHudTest, OnlyTilesOfTheRightSizeAreRead) {
    const std::string path = dir.path("tiles.dat");
    // A tile is 128 by 128 texels of one byte, which makes 16384.
    std::vector<uint8_t> good(16384);
    for (size_t i = 0; i < good.size(); ++i) {
        // The values run 1, 8, 15 and so on, wrapping at 256. Successive tile rows begin with 1
        // and 129 in turn, so a tile placed one row off would not match.
        good[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    {
        // The inner block ends the writer's life before the same file is opened for reading.
        CArchiveFile writer;
        ASSERT_TRUE(writer.Create(path.c_str(), 0));
        const std::vector<uint8_t> shortTile(16383, 9);
        const std::vector<uint8_t> longTile(16385, 9);
        ASSERT_GE(writer.Append("test\\map0304.am", good.data(), 16384), 0);
        ASSERT_GE(writer.Append("test\\map0506.am", shortTile.data(), 16383), 0);
        ASSERT_GE(writer.Append("test\\map0708.am", longTile.data(), 16385), 0);
        // An entry of length zero is stored too; it is a different case from a tile whose name is
        // not in the archive.
        ASSERT_GE(writer.Append("test\\map0910.am", good.data(), 0), 0);
        ASSERT_TRUE(writer.Finish());
    }
    CArchiveFile tiles;
    // All four entries are found, the empty one included, so any refusal below comes from the
    // map's loading and not from the archive.
    ASSERT_EQ(tiles.Open(path.c_str()), 4);
    CArchiveFile* game = g_pGameArchive;
    // The loader reads from the global archive, so the test's own is put in its place. It must be
    // put back before this function ends, as the global would otherwise point to a destroyed
    // local. The check in between is therefore one that does not leave the test early.
    g_pGameArchive = &tiles;
    EXPECT_EQ(g_WorldMapHud.LoadWorldMap("test\\map"), 1);
    g_pGameArchive = game;
    const uint8_t* image = g_WorldMapHud.GetImage();
    ASSERT_NE(image, nullptr);
    for (int n = 0; n < 128; ++n) {
        ASSERT_EQ(std::memcmp(image + static_cast<size_t>(4 * 128 + n) * 2048 + 3 * 128,
                              good.data() + n * 128, 128),
                  0)
            << "row " << n;
    }
    // These are the short, the long, the empty and an absent tile. The steps of 31 and 17 sample 5
    // rows by 8 columns of each. Finding only open ground means that even the 16383 bytes of the
    // short tile were not partly copied in.
    for (const auto& [column, row] : {std::pair{5, 6}, std::pair{7, 8}, std::pair{9, 10}, std::pair{0, 15}}) {
        for (int n = 0; n < 128; n += 31) {
            for (int m = 0; m < 128; m += 17) {
                ASSERT_EQ(
                    image[static_cast<size_t>(row * 128 + n) * 2048 + static_cast<size_t>(column * 128 + m)],
                    kOpenGround)
                    << column << ", " << row;
            }
        }
    }
    const std::string log = debugLog();
    EXPECT_NE(log.find("WorldMap: tile test\\map0506.am holds 16383 bytes, not 16384: skipped\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("WorldMap: tile test\\map0708.am holds 16385 bytes, not 16384: skipped\n"),
              std::string::npos);
    EXPECT_NE(log.find("WorldMap: tile test\\map0910.am holds 0 bytes"), std::string::npos);
    // The good tile must not be mentioned at all.
    EXPECT_EQ(log.find("map0304"), std::string::npos);
}

// Each step overwrites one texel with a known value and then looks whether a draw replaced it,
// which tells a refill from a draw that kept the old picture.
TEST_F(WorldMapHudTest, TheWorldMapIsRefilledOnlyInANewCellOrOnForce) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    ASSERT_TRUE(g_WorldMapHud.IsWorldMapOn());
    IDirect3DTexture8* map = g_WorldMapHud.GetWorldMapTexture();
    // The top four bits are alpha, so this is a fully transparent texel with some colour. The
    // method works only as long as a refill leaves another value at the tested place.
    const uint16_t poison = 0x0ABC;
    // x 210 and 210.1 lie in map cell 41; 216 in cell 43.
    g_WorldMapHud.drawWorldMap(210.0f, 300.0f, false);
    texelAt(map, 10, 64, &poison);
    g_WorldMapHud.drawWorldMap(210.1f, 300.0f, false);
    EXPECT_EQ(texelAt(map, 10, 64), poison) << "the same cell: not refilled";
    g_WorldMapHud.drawWorldMap(216.0f, 300.0f, false);
    EXPECT_NE(texelAt(map, 10, 64), poison) << "a new cell";
    texelAt(map, 10, 64, &poison);
    // The position is the same as in the last draw, so only the force flag can cause this refill.
    g_WorldMapHud.drawWorldMap(216.0f, 300.0f, true);
    EXPECT_NE(texelAt(map, 10, 64), poison) << "forced";
    // The computer screen's slots 7 and 8 change the zoom and force the refill.
    texelAt(map, 10, 64, &poison);
    // The click handler is called directly and no frame runs, so the refill must happen within the
    // click. The zoom goes from 1.0 to 1.1 here, and the two clicks on slot 7 below take it
    // through 1.0 to 0.9.
    computer()->OnClick(computer()->GetButton(CComputerModule::kSlot8));
    EXPECT_FLOAT_EQ(g_WorldMapHud.GetWorldMapZoom(), 1.1f);
    EXPECT_NE(texelAt(map, 10, 64), poison);
    texelAt(map, 10, 64, &poison);
    computer()->OnClick(computer()->GetButton(CComputerModule::kSlot7));
    computer()->OnClick(computer()->GetButton(CComputerModule::kSlot7));
    EXPECT_FLOAT_EQ(g_WorldMapHud.GetWorldMapZoom(), 0.9f);
    EXPECT_NE(texelAt(map, 10, 64), poison);
    // Hidden, the map is not drawn at all.
    g_WorldMapHud.ShowWorldMap(false, false);
    texelAt(map, 10, 64, &poison);
    // Both reasons for a refill are given, a far position and force, and being hidden still
    // outweighs them.
    g_WorldMapHud.drawWorldMap(400.0f, 400.0f, true);
    EXPECT_EQ(texelAt(map, 10, 64), poison);
}

TEST_F(WorldMapHudTest, TheCompassShowsWhileThePointerIsOverTheWorld) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    ASSERT_NO_FATAL_FAILURE(panelOnScreen());
    ASSERT_TRUE(g_WorldMapHud.IsCompassOn());
    CinWnd* bar = hudWindow("CompassBar");
    CinWnd* compassFrame = hudWindow("CompassFrame");
    moveTo(100, 300);
    // Nothing calls the display directly between the move and the checks, so the change must come
    // from the frames run here.
    frameFor(400);
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_TRUE(compassFrame->IsVisible());
    moveTo(computer()->GetButton(CComputerModule::kInventoryButton));
    frameFor(400);
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_FALSE(compassFrame->IsVisible());
    // Without the compass feature it stays hidden over the world too.
    g_WorldMapHud.EnableFeature(1, 0);
    // This is the same spot where the compass showed before, so only the feature makes the
    // difference.
    moveTo(100, 300);
    frameFor(400);
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_FALSE(compassFrame->IsVisible());
}

TEST_F(WorldMapHudTest, TheCompassTurnsTowardThePlayersHeading) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    // The player gets the same heading as the direct call below, so the frames that follow do not
    // pull the compass elsewhere.
    g_pPlayer->m_fHeading = 1.0f;
    g_WorldMapHud.UpdateCompass(1.0f, true);
    // The compass approaches its target over time, so 100 steps of 50 are run before the check,
    // which still allows a difference of 0.01.
    for (int i = 0; i < 100; ++i) {
        frame(50);
    }
    EXPECT_NEAR(g_WorldMapHud.GetCompass().heading, 1.0f, 0.01f);
    FRect coords;
    hudWindow("CompassBar")->GetStateTexCoords(coords, 0);
    // The strip is compared with the heading actually reached, not with 1.0, so the tolerance can
    // be far tighter than the one above. The width stays fixed: turning shifts the visible part of
    // the strip and does not stretch it.
    EXPECT_NEAR(coords.left, compassStripLeft(g_WorldMapHud.GetCompass().heading), 1e-6f);
    EXPECT_NEAR(coords.Width(), kCompassStripWidth, 1e-6f);
}

// The info button's slide refreshes the map windows at once (no frame runs between the click and the
// checks): the map goes with the panel's slide down and shows again once the panel rests up.
TEST_F(WorldMapHudTest, TheInfoButtonSlidesThePanelAndRefreshesTheMaps) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    ASSERT_NO_FATAL_FAILURE(panelOnScreen());
    frame();
    ASSERT_TRUE(g_WorldMapHud.IsWorldMapOn());
    CinWnd* map = hudWindow("WorldMap");
    CSlideWindow* panel = computer()->GetSlideWindow();
    ASSERT_TRUE(map->IsVisible());
    click(computer()->GetButton(CComputerModule::kInfoButton));
    EXPECT_TRUE(panel->IsMoving());
    EXPECT_FALSE(map->IsVisible());
    EXPECT_FALSE(hudWindow("WorldBlank")->IsVisible());
    ASSERT_TRUE(frameUntil([&] { return !panel->IsMoving(); }, 100));
    // More frames after the panel has come to rest show that the map stays hidden while the panel
    // is down, not only while it moves.
    frameFor(600);
    EXPECT_FALSE(map->IsVisible());
    click(computer()->GetButton(CComputerModule::kInfoButton));
    EXPECT_TRUE(panel->IsMoving());
    EXPECT_FALSE(map->IsVisible()) << "not while the panel slides up";
    // Both conditions are awaited together, as the map may follow the panel's stop by a frame.
    ASSERT_TRUE(frameUntil([&] { return !panel->IsMoving() && map->IsVisible(); }, 100));
    // A further refresh with the panel at rest must change nothing.
    g_WorldMapHud.RefreshMapWindows();
    EXPECT_TRUE(map->IsVisible());
}

TEST_F(WorldMapHudTest, TheMainPanelTakesTheTacticMapAsItsPageSeven) {
    auto* mainPanel = module<CMainPanelModule>(UIModuleKind::MainPanel);
    ASSERT_NE(mainPanel, nullptr);
    CTacticMapModule* tactic = g_WorldMapHud.GetTacticMapModule();
    ASSERT_NE(tactic, nullptr);
    EXPECT_EQ(mainPanel->GetPageModule(CMainPanelModule::kTacticMapPage), tactic);
    EXPECT_EQ(mainPanel->GetPageWindow(CMainPanelModule::kTacticMapPage), tactic->GetPanel());
    CinWnd* slide = mainPanel->GetSlideWindow();
    EXPECT_EQ(tactic->GetPanel()->GetParent(), slide);
    // The parent link and the child list are separate: the page names the slide window as its
    // parent, yet the slide window must not list it.
    for (int i = 0; i < slide->GetChildCount(); ++i) {
        EXPECT_NE(slide->GetChild(i), tactic->GetPanel()) << "drawn from the UI manager's list";
    }
    EXPECT_LT(tactic->GetPanel()->GetDepth(), slide->GetDepth()) << "in front of the panel's plate";
    EXPECT_FALSE(tactic->IsVisible());
    EXPECT_FALSE(g_WorldMapHud.IsTacticMapOn());
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    // Showing the page switches the tactic map on; no call to the feature counts is made here.
    mainPanel->ShowPage(CMainPanelModule::kTacticMapPage);
    EXPECT_EQ(mainPanel->GetPage(), CMainPanelModule::kTacticMapPage);
    EXPECT_TRUE(g_WorldMapHud.IsTacticMapOn());
    frame();
    // The player's marker: a black ring about a clear hole of two texels (16-bit).
    const float c = g_pPlayer->m_vPos.x * kWorldMapScale;
    const float f = g_pPlayer->m_vPos.z * kWorldMapScale;
    const MapPlace place = placeMap(c, f, 1.0f, 128.0f, 128.0f);
    IDirect3DTexture8* map = g_WorldMapHud.GetTacticMapTexture();
    EXPECT_EQ(texelAt(map, place.markerColumn, place.markerRow), 0);
    // 0xF000 is full alpha with no colour, an opaque black, while the 0 checked before is fully
    // transparent. Two columns to the left of the marker's centre is already the ring.
    EXPECT_EQ(texelAt(map, place.markerColumn - 2, place.markerRow), 0xF000);
    // The creatures of the world as triangles: each inside black, unless another covers it.
    ASSERT_TRUE(tickUntil([] { return creature(4101) && creature(4102) && creature(5001); }));
    // The forced draw puts in the creatures that have arrived since the last frame.
    g_WorldMapHud.drawTacticMap(0.0f, 0.0f, true);
    int insides = 0;
    for (int32_t id : {4101, 4102, 5001}) {
        const Model* model = creature(id);
        // The result counts texels row by row and is negative off the map. A value of 33000 splits
        // into row 128 (128 * 256 = 32768) and column 232.
        const int index = tacticMapIndex(model->m_vPos.x, model->m_vPos.z, place, 1.0f);
        if (index >= 0 && texelAt(map, (index - 1) % 256, (index - 1) / 256) == 0xF000 &&
            texelAt(map, (index - 2) % 256, (index - 2) / 256) == 0) {
            ++insides;
        }
    }
    // Two of the three are enough, since one triangle may be covered by another or lie off the
    // map.
    EXPECT_GE(insides, 2);
}

TEST_F(WorldMapHudTest, ShutDownLetsTheWindowsTexturesAndImageGo) {
    // The pointer is taken before the shut-down because the lookup gives null afterwards. The
    // window itself lives on in its panel, so its texture can still be asked for.
    CinWnd* map = hudWindow("WorldMap");
    ASSERT_NE(map, nullptr);
    releaseWorldMapHud();
    EXPECT_EQ(g_pWorldMapHud, nullptr);
    EXPECT_EQ(map->GetStateTexture(0), nullptr);
    EXPECT_EQ(g_WorldMapHud.GetWorldMapTexture(), nullptr);
    EXPECT_EQ(g_WorldMapHud.GetTacticMapTexture(), nullptr);
    EXPECT_EQ(g_WorldMapHud.GetImage(), nullptr);
    EXPECT_EQ(g_WorldMapHud.GetTacticMapModule(), nullptr);
    EXPECT_EQ(hudWindow("WorldMap"), nullptr);
    // The UI manager goes on without the display; the fixture's device check then finds no texture
    // left alive.
    frame();
}

// The adapter refuses the maps' format: the textures are not made, the lines say why, the screens run.
class RefusedMapTextureTest : public ScreenTest {
protected:
    void SetUp() override {
        // The refusal must be set before the base set-up, which is when the display tries to make
        // its textures.
        d3d8AdapterSettings().refusedTextureFormats.push_back(D3DFMT_A4R4G4B4);
        ScreenTest::SetUp();
    }
    void TearDown() override {
        // The order is the reverse of the set-up. The settings outlive this fixture, so the list
        // is emptied at the end, or later tests would have the format refused too.
        ScreenTest::TearDown();
        d3d8AdapterSettings().refusedTextureFormats.clear();
    }
};

TEST_F(RefusedMapTextureTest, TheMapsAreLeftOutWithALogLine) {
    EXPECT_EQ(g_WorldMapHud.GetWorldMapTexture(), nullptr);
    EXPECT_EQ(g_WorldMapHud.GetTacticMapTexture(), nullptr);
    const std::string log = debugLog();
    EXPECT_NE(log.find("WorldMap: D3DERR_INVALIDCALL\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Tactic map: D3DERR_INVALIDCALL\n"), std::string::npos) << log;
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    // The world map is drawn by force with no texture behind it, and then again through ordinary
    // frames; neither may fail.
    g_WorldMapHud.drawWorldMap(0.0f, 0.0f, true);
    frameFor(200);
}

} // namespace
