// The main menu: its news and game news, the modes the state machine switches, the tabs and the panel
// they slide out (driven by clicks, with the state machine stepping), the quit and help buttons, the
// help box's paging and scrolling, and the disconnect question.

#include "tests/screens/ScreenFixture.h"

#include "net/GameClient.h"
#include "platform/sys/SysLocalTime.h"
#include "screens/LoginModule.h"
#include "screens/MessageBox.h"
#include "screens/OptionsModule.h"
#include "screens/VideoOptionsModule.h"
#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/ScrollBar.h"
#include "ui/SlideWindow.h"

#include <SDL2/SDL_mouse.h>
#include <string>
#include <vector>

namespace {

class OptionsModuleTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        options = module<COptionsModule>(UIModuleKind::Options);
        ASSERT_NE(options, nullptr);
        login = module<CLoginModule>(UIModuleKind::Login);
        ASSERT_NE(login, nullptr);
        panel = options->GetMenuPanel();
        ASSERT_NE(panel, nullptr);
        // The panel starts closing itself, undrawn.
        EXPECT_TRUE(panel->IsMoving());
        EXPECT_EQ(findWindow("LogIn"), nullptr);
        settle();
        EXPECT_FALSE(panelOpen());
    }
    bool panelOpen() const { return panel->IsInFirstPosition() && panel->IsVisible() && panel->IsShown(); }
    static std::string textOf(const CEditBox* box) { return box->Text(); }

    COptionsModule* options = nullptr;
    CLoginModule* login = nullptr;
    CSlideWindow* panel = nullptr;
};

TEST_F(OptionsModuleTest, TheNewestOfTheNewsIsShown) {
    // The log-in screen has shown its news: the welcome, without an update text.
    EXPECT_EQ(textOf(options->GetNewsBox()), "Welcome to Velkari Reruva\n");
    const int before = options->GetNewsCount();
    options->AddNews("first");
    options->AddNews("second");
    options->AddNews("third\nwith a second line");
    options->AddNews(nullptr);
    EXPECT_EQ(options->GetNewsCount(), before + 3);
    EXPECT_EQ(textOf(options->GetNewsBox()), "third\nwith a second line");
    // A server that keeps sending news does not grow the list without end.
    for (int i = 0; i < 2 * COptionsModule::kMostNews; ++i) {
        options->AddNews(("news " + std::to_string(i)).c_str());
    }
    EXPECT_EQ(options->GetNewsCount(), COptionsModule::kMostNews);
    EXPECT_EQ(textOf(options->GetNewsBox()), "news " + std::to_string(2 * COptionsModule::kMostNews - 1));
}

TEST_F(OptionsModuleTest, AMessageIsStampedWithTheTimeOfDayAndReplacesTheLast) {
    SYSTEMTIME noon{};
    noon.wHour = 12;
    noon.wMinute = 3;
    noon.wSecond = 9;
    const FixedLocalTime fixed(noon);
    options->ShowMessage("Connecting...\nsecond line");
    EXPECT_EQ(textOf(options->GetGameNewsBox()), "12:03:09\nConnecting...\nsecond line");
    options->ShowMessage("100% done %s %n");
    EXPECT_EQ(textOf(options->GetGameNewsBox()), "12:03:09\n100% done %s %n");
    options->ShowMessage(nullptr);
    EXPECT_EQ(textOf(options->GetGameNewsBox()), "12:03:09\n100% done %s %n");
    // An over-long text is cut, by the box at the latest.
    const std::string longText(20000, 'w');
    options->ShowMessage(longText.c_str());
    EXPECT_EQ(textOf(options->GetGameNewsBox()), "12:03:09\n" + std::string(CEditBox::kMaxLength - 9, 'w'));
}

