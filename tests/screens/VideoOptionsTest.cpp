// The graphics page: the display modes it lists and how they are chosen, each detail level applied to
// its subsystem by a click, the panel colour schemes and the recolouring of the windows, the gamma ramp
// on the device, and "config.ini" written after each change.

#include "tests/screens/OptionPagesFixture.h"

#include "emf_tools/EMFSettings.h"
#include "engine/Frame.h"
#include "engine/InputStep.h"
#include "engine/MainWindow.h"
#include "engine/shadows/ModelShadow.h"
#include "fx/FxSettings.h"
#include "screens/VideoOptionsModule.h"
#include "tests/emf_tools/EMFRenderTestDevice.h"
#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/PanelColors.h"
#include "ui/ProgressBar.h"
#include "ui/StaticText.h"
#include "ui/TextBoxScrollBar.h"
#include "ui/TextButton.h"
#include "world/Atmospherics.h"
#include "world/EmfInterface.h"
#include "world/GameMap.h"
#include "world/Plants.h"
#include "world/PlantsMeshes.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Opens the graphics page before each test. In the helpers a record is an index into g_aGfxOptions
// and also a row of buttons on the page, and row 0 holds the resolution buttons, so a click on
// button(record, j) can be checked against current(record).
class VideoOptionsTest : public OptionPagesTest {
protected:
    void SetUp() override {
        // The base fixture has to be set up first, since the page is opened and reached through
        // what it provides. A page that does not show ends the test here, before any click.
        OptionPagesTest::SetUp();
        openPage("Video");
        ASSERT_TRUE(video->IsVisible());
    }
    CTextButton* button(int record, int j) const { return video->GetValueButton(record, j); }
    int current(int record) const { return g_aGfxOptions[record].current; }
};

// One start state for the resolution row with its expected outcome: the modes on offer and the
// width, height and depth in use go in; the captions, the pressed button, the depth caption and
// the settings left afterwards come out.
struct ResolutionCase {
    const char* name;
    std::vector<D3DModeEntry> modes;
    int width;
    int height;
    int bpp;
    std::vector<std::string> captions; // of the listed buttons, in order
    // Counts within the listed captions, not within all modes of the device: with 800x600 and
    // 1024x768 listed, 1024x768 is button 1.
    int pressed;                       // the button in state 1; -1 for none
    const char* depth;
    int afterWidth;
    int afterHeight;
    int afterBpp;
};

std::vector<ResolutionCase> resolutionCases() {
    using T = OptionPagesTest;
    // Two different 32-bit formats, both of which must be listed as 32-bit modes.
    const std::vector<D3DModeEntry> only32 = {T::mode(800, 600, D3DFMT_X8R8G8B8),
                                              T::mode(1024, 768, D3DFMT_A8R8G8B8)};
    // 24-bit and palette formats count as neither 16-bit nor 32-bit, so this set leaves both lists
    // empty.
    const std::vector<D3DModeEntry> neither = {T::mode(800, 600, D3DFMT_R8G8B8),
                                               T::mode(1024, 768, D3DFMT_P8)};
    // The last two cases both list no button but end differently. With only 32-bit modes and 16
    // bits in use, the settings stay at 800x600x16. With modes of neither depth, 1024x768x32 falls
    // back to 800x600x16. A size without a button, such as 1600x1200, is kept and no button is
    // pressed.
    return {
        {"32-bit of both",
         T::standardModes(),
         1024,
         768,
         32,
         {"640x480", "800x600", "1024x768", "1280x1024"},
         2,
         "32Bit",
         1024,
         768,
         32},
        {"16-bit of both",
         T::standardModes(),
         800,
         600,
         16,
         {"640x480", "800x600", "1024x768", "1280x1024"},
         1,
         "16Bit",
         800,
         600,
         16},
        {"a mode beyond the four",
         T::standardModes(),
         1600,
         1200,
         32,
         {"640x480", "800x600", "1024x768", "1280x1024"},
         -1,
         "32Bit",
         1600,
         1200,
         32},
        {"only 32-bit modes", only32, 1024, 768, 32, {"800x600", "1024x768"}, 1, "32Bit", 1024, 768, 32},
        {"only 32-bit modes, in 16 bits", only32, 800, 600, 16, {}, -1, "16Bit", 800, 600, 16},
        {"neither depth", neither, 1024, 768, 32, {}, -1, "16Bit", 800, 600, 16},
    };
}

