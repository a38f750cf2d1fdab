// The screens made for 800 x 600 placed on other display modes, and the player portrait by race.

#include "engine/D3DWrapper.h"
#include "tests/ui/UIStateModules.h"
#include "tests/ui/UITestDevice.h"

#include <gtest/gtest.h>

namespace {

// Runs the screen modules inside the UI of the base fixture, with scripted hooks standing in for
// the game's state. Tests set a display mode or a race, call the UI and compare window rectangles,
// the portrait's texture or the log of updates. The display mode is global and outlives a test, so
// it is saved in SetUp and put back in TearDown. The script pointer is set before the scripted
// hooks are installed and cleared after they are removed, so they are never installed without a
// script.
class UIGameScreensTest : public UITest {
protected:
    void SetUp() override {
        UITest::SetUp();
        m_savedMode = g_D3DWrapper.m_DisplayMode;
        screens.install(*ui);
        screenprobe::g_script = &script;
        setUIHooks(screenprobe::scriptedHooks());
    }
    void TearDown() override {
        setUIHooks(UIHooks{});
        screenprobe::g_script = nullptr;
        g_D3DWrapper.m_DisplayMode = m_savedMode;
        UITest::TearDown();
    }
    // Changes the stored mode only. The windows stay where they are until RescaleWindows is
    // called.
    void displayMode(UINT width, UINT height) {
        g_D3DWrapper.m_DisplayMode.Width = width;
        g_D3DWrapper.m_DisplayMode.Height = height;
    }
    static FRect rectOf(const CinWnd* window) {
        FRect rect;
        window->GetRect(rect);
        return rect;
    }