TEST_F(OptionsModuleTest, EachModeShowsItsWindows) {
    struct Case {
        int mode;
        bool loginWindow;
        bool news;
        bool gameNews;
        bool help;
    };
    const Case cases[] = {
        {COptionsModule::kModeLogin, true, false, true, false},
        // Creation shows the creation container, whose buttons take the news boxes away.
        {COptionsModule::kModeCreation, false, false, false, false},
        {COptionsModule::kModeVideo, false, false, false, false},
        {COptionsModule::kModeAudio, false, false, false, false},
        {COptionsModule::kModeControl, false, false, false, false},
        {COptionsModule::kModeHelp, false, true, false, true},
        {COptionsModule::kModeNone, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        // The news box up, the message box asking, as before each switch.
        options->SetMode(COptionsModule::kModeNone);
        options->GetNewsBox()->Show(true, false, CinWnd::kNow);
        options->GetGameNewsBox()->Show(false, false, CinWnd::kNow);
        options->GetMessageBox()->Show(true, false, CinWnd::kNow);
        g_pCaptureWnd = options->GetMessageBox();
        options->SetMode(c.mode);
        frameFor(600);
        EXPECT_EQ(options->GetMode(), c.mode);
        EXPECT_EQ(login->GetRootWindow()->IsVisible(), c.loginWindow);
        EXPECT_EQ(options->GetNewsBox()->IsVisible(), c.news);
        EXPECT_EQ(options->GetGameNewsBox()->IsVisible(), c.gameNews);
        EXPECT_EQ(options->GetHelpBox()->IsVisible(), c.help);
        EXPECT_FALSE(options->GetMessageBox()->IsVisible());
        EXPECT_EQ(g_pCaptureWnd, nullptr);
    }
    // Creation marks the log-in button and the current tab.
    options->SetCurrentTab(1);
    options->SetMode(COptionsModule::kModeCreation);
    EXPECT_EQ(options->GetLoginButton()->GetTextureState(), 2);
    EXPECT_EQ(options->GetTabButton(1)->GetTextureState(), 1);
    EXPECT_EQ(options->GetOpenTab(), options->GetTabButton(1));
}

// Creation leaves the option pages as they are; every other mode shows at most its own page.
TEST_F(OptionsModuleTest, CreationLeavesTheOptionPagesAsTheyAre) {
    const struct {
        int mode;
        bool videoShown;
    } cases[] = {{COptionsModule::kModeCreation, true},
                 {COptionsModule::kModeAudio, false},
                 {COptionsModule::kModeNone, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        options->SetMode(COptionsModule::kModeVideo);
        ASSERT_TRUE(options->GetVideoModule()->IsVisible());
        options->SetMode(c.mode);
        EXPECT_EQ(options->GetVideoModule()->IsVisible(), c.videoShown);
        EXPECT_EQ(options->GetVideoModule()->GetRootWindow()->IsVisible(), c.videoShown);
    }
}

TEST_F(OptionsModuleTest, ATabOpensThePanelAndClosesItAgain) {
    EXPECT_FALSE(findWindow("LogIn"));
    click("Connect");
    EXPECT_EQ(options->GetTabButton(0)->GetTextureState(), 1);
    settle();
    EXPECT_TRUE(panelOpen());
    EXPECT_EQ(options->GetOpenTab(), options->GetTabButton(0));
    ASSERT_NE(findWindow("LogIn"), nullptr);
    EXPECT_TRUE(options->GetLoginButton()->IsEnabled());
    EXPECT_EQ(options->GetLoginButton()->GetTextureState(), 0);
    // Not connected: Disconnect is drawn as the disabled button it is.
    EXPECT_FALSE(options->GetDisconnectButton()->IsEnabled());
    EXPECT_EQ(options->GetDisconnectButton()->GetTextureState(), 2);
    EXPECT_EQ(findWindow("Video"), nullptr);
    // The same tab again: the panel slides back, the news comes back.
    click("Connect");
    settle();
    EXPECT_FALSE(panelOpen());
    EXPECT_EQ(options->GetOpenTab(), nullptr);
    EXPECT_EQ(options->GetTabButton(0)->GetTextureState(), 0);
    EXPECT_FALSE(options->GetLoginButton()->IsEnabled());
    EXPECT_TRUE(options->GetNewsBox()->IsVisible());
}

TEST_F(OptionsModuleTest, AnotherTabSwitchesThroughTheStateMachineAndEndsOnIt) {
    click("Connect");
    settle();
    click("Options");
    EXPECT_TRUE(ui->m_bTabSwitchPending);
    EXPECT_EQ(options->GetTabButton(1)->GetTextureState(), 1);
    EXPECT_EQ(options->GetTabButton(0)->GetTextureState(), 0);
    // The panel closes, opens again and the second tab is selected.
    ASSERT_TRUE(frameUntil([&] { return panel->IsMoving(); }, 10));
    settle();
    EXPECT_FALSE(ui->m_bTabSwitchPending);
    EXPECT_TRUE(panelOpen());
    EXPECT_EQ(options->GetOpenTab(), options->GetTabButton(1));
    ASSERT_NE(findWindow("Video"), nullptr);
    EXPECT_NE(findWindow("Controls"), nullptr);
    EXPECT_EQ(findWindow("LogIn"), nullptr);
    EXPECT_TRUE(options->GetPageButton(0)->IsEnabled());
    EXPECT_FALSE(options->GetLoginButton()->IsEnabled());
}

TEST_F(OptionsModuleTest, PressesWhileThePanelSlidesAreIgnored) {
    click("Connect");
    frame();
    ASSERT_TRUE(panel->IsMoving());
    // The state machine disables the tabs meanwhile; the module itself ignores a press too.
    EXPECT_FALSE(options->GetTabButton(1)->IsEnabled());
    options->OnPress(options->GetTabButton(1));
    click(options->GetTabButton(2));
    EXPECT_FALSE(ui->m_bTabSwitchPending);
    EXPECT_EQ(options->GetOpenTab(), options->GetTabButton(0));
    EXPECT_EQ(options->GetTabButton(1)->GetTextureState(), 0);
    EXPECT_EQ(options->GetTabButton(2)->GetTextureState(), 0);
}

TEST_F(OptionsModuleTest, TheLogInButtonBringsUpTheLogInWindow) {
    click("Connect");
    settle();
    click("LogIn");
    frameFor(600);
    EXPECT_EQ(options->GetMode(), COptionsModule::kModeLogin);
    EXPECT_TRUE(login->GetRootWindow()->IsVisible());
    EXPECT_EQ(ui->GetFocusWindow(), login->GetLoginBox());
    EXPECT_EQ(options->GetLoginButton()->GetTextureState(), 1);
    EXPECT_FALSE(options->GetLoginButton()->IsEnabled());
    EXPECT_FALSE(options->GetNewsBox()->IsVisible());
    EXPECT_TRUE(options->GetGameNewsBox()->IsVisible());
}

TEST_F(OptionsModuleTest, HelpShowsTheHelpTextAndQuitEndsTheProgram) {
    click("System");
    settle();
    click("Help");
    frameFor(600);
    EXPECT_TRUE(options->GetHelpBox()->IsVisible());
    EXPECT_FALSE(options->GetNewsBox()->IsVisible());
    EXPECT_EQ(std::string(options->GetHelpBox()->Text()).rfind("Velkari Reruva help", 0), 0u);
    EXPECT_FALSE(options->GetThirdTabButton(2)->IsEnabled());
    click("Quit");
    EXPECT_TRUE(ui->m_bQuitPending);
    ASSERT_TRUE(frameUntil([&] { return uiResult() == -1; }, 100));
    EXPECT_FALSE(options->GetRootWindow()->IsVisible());
}

// The help text is turned a page by a press on its scroll bar's track, below the thumb and above it,
// and begins with a whole line however far its thumb is dragged; at the track's end its last line shows
// whole.
TEST_F(OptionsModuleTest, TheHelpBoxTurnsPagesOnItsTrackAndScrollsByWholeLines) {
    click("System");
    settle();
    click("Help");
    frameFor(600);
    CEditBox* help = options->GetHelpBox();
    CScrollBar* bar = help->GetScrollBar();
    ASSERT_TRUE(bar->IsNeeded());
    const int line = help->GetFontObject()->getLineHeight();
    ASSERT_GT(line, 0);
    FRect box;
    help->GetRect(box);
    const int page = static_cast<int>(box.Height()) / line;
    const auto shownFrom = [&] {
        frame();
        const float lifted = box.top - help->GetTextOrigin().y;
        EXPECT_EQ(lifted, static_cast<float>(help->GetFirstShownLine() * line));
        return help->GetFirstShownLine();
    };
    const auto trackClick = [&](bool below) {
        FRect track;
        bar->GetScreenRect(track);
        FRect thumb;
        bar->GetThumb()->GetScreenRect(thumb);
        const float y = below ? (thumb.bottom + track.bottom) * 0.5f : (track.top + thumb.top) * 0.5f;
        click(static_cast<int>((track.left + track.right) * 0.5f), static_cast<int>(y));
    };
    EXPECT_EQ(shownFrom(), 0);
    trackClick(true);
    EXPECT_EQ(shownFrom(), page);
    trackClick(true);
    EXPECT_EQ(shownFrom(), 2 * page);
    trackClick(false);
    EXPECT_EQ(shownFrom(), page);
    // The thumb dragged a few pixels at a time: always a whole line at the top.
    for (int step : {3, 5, 7, 11}) {
        SCOPED_TRACE(step);
        FRect thumb;
        bar->GetThumb()->GetScreenRect(thumb);
        const int x = static_cast<int>((thumb.left + thumb.right) * 0.5f);
        const int y = static_cast<int>((thumb.top + thumb.bottom) * 0.5f);
        moveTo(x, y);
        press(SDL_BUTTON_LEFT, true);
        moveTo(x, y + step);
        press(SDL_BUTTON_LEFT, false);
        shownFrom();
    }
    // Down to the end: the last line whole at the bottom.
    for (int turn = 0; turn < help->GetLineCount() && !bar->IsAtEnd(); ++turn) {
        trackClick(true);
    }
    shownFrom();
    const float lastBottom = help->GetTextOrigin().y + static_cast<float>(help->GetLineCount() * line);
    EXPECT_LE(lastBottom, box.bottom);
    EXPECT_GT(lastBottom, box.bottom - static_cast<float>(line));
}

// A tab pressed in one frame of the menu's first slide (the panel closing itself after the start), or
// while the device is lost (under X the start-up's first frames lose it once): the press opens the tab or
// changes nothing, and the next press at the same place once the panel rests opens the tab.
struct EarlyPress {
    int tab;
    int frames;      // frames after the first before the press
    bool deviceLost; // the pointer's move to the tab and the press come while the device is lost
};

class EarlyTabPressTest : public ScreenTest, public ::testing::WithParamInterface<EarlyPress> {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        options = module<COptionsModule>(UIModuleKind::Options);
        ASSERT_NE(options, nullptr);
        panel = options->GetMenuPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->IsMoving());
        // The pointer away from the tabs.
        moveTo(700, 500);
    }
    bool opened(int tab) const {
        return options->GetOpenTab() == options->GetTabButton(tab) &&
               options->GetTabButton(tab)->GetTextureState() == 1 && panel->IsShown();
    }
    // What a press may change: the tabs' states, the open tab, the switch left to the state machine, the
    // panel shown, and which of the tabs' buttons take presses.
    std::vector<int> menuState() const {
        std::vector<int> state;
        for (int i = 0; i < 3; ++i) {
            state.push_back(options->GetTabButton(i)->GetTextureState());
            state.push_back(options->GetPageButton(i)->IsEnabled() ? 1 : 0);
            state.push_back(options->GetThirdTabButton(i)->IsEnabled() ? 1 : 0);
            state.push_back(options->GetOpenTab() == options->GetTabButton(i) ? 1 : 0);
        }
        for (CButton* button : {options->GetLoginButton(), options->GetDisconnectButton()}) {
            state.push_back(button->IsEnabled() ? 1 : 0);
        }
        state.push_back(ui->m_bTabSwitchPending ? 1 : 0);
        state.push_back(panel->IsShown() ? 1 : 0);
        return state;
    }

    COptionsModule* options = nullptr;
    CSlideWindow* panel = nullptr;
};