// Calls the filling of the row directly for each case, so all cases run on one open page and each
// must replace the buttons, captions and states the case before it left.
TEST_F(VideoOptionsTest, TheResolutionButtonsListTheModesOfTheCurrentDepth) {
    for (const ResolutionCase& c : resolutionCases()) {
        SCOPED_TRACE(c.name);
        setModes(c.modes);
        g_iGfxWidth = c.width;
        g_iGfxHeight = c.height;
        g_iGfxBpp = c.bpp;
        // A marker value: it stays 3 when the settings are kept, and becomes 0 in the one case
        // whose depth changes, from 32 to 16.
        g_aGfxOptions[GFX_OPTION_RESOLUTION].current = 3;
        video->FillResolutions();
        frameFor(600);
        EXPECT_EQ(video->GetListedModes(), static_cast<int>(c.captions.size()));
        for (int j = 0; j < CVideoOptionsModule::kResolutionButtons; ++j) {
            // Buttons past the end of the list must be hidden. With two modes listed, buttons 0
            // and 1 show and the rest do not.
            const bool listed = j < static_cast<int>(c.captions.size());
            EXPECT_EQ(button(0, j)->IsVisible(), listed) << j;
            if (listed) {
                EXPECT_EQ(captionOf(button(0, j)), c.captions[j]);
                EXPECT_EQ(button(0, j)->GetTextureState(), j == c.pressed ? 1 : 0) << j;
                // The window's number counts from 1 while the button index counts from 0.
                EXPECT_EQ(findWindow("VideoSelectButton", j + 1), button(0, j));
            }
        }
        EXPECT_EQ(captionOf(button(0, CVideoOptionsModule::kDepthButton)), c.depth);
        EXPECT_EQ(video->Is16Bit(), std::string(c.depth) == "16Bit");
        EXPECT_EQ(g_iGfxWidth, c.afterWidth);
        EXPECT_EQ(g_iGfxHeight, c.afterHeight);
        EXPECT_EQ(g_iGfxBpp, c.afterBpp);
        // Only the fall-back sets the resolution option.
        EXPECT_EQ(current(GFX_OPTION_RESOLUTION), c.afterBpp == c.bpp ? 3 : 0);
    }
}

// The third button stands for 1024x768 at the 16 bits in use. The click must ask for a mode once,
// update the globals and the option, and write the file.
TEST_F(VideoOptionsTest, AResolutionButtonAsksTheFrameForThatModeAndWritesIt) {
    EXPECT_EQ(clickAskingForAMode(button(0, 2)), 1);
    EXPECT_EQ(g_iGfxWidth, 1024);
    EXPECT_EQ(g_iGfxHeight, 768);
    EXPECT_EQ(g_iGfxBpp, 16);
    EXPECT_EQ(current(GFX_OPTION_RESOLUTION), 2);
    // The row acts as a set of radio buttons: the clicked one goes to state 1 and the others go
    // back to 0.
    for (int j = 0; j < CVideoOptionsModule::kResolutionButtons; ++j) {
        EXPECT_EQ(button(0, j)->GetTextureState(), j == 2 ? 1 : 0) << j;
    }
    const std::string config = configText();
    // The three keys must follow each other directly, with a space after the equals sign and CR LF
    // line ends.
    EXPECT_NE(config.find("Width= 1024\r\nHeight= 768\r\nBpp= 16\r\n"), std::string::npos) << config;
}