    screenprobe::ScreenModules screens;
    screenprobe::ScreenScript script;
    D3DDISPLAYMODE m_savedMode{};
};

TEST_F(UIGameScreensTest, ScreensAreAnchoredAndCentredOnTheDisplayMode) {
    screenprobe::WaitBox* oneButton = new screenprobe::WaitBox;
    oneButton->buttonMode = 2;
    ui->AddWindow(oneButton);
    screens.inventorySlide->Transit();
    m_clock.advance(300);
    // The transition was started and the clock moved on, but the slide window takes up its new
    // position when the draw list is built.
    ui->BuildDrawList();
    ASSERT_FALSE(screens.inventorySlide->IsInFirstPosition()) << "out at its second position";
    // Wider by 224 and higher by 168 than 800 x 600. Windows kept to the right or bottom edge move
    // by the full difference, as 700 + 224 = 924, and centred ones by half of it, as 100 + 112 =
    // 212 and 100 + 84 = 184.
    displayMode(1024, 768);
    // Twice: each placing starts from the layout's place.
    for (int pass = 0; pass < 2; ++pass) {
        ui->RescaleWindows();
        // The computer panel keeps to the bottom-right corner.
        EXPECT_FLOAT_EQ(rectOf(screens.computerRoot).left, 924.0f);
        EXPECT_FLOAT_EQ(rectOf(screens.computerRoot).right, 1024.0f);
        EXPECT_FLOAT_EQ(rectOf(screens.computerRoot).top, 468.0f);
        EXPECT_FLOAT_EQ(rectOf(screens.computerRoot).bottom, 768.0f);
        EXPECT_FLOAT_EQ(rectOf(screens.dings->GetRootWindow()).top, 300.0f) << "kept to the right edge only";
        EXPECT_FLOAT_EQ(rectOf(screens.dings->GetRootWindow()).left, 874.0f);
        EXPECT_FLOAT_EQ(rectOf(screens.skills->GetRootWindow()).left, 824.0f);
        EXPECT_FLOAT_EQ(rectOf(screens.optionsRoot).left, 212.0f);
        EXPECT_FLOAT_EQ(rectOf(screens.optionsRoot).top, 184.0f);
        EXPECT_FLOAT_EQ(rectOf(screens.optionsRoot).right, 812.0f);
        EXPECT_FLOAT_EQ(rectOf(screens.topBar->GetRootWindow()).left, 312.0f);
        EXPECT_FLOAT_EQ(rectOf(screens.topBar->GetRootWindow()).top, 0.0f);
        EXPECT_FLOAT_EQ(rectOf(screens.chatRoot).top, 618.0f);
        EXPECT_FLOAT_EQ(rectOf(screens.chatRoot).left, 0.0f);
        EXPECT_FLOAT_EQ(rectOf(screens.waitBox).left, 412.0f);
        EXPECT_FLOAT_EQ(rectOf(screens.waitBox).top, 334.0f);
        EXPECT_FLOAT_EQ(rectOf(oneButton).left, 300.0f) << "a one-button box stays";
        // The slide window rests at its second position, moved with the first.
        EXPECT_FLOAT_EQ(rectOf(screens.inventorySlide).left, 824.0f);
        EXPECT_FLOAT_EQ(rectOf(screens.inventorySlide).top, 100.0f);
        EXPECT_FLOAT_EQ(screens.inventorySlide->GetFirstX(), 824.0f);
        EXPECT_FLOAT_EQ(screens.inventorySlide->GetFirstY(), 300.0f);
    }
    // Sliding back must end at the moved first position, 600 + 224 = 824, and not at the one from
    // the layout.
    screens.inventorySlide->Transit();
    m_clock.advance(300);
    ui->BuildDrawList();
    EXPECT_TRUE(screens.inventorySlide->IsInFirstPosition());
    EXPECT_FLOAT_EQ(rectOf(screens.inventorySlide).left, 824.0f);
    EXPECT_FLOAT_EQ(rectOf(screens.inventorySlide).top, 300.0f);
    // Back at the original size all shifts are 0, so the layout's own places must return with
    // nothing left over from the earlier passes.
    displayMode(800, 600);
    ui->RescaleWindows();
    EXPECT_FLOAT_EQ(rectOf(screens.computerRoot).left, 700.0f);
    EXPECT_FLOAT_EQ(rectOf(screens.computerRoot).top, 300.0f);
    EXPECT_FLOAT_EQ(rectOf(screens.optionsRoot).left, 100.0f);
    EXPECT_FLOAT_EQ(rectOf(screens.chatRoot).top, 450.0f);
    EXPECT_FLOAT_EQ(screens.inventorySlide->GetFirstX(), 600.0f);
}

TEST_F(UIGameScreensTest, AWindowInsideAnotherIsNotCentredAsAMessageBox) {
    auto* inner = new screenprobe::WaitBox;
    inner->SetParent(screens.optionsRoot);
    displayMode(1024, 768);
    ui->RescaleWindows();
    // At the top level the box would be centred to 300 + 112 = 412.
    EXPECT_FLOAT_EQ(rectOf(inner).left, 300.0f);
}

TEST_F(UIGameScreensTest, ThePortraitFollowsTheRace) {
    useArchive({{"Textures\\hirudon.tga", makeTga(4, 4, 0xFF00FF00)},
                {"Textures\\human.tga", makeTga(4, 4, 0xFFFF0000)},
                {"Textures\\woman.tga", makeTga(4, 4, 0xFF0000FF)}});
    screens.portrait->SetDevice(device);
    // The races without a picture follow ones that have one, so a portrait left over from the case
    // before would be noticed. Race 1 comes twice to show that its picture returns after another.
    const std::pair<int, const char*> cases[] = {{0, "hirudon.tga"}, {1, "human.tga"}, {2, nullptr},
                                                 {3, "woman.tga"},   {1, "human.tga"}, {-1, nullptr}};
    for (const auto& [race, name] : cases) {
        script.race = race;
        // The log keeps growing from call to call, so it is emptied to hold the updates of this
        // case alone.
        screenprobe::g_stateLog.clear();
        ui->SetPortraitByRace();
        const screenprobe::Log updates = {"equipment update", "inventory update", "skills update",
                                          "missions update", "party update"};
        // The five updates must run in this order for every race tried, including those without a
        // portrait.
        EXPECT_EQ(screenprobe::g_stateLog, updates);
        IDirect3DTexture8* texture = screens.portrait->GetStateTexture(0);
        if (name) {
            ASSERT_NE(texture, nullptr) << race;
            // The archive entries carry the Textures folder, while the name reported for a loaded
            // texture is the bare file name.
            EXPECT_STREQ(textures().getTextureName(texture), name) << race;
        } else {
            EXPECT_EQ(texture, nullptr) << race;
        }
    }
}

} // namespace