TEST_P(EarlyTabPressTest, APressOpensTheTabOrChangesNothingAndTheNextOneOpensIt) {
    const EarlyPress press = GetParam();
    const char* const firstButtons[] = {"LogIn", "Video", "Quit"};
    CButton* tab = options->GetTabButton(press.tab);
    for (int i = 0; i < press.frames; ++i) {
        frame();
    }
    const std::vector<int> before = menuState();
    g_iDeviceResetState = press.deviceLost ? 1 : 0;
    click(tab);
    g_iDeviceResetState = 0;
    frame();
    if (!opened(press.tab)) {
        EXPECT_EQ(menuState(), before);
        settle();
        click(tab);
    }
    settle();
    EXPECT_TRUE(opened(press.tab));
    EXPECT_TRUE(panel->IsInFirstPosition());
    EXPECT_NE(findWindow(firstButtons[press.tab]), nullptr);
}

std::string earlyPressName(const ::testing::TestParamInfo<EarlyPress>& info) {
    const char* const names[] = {"Connect", "Options", "System"};
    return std::string(names[info.param.tab]) + "AfterFrame" + std::to_string(info.param.frames) +
           (info.param.deviceLost ? "DeviceLost" : "");
}

INSTANTIATE_TEST_SUITE_P(ThreeTabs, EarlyTabPressTest,
                         ::testing::Values(EarlyPress{0, 0, false}, EarlyPress{1, 0, false},
                                           EarlyPress{2, 0, false}, EarlyPress{0, 1, false},
                                           EarlyPress{1, 4, false}, EarlyPress{2, 8, false},
                                           EarlyPress{0, 12, false}, EarlyPress{1, 12, false},
                                           EarlyPress{2, 20, false}, EarlyPress{0, 0, true},
                                           EarlyPress{1, 4, true}, EarlyPress{2, 12, true}),
                         earlyPressName);