TEST_F(VideoOptionsTest, TheDepthButtonSwitchesTheDepthAt800x600WithoutWritingAndNotInAWindow) {
    // Moves away from 800x600 first, so that the jump back to that size by the depth button can be
    // seen in the width and height.
    clickAskingForAMode(button(0, 2));
    // Changed in memory only. It must still be 2 after each depth switch, which shows that the
    // switch leaves the other options alone.
    g_aGfxOptions[GFX_OPTION_FX_DETAILS].current = 2;
    const std::string written = configText();
    // A device in a window keeps the desktop's depth.
    g_D3DWrapper.m_PresentParams.Windowed = TRUE;
    EXPECT_EQ(clickAskingForAMode(button(0, CVideoOptionsModule::kDepthButton)), 0);
    EXPECT_EQ(g_iGfxBpp, 16);
    EXPECT_EQ(g_iGfxWidth, 1024);
    g_D3DWrapper.m_PresentParams.Windowed = FALSE;
    // The depth starts at 16, so the first click gives 32 and the second gives 16 again. Both ask
    // for a mode once and end at 800x600.
    for (const auto& [bpp, caption] : {std::pair{32, "32Bit"}, std::pair{16, "16Bit"}}) {
        EXPECT_EQ(clickAskingForAMode(button(0, CVideoOptionsModule::kDepthButton)), 1);
        EXPECT_EQ(g_iGfxBpp, bpp);
        EXPECT_EQ(g_iGfxWidth, 800);
        EXPECT_EQ(g_iGfxHeight, 600);
        // The option goes to 0 although the pressed button is the one with index 1, so after a
        // depth switch the option is not the index of the pressed button.
        EXPECT_EQ(current(GFX_OPTION_RESOLUTION), 0);
        EXPECT_EQ(captionOf(button(0, CVideoOptionsModule::kDepthButton)), caption);
        EXPECT_EQ(button(0, 1)->GetTextureState(), 1) << "800x600 is the second mode of each depth";
        EXPECT_EQ(current(GFX_OPTION_FX_DETAILS), 2);
        EXPECT_EQ(configText(), written);
    }
}

// Every detail record applied by a click, on the subsystems themselves: the effects' detail, the plants'
// density, the weather's detail and the clouds on the ground, the terrain's view distance, texture
// detail and water timing, and the creatures' shadow quality under the two card quirks.
class VideoApplyTest : public VideoOptionsTest {
protected:
    void SetUp() override {
        VideoOptionsTest::SetUp();
        // The globals point at members of the fixture, so they are valid only between SetUp and
        // TearDown.
        g_pPlants = &m_Plants;
        // One kind with one plant, whose distance of 60 is the base of the expected view
        // distances: the levels tested give 30, 45 and 60, which is half, three quarters and all
        // of it.
        m_Meshes.Parse("KIND_1\nfern 60 1\nEND_KIND\n");
        g_pPlantsMeshes = &m_Meshes;
        ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &m_pClouds), D3D_OK);
        // Lends the texture to the weather, which hands it on to the map at the levels that show
        // clouds on the ground. The tests compare the pointer, so the texels are left unfilled.
        g_Atmospherics.skyNoise.cloudTexture = m_pClouds;
        // A small map with one opaque floor, written to the test's directory and opened, so that
        // the levels are applied with a map loaded.
        EMFSegmentBuilder builder(0, 2);
        builder.BeginBatch(EMFFaceKind::Opaque, kGreen);
        builder.Floor(1, 1, 49, 49, 10.0f);
        ASSERT_TRUE(emfWriteMap(dir.path("kgb.gm"), builtMapFiles(2, 1, {builder})));
        ASSERT_EQ(emfOpenMap(dir.path("kgb.gm").c_str()), EMF_OK);
    }
    // Undoes SetUp from the outside in: the map is closed, the borrowed cloud pointer is cleared
    // before the texture is released, and the globals are cleared before the members they point at
    // are destroyed. The base comes last.
    void TearDown() override {
        emfCloseMap();
        g_Atmospherics.skyNoise.cloudTexture = nullptr;
        // GoogleTest runs TearDown even when an assertion in SetUp failed, so the texture may not
        // have been created.
        if (m_pClouds) {
            m_pClouds->Release();
        }
        g_pPlants = nullptr;
        g_pPlantsMeshes = nullptr;
        VideoOptionsTest::TearDown();
    }

    CPlants m_Plants{nullptr};
    PlantsMeshes m_Meshes;
    // The fixture owns this reference and releases it in TearDown; the pointer in g_Atmospherics
    // is only borrowed.
    IDirect3DTexture8* m_pClouds = nullptr;
};

// One click on a detail level under a given pair of card flags, with the check of what it must
// change in the subsystem.
struct ApplyCase {
    const char* name;
    int record;
    int level;
    BOOL old3dfx;
    BOOL kyro;
    // The texture is passed in when the check runs because the table is built by a free function,
    // which cannot reach the fixture's member.
    std::function<void(IDirect3DTexture8* clouds)> check;
};

