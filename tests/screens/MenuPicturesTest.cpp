// The main menu drawn for real (OpenGL, read back): the news in its box on the news area, the
// see-through root, the pressed tab's state, the password field's stars.

#include "tests/screens/ScreenFixture.h"

#include "screens/LoginModule.h"
#include "screens/OptionsModule.h"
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

} // namespace