class ConnectedOptionsTest : public OptionsModuleTest {
protected:
    void SetUp() override {
        OptionsModuleTest::SetUp();
        // Logged in with the first tab open, as after the log-in window; closed and opened again in the
        // connected menu, the tab offers the disconnect.
        click("Connect");
        settle();
        ASSERT_NO_FATAL_FAILURE(logIn());
        frame();
        ASSERT_EQ(ui->m_iState, kStateMenu);
        ASSERT_EQ(options->GetOpenTab(), options->GetTabButton(0));
        // The character choice's wait box holds the mouse until the character list is there.
        ASSERT_NE(g_pCaptureWnd, nullptr);
        ASSERT_TRUE(frameUntil([] { return g_pCaptureWnd == nullptr; }, 400, 350));
        click("Connect");
        settle();
        ASSERT_FALSE(panelOpen());
        click("Connect");
        settle();
        ASSERT_TRUE(panelOpen());
        ASSERT_FALSE(options->GetLoginButton()->IsEnabled());
        ASSERT_TRUE(options->GetDisconnectButton()->IsEnabled());
        click("Disconnect");
        frameFor(600);
        box = options->GetMessageBox();
        ASSERT_TRUE(box->IsVisible());
        ASSERT_EQ(g_pCaptureWnd, box);
        ASSERT_EQ(options->GetMessagePurpose(), COptionsModule::kPurposeDisconnect);
        ASSERT_EQ(std::string(box->GetTextBox()->Text()), "Are you sure you want to disconnect from server?");
    }
    CMessageBox* box = nullptr;
};