// Each helper below takes the expected values and returns a check that compares the subsystem's
// globals with them. The checks capture by copy, since they run long after the helper's parameters
// are gone.
std::vector<ApplyCase> applyCases() {
    const auto fx = [](int interval, int halfRate, int sorting) {
        return [=](IDirect3DTexture8*) {
            EXPECT_EQ(g_iFxSortInterval, interval);
            EXPECT_EQ(g_bFxHalfRate, halfRate);
            EXPECT_EQ(g_bFxSorting, sorting);
        };
    };
    const auto plants = [](float density, float fernDistance) {
        return [=](IDirect3DTexture8*) {
            EXPECT_FLOAT_EQ(g_pPlants->densityFactor, density);
            EXPECT_FLOAT_EQ(g_pPlants->viewDistance[0][0], fernDistance);
        };
    };
    const auto weather = [](float outer, int cloudInterval, bool clouds) {
        return [=](IDirect3DTexture8* texture) {
            EXPECT_FLOAT_EQ(g_WeatherDetail.outerRadius, outer);
            EXPECT_EQ(g_WeatherDetail.cloudInterval, cloudInterval);
            // Without clouds the map's pointer must be null, not merely unused. In the table the
            // clouds are absent at levels 0 and 2 and present at level 3.
            EXPECT_EQ(g_pGameMap->m_pCloudTexture, clouds ? texture : nullptr);
        };
    };
    const auto terrain = [](float view, float detail, int textureDetail, double water) {
        return [=](IDirect3DTexture8*) {
            EXPECT_FLOAT_EQ(g_pGameMap->m_fViewDistance, view);
            EXPECT_FLOAT_EQ(g_pGameMap->m_fDetailDistance, detail);
            EXPECT_EQ(g_iEMFTextureDetail, textureDetail);
            EXPECT_DOUBLE_EQ(g_dEMFWaterInterval, water);
        };
    };
    const auto shadows = [](int quality) {
        return [=](IDirect3DTexture8*) { EXPECT_EQ(g_iShadowQuality, quality); };
    };
    // A choice of levels for each record, not all of them. For the creatures the flags lower the
    // shadow quality: level 4 gives 2 with no flag, 1 with the second, and 0 with both, so the
    // first flag takes precedence. Level 2 drops from 1 to 0 under the first flag.
    return {
        {"effects very low", GFX_OPTION_FX_DETAILS, 0, FALSE, FALSE, fx(10000, 1, 0)},
        {"effects low", GFX_OPTION_FX_DETAILS, 1, FALSE, FALSE, fx(10, 1, 1)},
        {"effects very high", GFX_OPTION_FX_DETAILS, 4, FALSE, FALSE, fx(0, 0, 1)},
        {"plants very low", GFX_OPTION_PROCEDURAL_LEVEL, 0, FALSE, FALSE, plants(0.0f, 30.0f)},
        {"plants medium", GFX_OPTION_PROCEDURAL_LEVEL, 2, FALSE, FALSE, plants(0.5f, 45.0f)},
        {"plants very high", GFX_OPTION_PROCEDURAL_LEVEL, 4, FALSE, FALSE, plants(1.0f, 60.0f)},
        {"weather very low", GFX_OPTION_WEATHER, 0, FALSE, FALSE, weather(10.0f, 5, false)},
        {"weather medium", GFX_OPTION_WEATHER, 2, FALSE, FALSE, weather(20.0f, 3, false)},
        {"weather high", GFX_OPTION_WEATHER, 3, FALSE, FALSE, weather(30.0f, 2, true)},
        {"terrain very low", GFX_OPTION_TERRAIN_DETAILS, 0, FALSE, FALSE, terrain(100.0f, 70.0f, 4, 0.1)},
        {"terrain low", GFX_OPTION_TERRAIN_DETAILS, 1, FALSE, FALSE, terrain(130.0f, 100.0f, 2, 0.075)},
        {"terrain very high", GFX_OPTION_TERRAIN_DETAILS, 4, FALSE, FALSE, terrain(250.0f, 200.0f, 1, 0.033)},
        {"creatures very low", GFX_OPTION_CREATURE_QUALITY, 0, FALSE, FALSE, shadows(0)},
        {"creatures medium", GFX_OPTION_CREATURE_QUALITY, 2, FALSE, FALSE, shadows(1)},
        {"creatures medium, first quirk", GFX_OPTION_CREATURE_QUALITY, 2, TRUE, FALSE, shadows(0)},
        {"creatures high, second quirk", GFX_OPTION_CREATURE_QUALITY, 3, FALSE, TRUE, shadows(1)},
        {"creatures very high", GFX_OPTION_CREATURE_QUALITY, 4, FALSE, FALSE, shadows(2)},
        {"creatures very high, second quirk", GFX_OPTION_CREATURE_QUALITY, 4, FALSE, TRUE, shadows(1)},
        {"creatures very high, both quirks", GFX_OPTION_CREATURE_QUALITY, 4, TRUE, TRUE, shadows(0)},
    };
}

