// The main menu drawn for real (OpenGL, read back): the news in its box on the news area, the
// see-through root, the pressed tab's state, the password field's stars.

#include "tests/screens/ScreenFixture.h"

#include "screens/ChooseCharacterModule.h"
#include "screens/CustomizeModule.h"
#include "screens/LoginModule.h"
#include "screens/MessageBox.h"
#include "screens/OptionsModule.h"
#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/PanelColors.h"
#include "ui/SlideWindow.h"

#include <string>
#include <utility>

namespace {

class MenuPicturesTest : public ScreenGLTest {
protected:
    void SetUp() override {
        ScreenGLTest::SetUp();
        options = module<COptionsModule>(UIModuleKind::Options);
        login = module<CLoginModule>(UIModuleKind::Login);
        ASSERT_NE(options, nullptr);
        ASSERT_NE(login, nullptr);
    }
    bool isText(D3DCOLOR color) const { return !colorNear(color, g_dwPanelColor, 24); }
    // Runs of columns of the rectangle that hold text (darker than the field).
    int textRuns(const FRect& rect) {
        int runs = 0;
        bool inRun = false;
        for (int x = static_cast<int>(rect.left); x < static_cast<int>(rect.right); ++x) {
            const int dark =
                countPixels(FRect{static_cast<float>(x), rect.top, static_cast<float>(x + 1), rect.bottom},
                            [](D3DCOLOR c) { return (c & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60; });
            runs += dark > 0 && !inRun ? 1 : 0;
            inRun = dark > 0;
        }
        return runs;
    }

    COptionsModule* options = nullptr;
    CLoginModule* login = nullptr;
};

struct NewsCase {
    const char* update; // null: the download ended without a text
    const char* shown;
};

class NewsPictureTest : public MenuPicturesTest, public ::testing::WithParamInterface<NewsCase> {};

TEST_P(NewsPictureTest, TheNewsBoxShowsItsTextOnTheNewsArea) {
    setUpdateText(GetParam().update);
    settle();
    ASSERT_STREQ(options->GetNewsBox()->Text(), GetParam().shown);
    CinWnd* area = findWindow("NewsArea");
    ASSERT_NE(area, nullptr);
    const FRect box = screenRect(options->GetNewsBox());
    const int inBox = countPixels(box, [&](D3DCOLOR color) { return isText(color); });
    EXPECT_GT(inBox, 50);
    // Every text pixel of the news area lies in the box.
    EXPECT_EQ(countPixels(screenRect(area), [&](D3DCOLOR color) { return isText(color); }), inBox);
}

INSTANTIATE_TEST_SUITE_P(UpdateText, NewsPictureTest,
                         ::testing::Values(NewsCase{"The gates of Velkari open at dawn.\n",
                                                    "The gates of Velkari open at dawn.\n"},
                                           NewsCase{nullptr, "Welcome to Velkari Reruva\n"}));

TEST_F(MenuPicturesTest, TheRootIsSeeThroughWhereNoWindowOfTheMenuLies) {
    settle();
    for (const auto& [x, y] :
         {std::pair{700, 500}, std::pair{40, 300}, std::pair{600, 30}, std::pair{799, 599}}) {
        EXPECT_EQ(pixel(x, y), kBackground) << x << "," << y;
    }
    EXPECT_TRUE(colorNear(pixel(300, 300), g_dwPanelColor, 2));
}

TEST_F(MenuPicturesTest, ThePressedTabShowsItsSecondStateAndTheAccountButtonItsThird) {
    settle();
    CinWnd* connect = findWindow("Connect");
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(markerState(connect), 0);
    click(connect);
    settle();
    EXPECT_EQ(markerState(connect), 1);
    EXPECT_EQ(markerState(findWindow("Options")), 0);
    EXPECT_EQ(markerState(findWindow("Account")), 2);
    EXPECT_EQ(markerState(findWindow("LogIn")), 0);
}

TEST_F(MenuPicturesTest, ATypedPasswordDrawsAStarForEachCharacter) {
    settle();
    click("Connect");
    settle();
    click("LogIn");
    settle();
    type("demo");
    tap(SDL_SCANCODE_TAB);
    for (const char* typed : {"abc", "de"}) {
        type(typed);
        // The focus back in the login field, so that no caret stands in the password field.
        tap(SDL_SCANCODE_TAB);
        frame();
        // The stars stand at the field's left; its right end holds the scroll strip.
        FRect field = screenRect(login->GetPasswordBox());
        field.right = field.left + 100.0f;
        EXPECT_EQ(textRuns(field), login->GetPasswordBox()->GetTextLength()) << typed;
        tap(SDL_SCANCODE_TAB);
    }
    EXPECT_EQ(login->GetPasswordBox()->GetTextLength(), 5);
    EXPECT_STREQ(login->GetPasswordBox()->Text(), "abcde");
}

struct QuestionDisplay {
    int width;
    int height;
};

class QuestionPictureTest : public ScreenGLTest, public ::testing::WithParamInterface<QuestionDisplay> {
protected:
    QuestionPictureTest() : ScreenGLTest(GetParam().width, GetParam().height) {}
};

// The session's disconnect question stands on the menu's panel, centred where the character screens and
// the option pages lie, at every display mode: nothing of it is drawn beside the panel.
TEST_P(QuestionPictureTest, TheDisconnectQuestionLiesOnTheMenusPanel) {
    auto* options = module<COptionsModule>(UIModuleKind::Options);
    ASSERT_NE(options, nullptr);
    // As the device's restore after the mode change places them.
    ui->RescaleWindows();
    settle();
    click("Connect");
    settle();
    ASSERT_NO_FATAL_FAILURE(logIn());
    ASSERT_TRUE(
        frameUntil([] { return g_iStartInforamtionsStatus == 4 && g_pCaptureWnd == nullptr; }, 400, 350));
    settle();
    ASSERT_TRUE(options->GetDisconnectButton()->IsEnabled());
    click("Disconnect");
    frameFor(600);
    CMessageBox* box = options->GetMessageBox();
    ASSERT_TRUE(box->IsVisible());
    const FRect panel = screenRect(options->GetCustomize()->GetChoice()->GetRootWindow());
    const FRect shown = screenRect(box);
    EXPECT_GE(shown.left, panel.left);
    EXPECT_LE(shown.right, panel.right);
    EXPECT_GE(shown.top, panel.top);
    EXPECT_LE(shown.bottom, panel.bottom);
    EXPECT_NEAR(shown.left + shown.right, panel.left + panel.right, 2.0f);
    EXPECT_NEAR(shown.top + shown.bottom, panel.top + panel.bottom, 2.0f);
    // Beside the panel, in the box's rows, the see-through root alone; on the panel the box is drawn.
    EXPECT_EQ(
        countPixelsUnlike(FRect{panel.right, shown.top, panel.right + 60.0f, shown.bottom}, kBackground), 0);
    EXPECT_GT(countPixelsUnlike(shown, g_dwPanelColor), static_cast<int>(shown.Width() * shown.Height()) / 2);
}

INSTANTIATE_TEST_SUITE_P(DisplayModes, QuestionPictureTest,
                         ::testing::Values(QuestionDisplay{800, 600}, QuestionDisplay{1280, 1024}));

} // namespace
