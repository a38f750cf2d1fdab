// Full screen at a display mode other than the screen's: the menu's picture fills the display as far as
// its aspect allows, with black bars beside or above it, and a click where a tab is drawn reaches that tab
// (read from the window's picture and clicked through SDL's events, as a player's pointer arrives). The
// menu is centred on the mode, its closed panel still off the screen.

#include "tests/screens/ScreenFixture.h"

#include "platform/win/SdlWindow.h"
#include "platform/win/WinSurfacePresenter.h"
#include "screens/OptionsModule.h"
#include "ui/Button.h"
#include "ui/SlideWindow.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_video.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct DisplayCase {
    int width;
    int height;
};

struct Shown {
    int width = 0;
    int height = 0;
    RECT picture{}; // where anything but black lies in the window's picture
};

class DisplayModeClicksTest : public ScreenGLTest, public ::testing::WithParamInterface<DisplayCase> {
protected:
    DisplayModeClicksTest() : ScreenGLTest(GetParam().width, GetParam().height, true) {}

    void SetUp() override {
        ScreenGLTest::SetUp();
        options = module<COptionsModule>(UIModuleKind::Options);
        ASSERT_NE(options, nullptr);
        // As the device's restore after the mode change places them.
        ui->RescaleWindows();
        settle();
    }

    // The last frame presented on the window and the window's picture read back.
    Shown present() {
        Shown shown;
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        std::vector<uint8_t> bgrx;
        EXPECT_TRUE(winReadWindowPixels(window, &bgrx, &shown.width, &shown.height));
        shown.picture = {shown.width, shown.height, 0, 0};
        for (int y = 0; y < shown.height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                const uint8_t* p = &bgrx[(static_cast<size_t>(y) * shown.width + x) * 4];
                if (std::max({p[0], p[1], p[2]}) > 8) {
                    shown.picture = {std::min<LONG>(shown.picture.left, x),
                                     std::min<LONG>(shown.picture.top, y),
                                     std::max<LONG>(shown.picture.right, x + 1),
                                     std::max<LONG>(shown.picture.bottom, y + 1)};
                }
            }
        }
        return shown;
    }

    // A press and a release of the left button at a pixel of the window, as SDL reports the pointer.
    void clickInWindow(int x, int y) {
        const Uint32 id = SDL_GetWindowID(sdlWindowOf(window));
        SDL_Event event{};
        event.motion = {SDL_MOUSEMOTION, 0, id, 0, 0, x, y, 0, 0};
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            event = SDL_Event{};
            event.button = {type,
                            0,
                            id,
                            0,
                            SDL_BUTTON_LEFT,
                            static_cast<Uint8>(type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED),
                            1,
                            0,
                            x,
                            y};
            ASSERT_EQ(SDL_PushEvent(&event), 1);
        }
        frame();
    }

    COptionsModule* options = nullptr;
};

TEST_P(DisplayModeClicksTest, TheClosedPanelIsOffTheScreenAndAClickOnADrawnTabReachesThatTab) {
    const DisplayCase mode = GetParam();
    // The menu's panel, closed, lies above the screen however far the centred menu moved down.
    CSlideWindow* panel = options->GetMenuPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_FALSE(panel->IsInFirstPosition());
    EXPECT_LE(screenRect(panel).bottom, 0.0f);
    const Shown shown = present();
    ASSERT_EQ(shown.width, GetSystemMetrics(SM_CXSCREEN)) << "the window covers the display";
    ASSERT_EQ(shown.height, GetSystemMetrics(SM_CYSCREEN));
    // As large as the display allows with the mode's aspect, centred.
    const double scale = std::min(static_cast<double>(shown.width) / mode.width,
                                  static_cast<double>(shown.height) / mode.height);
    const double expectedWidth = mode.width * scale;
    const double expectedHeight = mode.height * scale;
    EXPECT_NEAR(shown.picture.right - shown.picture.left, expectedWidth, 1.0);
    EXPECT_NEAR(shown.picture.bottom - shown.picture.top, expectedHeight, 1.0);
    EXPECT_NEAR(shown.picture.left, (shown.width - expectedWidth) / 2, 1.0);
    EXPECT_NEAR(shown.picture.top, (shown.height - expectedHeight) / 2, 1.0);

    // "Options", between "Connect" and "System": the tab the picture shows at the place clicked.
    CButton* tab = options->GetTabButton(1);
    ASSERT_NE(tab, nullptr);
    const FRect rect = screenRect(tab);
    const double pictureWidth = shown.picture.right - shown.picture.left;
    const double pictureHeight = shown.picture.bottom - shown.picture.top;
    const int x = shown.picture.left +
                  static_cast<int>(std::floor((rect.left + rect.right) * 0.5 * pictureWidth / mode.width));
    const int y = shown.picture.top +
                  static_cast<int>(std::floor((rect.top + rect.bottom) * 0.5 * pictureHeight / mode.height));
    clickInWindow(x, y);
    EXPECT_EQ(options->GetTabButton(0)->GetTextureState(), 0);
    EXPECT_EQ(tab->GetTextureState(), 1) << "clicked at " << x << "," << y;
    EXPECT_EQ(options->GetTabButton(2)->GetTextureState(), 0);
}

// Client modes on the offscreen display of 1024 x 768: smaller than the display in its aspect, the same,
// and larger in another aspect.
INSTANTIATE_TEST_SUITE_P(Modes, DisplayModeClicksTest,
                         ::testing::Values(DisplayCase{800, 600}, DisplayCase{1024, 768},
                                           DisplayCase{1280, 1024}),
                         [](const ::testing::TestParamInfo<DisplayCase>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