// Drives each case through a real click and follows it to the option, the row of buttons, the
// subsystem and the file. The cases share one page and one set of globals, so each sets its own
// start state.
TEST_F(VideoApplyTest, EachDetailLevelIsAppliedToItsSubsystemAndWritten) {
    // Indexed by record number, so the order must match the option records. The first place
    // belongs to the resolution row, which no case here uses.
    static const char* const kKeys[] = {
        "", "FXDetails= ", "ProceduralLevel= ", "Weather= ", "TerrainDetails= ", "CreatureQuality= "};
    for (const ApplyCase& c : applyCases()) {
        SCOPED_TRACE(c.name);
        // Another level before, so that the click changes it.
        g_aGfxOptions[c.record].current = (c.level + 1) % 5;
        // Set for every case, FALSE included, as the flags would otherwise carry over from the
        // case before. They must be in place before the click that reads them.
        g_bOld3dfxCard = c.old3dfx;
        g_bKyroCard = c.kyro;
        click(button(c.record, c.level));
        EXPECT_EQ(current(c.record), c.level);
        for (int j = 0; j < 5; ++j) {
            EXPECT_EQ(button(c.record, j)->GetTextureState(), j == c.level ? 1 : 0) << j;
        }
        c.check(m_pClouds);
        EXPECT_NE(configText().find(kKeys[c.record] + std::to_string(c.level) + "\r\n"), std::string::npos);
    }
}

// Uses 12345 as a marker that no effects level sets. The first click must overwrite it, which
// proves that level 2 was applied; the second must leave it alone.
TEST_F(VideoApplyTest, TheChosenLevelPressedAgainAppliesNothingButWritesTheFile) {
    g_iFxSortInterval = 12345;
    click(button(GFX_OPTION_FX_DETAILS, 2));
    ASSERT_NE(g_iFxSortInterval, 12345);
    g_iFxSortInterval = 12345;
    // With the file gone, the text found at the end can only come from the second click.
    removeConfig();
    click(button(GFX_OPTION_FX_DETAILS, 2));
    EXPECT_EQ(g_iFxSortInterval, 12345);
    EXPECT_EQ(button(GFX_OPTION_FX_DETAILS, 2)->GetTextureState(), 1);
    EXPECT_NE(configText().find("FXDetails= 2\r\n"), std::string::npos);
}

// The screen loading applies every record without comparing, and the shadow quality by level alone.
TEST_F(VideoApplyTest, ApplyingEverythingSetsEverySubsystem) {
    // Written straight into the options, without clicks, so nothing has been applied or pressed
    // when Apply is called.
    g_aGfxOptions[GFX_OPTION_FX_DETAILS].current = 1;
    g_aGfxOptions[GFX_OPTION_PROCEDURAL_LEVEL].current = 2;
    g_aGfxOptions[GFX_OPTION_WEATHER].current = 3;
    g_aGfxOptions[GFX_OPTION_TERRAIN_DETAILS].current = 1;
    g_aGfxOptions[GFX_OPTION_CREATURE_QUALITY].current = 4;
    g_aGfxOptions[GFX_OPTION_PANEL_COLORS].current = 6;
    // A click on level 4 under this flag gives quality 1; here the expected quality is 2, because
    // this path leaves the card flags out.
    g_bKyroCard = TRUE;
    g_iFxSortInterval = 12345;
    // The 0 is not taken as a level for the records. Each uses its own current value, so effects
    // level 1 gives a sort interval of 10 and terrain level 1 a view distance of 130.
    video->Apply(CVideoOptionsModule::kAllRecords, 0);
    EXPECT_EQ(g_iFxSortInterval, 10);
    EXPECT_FLOAT_EQ(g_pPlants->densityFactor, 0.5f);
    EXPECT_EQ(g_pGameMap->m_pCloudTexture, m_pClouds);
    EXPECT_FLOAT_EQ(g_pGameMap->m_fViewDistance, 130.0f);
    EXPECT_EQ(g_iShadowQuality, 2);
    EXPECT_EQ(g_dwPanelColor, kPanelColorScheme[6][0]);
    // Applying must also press the button of each record's level, so that the page agrees with the
    // options.
    for (int record = GFX_OPTION_FX_DETAILS; record <= GFX_OPTION_CREATURE_QUALITY; ++record) {
        EXPECT_EQ(button(record, current(record))->GetTextureState(), 1) << record;
    }
}