TEST_F(ConnectedOptionsTest, YesDisconnectsAndReturnsToTheLogInScreen) {
    click(box->GetFirstButton());
    EXPECT_EQ(ui->m_iState, kStateLogin);
    EXPECT_EQ(g_pPlayerLogic->Client(), nullptr);
    EXPECT_EQ(g_pCaptureWnd, nullptr);
    EXPECT_EQ(options->GetMessagePurpose(), COptionsModule::kNoPurpose);
    const std::string gameNews = options->GetGameNewsBox()->Text();
    EXPECT_EQ(gameNews.substr(8), "\nYou broke connection to server.");
    EXPECT_TRUE(server().waitUntil([&] { return server().logouts() == 1; }));
    frameFor(600);
    EXPECT_FALSE(box->IsVisible());
    // The message stays in sight: the game-news box that holds it, not the news over it.
    EXPECT_TRUE(options->GetGameNewsBox()->IsVisible());
    EXPECT_FALSE(options->GetGameNewsBox()->IsFading());
    EXPECT_FALSE(options->GetNewsBox()->IsVisible());
    EXPECT_FALSE(options->GetLoginButton()->IsEnabled());
    EXPECT_FALSE(options->GetDisconnectButton()->IsEnabled());
    // A tab brings the news back.
    click("Connect");
    settle();
    EXPECT_TRUE(options->GetNewsBox()->IsVisible());
}