// Walks over both ends of the nine schemes: Prev goes from 0 to 8, then Next from 8 to 0 and on to
// 1.
TEST_F(VideoOptionsTest, ThePanelColoursWrapAroundAndRecolourTheMenu) {
    CTextButton* prev = button(GFX_OPTION_PANEL_COLORS, CVideoOptionsModule::kPrevButton);
    CTextButton* next = button(GFX_OPTION_PANEL_COLORS, CVideoOptionsModule::kNextButton);
    EXPECT_EQ(captionOf(prev), "Prev");
    EXPECT_EQ(captionOf(next), "Next");
    // Push buttons: up again after the click.
    click(prev);
    EXPECT_EQ(prev->GetTextureState(), 0);
    EXPECT_EQ(current(GFX_OPTION_PANEL_COLORS), 8);
    EXPECT_NE(configText().find("PanelColors= 8\r\n"), std::string::npos);
    // A scheme is a row of five colours in a fixed order: panel, text, light, line and highlight.
    const D3DCOLOR* scheme = kPanelColorScheme[8];
    EXPECT_EQ(g_dwPanelColor, scheme[0]);
    EXPECT_EQ(g_dwPanelTextColor, scheme[1]);
    EXPECT_EQ(g_dwPanelLightColor, scheme[2]);
    EXPECT_EQ(g_dwPanelLineColor, scheme[3]);
    EXPECT_EQ(g_dwPanelHighlightColor, scheme[4]);
    EXPECT_EQ(video->GetRootWindow()->GetColor(), scheme[0]);
    // This window belongs to the menu around the page, so it shows that the recolouring reaches
    // beyond the page's own windows.
    EXPECT_EQ(findWindow("NewsArea")->GetColor(), scheme[0]);
    click(next);
    EXPECT_EQ(current(GFX_OPTION_PANEL_COLORS), 0);
    EXPECT_EQ(g_dwPanelColor, kPanelColorScheme[0][0]);
    click(next);
    EXPECT_EQ(current(GFX_OPTION_PANEL_COLORS), 1);
    EXPECT_EQ(video->GetRootWindow()->GetColor(), kPanelColorScheme[1][0]);
}

// Plain windows without a picture take the panel colour unless they are opaque black; labels, edit
// boxes and text boxes the text colour; windows with a picture keep theirs.
TEST_F(VideoOptionsTest, AColourSchemeRecoloursTheWindowsOfTheUIManager) {
    // Builds a small tree with one window for each rule, each plain one with a colour of its own
    // so that a change, or the lack of one, can be seen.
    auto* top = new CinWnd("Plain", 0, 0, 10, 10, nullptr, nullptr);
    top->SetColor(0xFF123456);
    auto* black = new CinWnd("Black", 0, 0, 10, 10, top, nullptr);
    black->SetColor(0xFF000000);
    auto* pictured = new CinWnd("Pictured", 0, 0, 10, 10, top, nullptr);
    pictured->SetColor(0xFF654321);
    IDirect3DTexture8* picture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &picture), D3D_OK);
    pictured->SetStateTexture(picture, 0);
    auto* label = new CStaticText("Label", 0, 0, 10, 10, device, "Arial", -9, 0, top, nullptr);
    auto* edit = new CEditBox("Edit", 0, 0, 10, 10, top, 0, nullptr);
    const FRect rect{0, 0, 10, 10};
    auto* textBox = new CTextBoxScrollBar("TextBox", &rect, device, top, nullptr);
    auto* textButton = new CTextButton("TextButton", 0, 0, 10, 10, device, "Arial", -9, 0, top, nullptr);
    // Neither black nor pictured, yet it must keep this colour: text buttons are left out of the
    // recolouring.
    textButton->SetColor(0xFF111111);
    for (CinWnd* child : std::vector<CinWnd*>{black, pictured, label, edit, textBox, textButton}) {
        top->AddChild(child);
    }
    // The tree has to be in the UI manager before the scheme is set, since the recolouring goes
    // through the manager's windows.
    ui->AddWindow(top);
    // Read before the scheme changes, to compare with afterwards.
    const D3DCOLOR menuRoot = findWindow("OptionsRoot")->GetColor();
    video->SetColorScheme(5);
    const D3DCOLOR* scheme = kPanelColorScheme[5];
    EXPECT_EQ(top->GetColor(), scheme[0]);
    EXPECT_EQ(black->GetColor(), 0xFF000000u);
    EXPECT_EQ(pictured->GetColor(), 0xFF654321u);
    EXPECT_EQ(label->GetColor(), scheme[1]);
    EXPECT_EQ(edit->GetColor(), scheme[1]);
    EXPECT_EQ(textBox->GetColor(), scheme[1]);
    EXPECT_EQ(textButton->GetColor(), 0xFF111111u);
    // The menu's own windows and the pages.
    EXPECT_EQ(findWindow("NewsArea")->GetColor(), scheme[0]);
    EXPECT_EQ(video->GetRootWindow()->GetColor(), scheme[0]);
    EXPECT_EQ(findWindow("OptionsRoot")->GetColor(), menuRoot) << "the see-through root has a picture";
    // A scheme outside the nine changes no colour.
    video->SetColorScheme(9);
    EXPECT_EQ(g_dwPanelColor, scheme[0]);
    // Taken off the window before the test gives up its reference, so that the window is not left
    // with a released texture.
    pictured->SetStateTexture(nullptr, 0);
    picture->Release();
}

TEST_F(VideoOptionsTest, TheGammaRampFollowsTheSlider) {
    D3DGAMMARAMP ramp{};
    struct Entry {
        int index;
        WORD value;
    };
    struct RampCase {
        int position;
        std::vector<Entry> entries;
    };
    // Position 100 is the straight ramp, i x 257, so entry 128 is 32896. Lower positions darken
    // the middle and higher ones brighten it, while entries 0 and 255 keep their values at every
    // position.
    const RampCase cases[] = {
        {100, {{0, 0}, {1, 257}, {128, 32896}, {255, 65535}}},
        // Exponent 4: (i / 255)^4 x 65535, cut.
        {0, {{0, 0}, {64, 260}, {128, 4160}, {200, 24798}, {255, 65535}}},
        // Exponent 0.1.
        {200, {{0, 0}, {1, 37654}, {64, 57073}, {128, 61170}, {255, 65535}}},
    };
    for (const RampCase& c : cases) {
        SCOPED_TRACE(c.position);
        ASSERT_TRUE(video->SetGammaRamp(c.position));
        // Reads the ramp back from the device, so the check covers what was really set and not
        // just what was computed.
        device->GetGammaRamp(&ramp);
        for (const Entry& entry : c.entries) {
            EXPECT_EQ(ramp.red[entry.index], entry.value) << entry.index;
            EXPECT_EQ(ramp.green[entry.index], entry.value) << entry.index;
            EXPECT_EQ(ramp.blue[entry.index], entry.value) << entry.index;
        }
    }
    // Dragged: the ramp at once, the text and the setting with it; written at the next change.
    CProgressBar* slider = video->GetGammaSlider();
    // Three quarters along a range of 0 to 200 is about 150. The tolerance of 2 allows for the
    // rounding of the mouse position to pixels.
    drag(slider, 0.75f);
    const int position = slider->GetPosition();
    EXPECT_NEAR(position, 150, 2);
    // The option and the text count from the middle: position 150 is stored and shown as 50.
    EXPECT_EQ(current(GFX_OPTION_GAMMA), position - 100);
    EXPECT_EQ(textOf(video->GetGammaText()), std::to_string(position - 100));
    D3DGAMMARAMP expected{};
    // Computed from the position the slider really took, since that may be a step or two off 150.
    makeGammaRamp(position, &expected);
    device->GetGammaRamp(&ramp);
    EXPECT_EQ(ramp.red[128], expected.red[128]);
    EXPECT_NE(ramp.red[128], 32896);
    // A change to another option writes the file, and the dragged gamma goes out with it.
    click(button(GFX_OPTION_FX_DETAILS, 1));
    EXPECT_NE(configText().find("Gamma= " + std::to_string(position - 100) + "\r\n"), std::string::npos);
}