TEST_F(ConnectedOptionsTest, NoOnlyReleasesTheCapture) {
    click(box->GetSecondButton());
    EXPECT_EQ(g_pCaptureWnd, nullptr);
    EXPECT_EQ(options->GetMessagePurpose(), COptionsModule::kNoPurpose);
    EXPECT_EQ(ui->m_iState, kStateMenu);
    ASSERT_NE(g_pPlayerLogic->Client(), nullptr);
    EXPECT_TRUE(g_pPlayerLogic->Client()->IsConnected());
    EXPECT_EQ(server().logouts(), 0);
    // While the question is up nothing else of the menu answers; after No it does again.
    frameFor(600);
    EXPECT_FALSE(box->IsVisible());
}

TEST_F(ConnectedOptionsTest, WhileTheQuestionIsUpClicksGoToTheBoxAlone) {
    click("Connect");
    click(options->GetLoginButton());
    EXPECT_TRUE(box->IsVisible());
    EXPECT_EQ(options->GetMode(), COptionsModule::kModeCreation);
    EXPECT_EQ(ui->m_iState, kStateMenu);
}

// Back, Cancel and Finish mark the current tab chosen again and make it the open one; Next leaves the
// tabs as they are.
TEST_F(ConnectedOptionsTest, BackCancelAndFinishChooseTheCurrentTabAgainAndNextDoesNot) {
    click(box->GetSecondButton());
    const struct {
        CButton* button;
        int tab;
        bool chosen;
    } cases[] = {{options->GetNextButton(), 1, false},
                 {options->GetBackButton(), 1, true},
                 {options->GetCancelButton(), 2, true},
                 {options->GetNextButton(), 0, false},
                 {options->GetFinishButton(), 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button->GetName()) + " on tab " + std::to_string(c.tab));
        CButton* openBefore = options->GetOpenTab();
        ASSERT_NE(openBefore, options->GetTabButton(c.tab));
        options->SetCurrentTab(c.tab);
        options->GetTabButton(c.tab)->SetTextureState(0);
        options->OnPress(c.button);
        EXPECT_EQ(options->GetTabButton(c.tab)->GetTextureState(), c.chosen ? 1 : 0);
        EXPECT_EQ(options->GetOpenTab(), c.chosen ? options->GetTabButton(c.tab) : openBefore);
    }
}

} // namespace