class VideoWithoutGammaTest : public VideoOptionsTest {
protected:
    // Set in the constructor because GoogleTest calls SetUp afterwards, so the flag is already in
    // place when the page is opened.
    VideoWithoutGammaTest() { m_bGammaCapability = false; }
};

// Tries the three ways to change the gamma: the direct call, which returns false, the applying of
// a stored setting, and the drag. The slider must end at 100 after the last two, and the device's
// ramp must not change at all.
TEST_F(VideoWithoutGammaTest, TheGammaSliderSpringsBackToTheMiddle) {
    D3DGAMMARAMP before{};
    device->GetGammaRamp(&before);
    EXPECT_FALSE(video->SetGammaRamp(0));
    // A setting of 60 would put the slider at 160 on a card with gamma, so the return to 100 is
    // visible.
    g_aGfxOptions[GFX_OPTION_GAMMA].current = 60;
    video->Apply(GFX_OPTION_GAMMA, 60);
    EXPECT_EQ(video->GetGammaSlider()->GetPosition(), 100);
    EXPECT_EQ(textOf(video->GetGammaText()), "0");
    CProgressBar* slider = video->GetGammaSlider();
    drag(slider, 0.25f);
    EXPECT_EQ(slider->GetPosition(), 100);
    // The drag to about 50 would store -50. The option must go back to 0 with the slider, so that
    // the two agree.
    EXPECT_EQ(current(GFX_OPTION_GAMMA), 0);
    D3DGAMMARAMP after{};
    device->GetGammaRamp(&after);
    // Compares all 256 entries of the three channels at once; the structure is made of WORD arrays
    // alone, so it has no padding to differ.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

// Reset puts the defaults into the options, the buttons and the slider, but leaves the effects
// subsystem and the file as they were.
TEST_F(VideoOptionsTest, ResetBringsTheDefaultsBackOnThePageOnly) {
    clickAskingForAMode(button(0, 3));
    click(button(GFX_OPTION_FX_DETAILS, 1));
    click(button(GFX_OPTION_PANEL_COLORS, CVideoOptionsModule::kNextButton));
    // Set in memory only, so the slider's return to 100 and the option's return to its default are
    // the work of the reset.
    g_aGfxOptions[GFX_OPTION_GAMMA].current = 40;
    // Read after the three clicks, each of which may have written the file, and before the reset,
    // which must not.
    const std::string written = configText();
    g_iFxSortInterval = 12345;
    EXPECT_EQ(clickAskingForAMode(video->GetResetButton()), 0) << "800 x 600 in 16 bits is the current mode";
    for (int record = GFX_OPTION_FX_DETAILS; record <= GFX_OPTION_GAMMA; ++record) {
        EXPECT_EQ(current(record), g_aGfxOptions[record].defaultValue) << record;
    }
    EXPECT_EQ(button(GFX_OPTION_FX_DETAILS, 4)->GetTextureState(), 1);
    EXPECT_EQ(button(GFX_OPTION_FX_DETAILS, 1)->GetTextureState(), 0);
    EXPECT_EQ(video->GetGammaSlider()->GetPosition(), 100);
    EXPECT_EQ(g_iGfxWidth, 800);
    EXPECT_EQ(g_iGfxHeight, 600);
    EXPECT_EQ(g_iGfxBpp, 16);
    EXPECT_EQ(button(0, 1)->GetTextureState(), 1);
    // The marker survives although the effects option went from 1 to its default of 4: the reset
    // shows the level without applying it.
    EXPECT_EQ(g_iFxSortInterval, 12345);
    EXPECT_EQ(g_dwPanelColor, kPanelColorScheme[1][0]);
    EXPECT_EQ(configText(), written);
    // With another mode recorded as the device's current one, the same button has to ask for a
    // mode, because 800x600 in 16 bits is no longer what the device shows.
    g_D3DWrapper.m_iCurrentMode = 2;
    EXPECT_EQ(clickAskingForAMode(video->GetResetButton()), 1);
}

} // namespace
