// The screen state machine frame by frame on the test clock, with recording screen modules and scripted
// hooks: the log-in news, the menu with its wait box, the loading bar, Escape, the disconnection texts,
// the game entry's waits, the game's refreshes and the heading blink; the pending tab switch and quit;
// mouse look; and the in-game screens on and off.

#include "engine/InputStep.h"
#include "platform/win/VirtualKeys.h"
#include "tests/ui/UIInputFixture.h"
#include "tests/ui/UIStateModules.h"
#include "ui/Button.h"
#include "ui/SlideWindow.h"
#include "ui/UIHooks.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Steps the UI's screen state machine through DoUI one frame at a time and checks the module calls
// each frame notes, the state it ends in and the windows it leaves visible. A test writes the
// state with at() or inGame(), changes the script that the hooks answer from, then calls frame(),
// which moves the clock on before the pass runs. The log, the hooks and flags such as
// g_bLoadAllMapTextures are globals shared with the UI code, so SetUp and TearDown both set them.
// Time passes only through frame(), which lets limits be tested to the millisecond.
class UIStateTest : public UIInputTest {
protected:
    void SetUp() override {
        UIInputTest::SetUp();
        screens.install(*ui);
        script = screenprobe::ScreenScript{};
        screenprobe::g_script = &script;
        setUIHooks(screenprobe::scriptedHooks());
        g_bLoadAllMapTextures = 0;
        g_bShopOrTavernOpen = false;
        g_pCaptureWnd = nullptr;
    }
    void TearDown() override {
        // The default hooks go back in and g_script is cleared because the script is a member of
        // this fixture: a pointer kept past the test would dangle.
        setUIHooks(UIHooks{});
        g_pWorldMapHud = nullptr;
        g_pCaptureWnd = nullptr;
        g_bLoadAllMapTextures = 0;
        g_bMouseLook = 0;
        screenprobe::g_script = nullptr;
        UIInputTest::TearDown();
    }

    // One frame of the UI pass after `ms` of the clock; the frame's module calls.
    screenprobe::Log frame(uint64_t ms = 16) {
        m_clock.advance(ms);
        // Cleared after the clock moves and before the pass, so the returned copy holds this
        // frame's calls alone and not those made by the test between frames.
        screenprobe::g_stateLog.clear();
        result = ui->DoUI();
        return screenprobe::g_stateLog;
    }
    bool called(const screenprobe::Log& calls, const std::string& call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    // Writes the state without any transition work. With kSubStateEntry the next frame runs the
    // state's entry; with kSubStateRunning the entry is skipped, so whatever it would have set up
    // must already be in place.
    void at(int state, int subState) {
        ui->m_iState = state;
        ui->m_iSubState = subState;
    }
    // In the game and running, the entry's waits passed.
    void inGame() {
        // Needs g_bLoadAllMapTextures at 0, or the entry would not get past its terrain wait. The
        // first frame hides the options, the one-second wait has begun by the second, and the
        // third frame's 1000 ms completes it.
        script.connected = true;
        at(kStateGame, kSubStateEntry);
        frame();
        frame();
        frame(1000);
        ASSERT_EQ(ui->m_iSubState, kSubStateRunning);
    }

    screenprobe::ScreenModules screens;
    screenprobe::ScreenScript script;
    // What the last DoUI returned. The tests expect 1 on ordinary frames, 0 on the frame that
    // hides the options at the game's entry, and -1 once a pending quit is carried out.
    int result = 0;
};

TEST_F(UIStateTest, LoginNewsWaitsForTheDownloadAndShowsItsTextOrTheWelcome) {
    struct Case {
        int download;
        const char* text;
        const char* news;
    };
    // Null news means that nothing may be told yet. Download 0 keeps the machine waiting, 2 tells
    // the scripted text of the second row, and 1 falls back to the welcome.
    const Case cases[] = {
        {0, nullptr, nullptr},
        {2, "Server up again\n", "news Server up again\n"},
        {2, "", "news Welcome to Velkari Reruva\n"},
        {1, nullptr, "news Welcome to Velkari Reruva\n"},
    };
    for (const Case& c : cases) {
        at(kStateLogin, kSubStateEntry);
        // Cleared by hand because the case before may have left it set, and news already shown is
        // not told again.
        ui->m_bNewsShown = false;
        const screenprobe::Log entry = frame();
        EXPECT_TRUE(called(entry, "options news boxes 1 0"));
        EXPECT_FALSE(screens.computerRoot->IsVisible());
        EXPECT_FALSE(ui->m_bGameUiOn);
        EXPECT_EQ(ui->m_iSubState, kSubStateRunning);
        // Set only after the entry frame, which still ran with the values of the case before. The
        // exact match below therefore also shows that the running frame tells the news, not the
        // entry.
        script.download = c.download;
        script.updateText = c.text;
        const screenprobe::Log running = frame();
        if (c.news) {
            EXPECT_EQ(running, screenprobe::Log{c.news}) << c.download;
            EXPECT_TRUE(ui->m_bNewsShown);
            EXPECT_TRUE(frame().empty()) << "the news comes once";
        } else {
            EXPECT_TRUE(running.empty());
            EXPECT_FALSE(ui->m_bNewsShown);
        }
        EXPECT_EQ(result, 1);
    }
}

TEST_F(UIStateTest, TheMenuShowsTheWaitBoxUntilTheCharacterListArrives) {
    script.connected = true;
    // Stage 5 stands for a character list still on its way; the change to 4 further down is what
    // ends the wait.
    script.stage = 5;
    at(kStateMenu, kSubStateEntry);
    const screenprobe::Log entry = frame();
    // The whole log is compared, so the order counts and an additional call fails the test as
    // well.
    const screenprobe::Log expected = {"login hide",
                                       "customize screen 0",
                                       "options mode 1",
                                       "customize show",
                                       "options news boxes 0 1",
                                       "waitbox caption Break",
                                       "waitbox text Retrieving data from server...please wait mode 2",
                                       "choice purpose 2"};
    EXPECT_EQ(entry, expected);
    EXPECT_EQ(g_pCaptureWnd, screens.waitBox);
    EXPECT_EQ(screens.waitBox->GetParent(), screens.choiceRoot);
    // A window belongs either to a parent or to the UI manager's top-level list. The parent was
    // checked above; this loop makes sure the box is not in the second place too.
    for (int i = 0; i < ui->GetWindowCount(); ++i) {
        EXPECT_NE(ui->GetWindow(i), screens.waitBox) << "owned by the choice screen's root alone";
    }
    EXPECT_TRUE(screens.waitBox->IsVisible());
    EXPECT_TRUE(frame().empty()) << "the list has not arrived";
    script.stage = 4;
    // The entry gave the choice screen purpose 2; the arrival sets it to -1, and the same frame
    // releases the capture and hides the box.
    EXPECT_EQ(frame(), screenprobe::Log{"choice purpose -1"});
    EXPECT_EQ(g_pCaptureWnd, nullptr);
    EXPECT_FALSE(screens.waitBox->IsVisible());
}

TEST_F(UIStateTest, TheCreationNoticeFadesOutThreeSecondsAfterItAppeared) {
    script.connected = true;
    at(kStateMenu, kSubStateRunning);
    screens.customize->noticeTime = timeGetTime();
    // 2900 ms is 100 short of the limit. The next frame brings the age to exactly 3000 ms, where
    // the notice must already be gone, so the limit itself counts as elapsed.
    frame(2900);
    EXPECT_TRUE(screens.notice->IsVisible());
    frame(100);
    EXPECT_FALSE(screens.notice->IsVisible());
}

TEST_F(UIStateTest, LoadingBarFollowsTheStartUpStageClamped) {
    // The bar has 20 places and each stage below 5 fills 4 of them: stage 3 gives (5 - 3) * 4 = 8
    // bars and 12 dots. Stage 7 would give -8 and stage -1 would give 24, so these two rows show
    // the clamping to 0 and 20.
    const std::pair<int, const char*> cases[] = {
        {5, "Loading game [....................]. Please wait..."},
        {3, "Loading game [||||||||............]. Please wait..."},
        {1, "Loading game [||||||||||||||||....]. Please wait..."},
        {7, "Loading game [....................]. Please wait..."},
        {-1, "Loading game [||||||||||||||||||||]. Please wait..."},
    };
    for (const auto& [stage, text] : cases) {
        EXPECT_EQ(loadingText(stage), text) << stage;
    }
    script.connected = true;
    script.stage = 3;
    // Starting straight in the loading state skips the screens that put the wait box up, so it is
    // made the capture window by hand.
    g_pCaptureWnd = screens.waitBox;
    at(kStateLoading, kSubStateEntry);
    EXPECT_EQ(frame(), screenprobe::Log{std::string("waitbox text ") + cases[1].second + " mode 2"});
    EXPECT_EQ(g_bLoadAllMapTextures, 1) << "a new world loads its terrain in full";
    // Put back to 0 so that a second setting would show: if the loading raised the flag on each
    // frame, the check after the next frame would find 1.
    g_bLoadAllMapTextures = 0;
    script.stage = 0;
    const screenprobe::Log done = frame();
    EXPECT_EQ(g_bLoadAllMapTextures, 0) << "only on entering the loading";
    EXPECT_TRUE(called(done, "choice hide"));
    EXPECT_TRUE(called(done, "screen6 hide"));
    // The game is only selected here. Its entry is left for the next frame, and m_iSavedState
    // keeps the state that was left.
    EXPECT_EQ(ui->m_iState, kStateGame);
    EXPECT_EQ(ui->m_iSubState, kSubStateEntry);
    EXPECT_EQ(ui->m_iSavedState, kStateLoading);
}

// The entry passes three gates in order: the stage must reach 0, the terrain flag must be cleared,
// and then 1000 ms must pass. Each frame returns while a gate is closed, so the test can look at
// the state in between.
TEST_F(UIStateTest, TheGameEntryWaitsForTheStageTheTerrainAndASecondWithoutBlocking) {
    script.connected = true;
    script.stage = 2;
    g_bLoadAllMapTextures = 1;
    at(kStateGame, kSubStateEntry);
    EXPECT_TRUE(frame().empty());
    EXPECT_EQ(result, 1);
    script.stage = 0;
    const screenprobe::Log hides = frame();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(called(hides, "options hide"));
    EXPECT_TRUE(frame().empty()) << "the options are hidden once per entry";
    g_bLoadAllMapTextures = 0;
    // The second counts from this frame, the first to find the flag cleared. Had it begun one
    // frame earlier, 16 + 999 ms would already be enough and the next check would fail; as it is,
    // 999 + 1 = 1000 opens the gate.
    EXPECT_TRUE(frame().empty()) << "the second's wait starts";
    EXPECT_TRUE(frame(999).empty());
    EXPECT_EQ(ui->m_iSubState, kSubStateEntry);
    const screenprobe::Log entered = frame(1);
    for (const char* call : {"computer show", "topbar show", "chat show", "maps refreshed",
                             "equipment update", "party update"}) {
        EXPECT_TRUE(called(entered, call)) << call;
    }
    EXPECT_EQ(ui->m_iSubState, kSubStateRunning);
    EXPECT_TRUE(ui->m_bGameUiOn);
    EXPECT_TRUE(screens.mainPanelSlide->IsVisible());
}

TEST_F(UIStateTest, EscapeOnTheLoginScreenReturnsInTheSameFrame) {
    at(kStateLogin, kSubStateRunning);
    key(SDL_SCANCODE_ESCAPE, true);
    // The empty log shows that no other screen was entered and left again within the frame, which
    // the state checks below could not tell.
    EXPECT_TRUE(frame().empty());
    key(SDL_SCANCODE_ESCAPE, false);
    EXPECT_EQ(ui->m_iState, kStateLogin);
    EXPECT_EQ(ui->m_iSubState, kSubStateRunning);
}

TEST_F(UIStateTest, EscapeHeldInTheGameLeadsToTheMenuAndStaysThere) {
    inGame();
    key(SDL_SCANCODE_ESCAPE, true);
    // One frame does the whole change: the game's screens go off, the shop, tavern and trade are
    // quit, and the machine already stands in the running menu.
    const screenprobe::Log first = frame();
    EXPECT_FALSE(screens.computerRoot->IsVisible());
    for (const char* call :
         {"customize current screen 0", "options show", "choice resume 1 Resume", "choice leave 1 Leave",
          "options hide message boxes", "shop quit", "tavern quit", "trade quit"}) {
        EXPECT_TRUE(called(first, call)) << call;
    }
    EXPECT_FALSE(screens.loginRoot->IsVisible());
    EXPECT_FALSE(screens.backdrop->IsVisible());
    EXPECT_FALSE(screens.deleteButton->IsVisible());
    EXPECT_FALSE(screens.screenRoots[1]->IsVisible());
    EXPECT_TRUE(screens.choiceRoot->IsVisible()) << "the choice screen stays";
    EXPECT_FALSE(screens.escapeHidden[3]->IsVisible());
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ui->m_iState, kStateMenu);
    EXPECT_EQ(ui->m_iSubState, kSubStateRunning);
    // The key is still down during these frames. If holding it counted as a new press, the shop
    // would be quit again or the state would move on.
    for (int i = 0; i < 3; ++i) {
        const screenprobe::Log again = frame();
        EXPECT_FALSE(called(again, "shop quit"));
        EXPECT_EQ(ui->m_iState, kStateMenu);
        EXPECT_EQ(ui->m_iSubState, kSubStateRunning);
    }
    key(SDL_SCANCODE_ESCAPE, false);
}

// Escape pressed and released between two frames counts once: the next frame leads to the menu.
TEST_F(UIStateTest, EscapeTappedBetweenTwoFramesLeadsToTheMenu) {
    inGame();
    key(SDL_SCANCODE_ESCAPE, true);
    key(SDL_SCANCODE_ESCAPE, false);
    const screenprobe::Log first = frame();
    EXPECT_TRUE(called(first, "options show"));
    EXPECT_TRUE(called(first, "shop quit"));
    EXPECT_EQ(ui->m_iState, kStateMenu);
    EXPECT_EQ(ui->m_iSubState, kSubStateRunning);
    const screenprobe::Log second = frame();
    EXPECT_FALSE(called(second, "shop quit"));
    EXPECT_EQ(ui->m_iState, kStateMenu);
}

TEST_F(UIStateTest, DisconnectionsAreToldByReasonAndLeadBackToTheLoginScreen) {
    const std::pair<int, const char*> reasons[] = {
        {1, "You have been disconnected for apparent reason. Try login again."},
        {2, "You have been disconnected because server was shut down."},
        {7, "You have been disconnected due to time out."},
    };
    for (const auto& [reason, text] : reasons) {
        // Both states that need a connection are tried with each reason. inGame() sets the script
        // to connected again, so the loss has to be scripted after it.
        for (const int from : {kStateMenu, kStateGame}) {
            if (from == kStateGame) {
                inGame();
            } else {
                at(kStateMenu, kSubStateRunning);
            }
            script.connected = false;
            script.reason = reason;
            const screenprobe::Log lost = frame();
            EXPECT_TRUE(called(lost, std::string("options message ") + text)) << reason;
            EXPECT_EQ(ui->m_iState, kStateDisconnected);
            // The loss takes two frames: the one before gave the message and chose the
            // disconnected state, and this one restores the log-in screen and ends in its running
            // sub-state, with no entry frame between.
            const screenprobe::Log back = frame();
            for (const char* call : {"options news boxes 0 0", "options mode 0", "options show",
                                     "customize hide", "choice resume 0 Play", "choice leave 0 New",
                                     "options tab 0", "options first tab buttons 1"}) {
                EXPECT_TRUE(called(back, call)) << call;
            }
            EXPECT_EQ(ui->m_iState, kStateLogin);
            EXPECT_EQ(ui->m_iSubState, kSubStateRunning);
            EXPECT_EQ(result, 1);
            EXPECT_FALSE(screens.choiceRoot->IsVisible());
            EXPECT_FALSE(screens.loginButton->IsEnabled());
            EXPECT_EQ(screens.loginButton->GetTextureState(), 1);
            EXPECT_FALSE(screens.disconnectButton->IsEnabled());
            EXPECT_EQ(screens.disconnectButton->GetTextureState(), 2);
            // The way back hid the choice screen. It is shown again so that the next round's check
            // for a hidden one proves something.
            screens.choiceRoot->Show(true, false, CinWnd::kNow);
        }
    }
}

TEST_F(UIStateTest, WithoutAGameClientTheMenuIsLeftAtOnce) {
    // Default hooks replace the scripted ones. With no client to answer, the machine treats the
    // connection as lost and gives the time-out text.
    setUIHooks(UIHooks{});
    at(kStateMenu, kSubStateRunning);
    const screenprobe::Log lost = frame();
    EXPECT_TRUE(called(lost, "options message You have been disconnected due to time out."));
    EXPECT_EQ(screens.tabButtons[0]->GetTextureState(), 1);
    EXPECT_EQ(screens.tabButtons[1]->GetTextureState(), 0);
    EXPECT_EQ(screens.firstTabThird->GetTextureState(), 2);
    EXPECT_EQ(ui->m_iState, kStateDisconnected);
}

TEST_F(UIStateTest, TheGameRefreshesItsScreensEveryThreeSeconds) {
    inGame();
    CListView* list = screens.skills->lists[0];
    auto* icon = new CItemIcon("icon", 0, 0, 32, 32, list, screens.skills);
    // The icon's index equals the remembered one set below, so the refresh has an item to find and
    // both calls carry 12.
    icon->SetItemIndex(12);
    icon->SetDevice(device);
    ASSERT_TRUE(list->AddIcon(icon));
    screens.skills->remembered = 12;
    // Moves the panel out of its first position; the assertion after 300 ms confirms that before
    // the page updates are looked for.
    screens.mainPanelSlide->Transit();
    frame(300);
    ASSERT_FALSE(screens.mainPanelSlide->IsInFirstPosition());
    screenprobe::Log calls = frame(3000);
    EXPECT_TRUE(called(calls, "dings update"));
    EXPECT_TRUE(called(calls, "skills remember 12"));
    EXPECT_TRUE(called(calls, "dings refresh 12"));
    EXPECT_TRUE(called(calls, "mainpanel update page"));
    EXPECT_TRUE(called(calls, "computer update"));
    // Only 2000 ms since the last refresh, so the three-second calls are absent; the 1000 ms that
    // follow complete the period. The computer's update comes on this frame too, so its own period
    // is shorter.
    calls = frame(2000);
    EXPECT_FALSE(called(calls, "dings update"));
    EXPECT_FALSE(called(calls, "mainpanel update page"));
    EXPECT_TRUE(called(calls, "computer update"));
    calls = frame(1000);
    EXPECT_TRUE(called(calls, "dings update"));
    EXPECT_TRUE(called(calls, "mainpanel update page"));
}

// The bar's Update empties the step list and the bar fills it again: the step marked before is marked
// again, read before the Update emptied the list.
TEST_F(UIStateTest, TheRefreshMarksTheStepMarkedBeforeTheBarEmptiedTheList) {
    inGame();
    CListView* steps = screens.skills->lists[1];
    // Makes a new, unmarked icon with the same index on each call, which is why the final check
    // compares the index and not the pointer.
    const auto addStep = [&] {
        auto* icon = new CItemIcon("icon", 0, 0, 32, 32, steps, screens.skills);
        icon->SetItemIndex(33);
        icon->SetDevice(device);
        EXPECT_TRUE(steps->AddIcon(icon));
    };
    addStep();
    steps->SelectByIndex(33);
    ASSERT_NE(steps->GetMarkedIcon(), nullptr);
    // Plays the bar's part during the refresh: the marked icon leaves the list and an unmarked one
    // takes its place. The mark can return only if index 33 was read before this ran.
    screens.dings->onUpdate = [&] {
        steps->Clear();
        addStep();
    };
    frame(3000);
    ASSERT_NE(steps->GetMarkedIcon(), nullptr);
    EXPECT_EQ(steps->GetMarkedIcon()->GetItemIndex(), 33);
}

TEST_F(UIStateTest, TheHeadingIndicatorBlinksEveryNTimesAHundredMilliseconds) {
    inGame();
    CinWnd* button = screens.headingButton;
    // A point 7 degrees off the heading (0: down -z) blinks every 400 ms.
    script.destination = true;
    const float angle = D3DXToRadian(7.0f);
    // At distance 20 and 7 degrees this is about (2.44, 0, -19.85), seen from the origin with
    // heading 0. The interval comes out as 4, that is 400 ms.
    script.point = D3DXVECTOR3{20.0f * std::sin(angle), 0.0f, -20.0f * std::cos(angle)};
    const int n = headingBlinkInterval(script.point, D3DXVECTOR3{0, 0, 0}, 0.0f);
    ASSERT_EQ(n, 4);
    // Far longer than the interval, so a blink falls due here and the next one is counted from
    // this frame: 399 ms change nothing, 1 ms more does.
    frame(5000);
    const int first = button->GetTextureState();
    frame(static_cast<uint64_t>(n) * 100 - 1);
    EXPECT_EQ(button->GetTextureState(), first);
    frame(1);
    EXPECT_NE(button->GetTextureState(), first);
    script.destination = false;
    // Set to 1 by hand so that the return to 0 without a destination shows, whichever picture the
    // blinking had left.
    button->SetTextureState(1);
    frame();
    EXPECT_EQ(button->GetTextureState(), 0);
}

TEST_F(UIStateTest, APendingTabSwitchWaitsForTheMenuPanelsSlideOutAndBack) {
    at(kStateLogin, kSubStateRunning);
    // Counted from 0: tab 2 is the third one, matching the "options third tab" call and
    // tabButtons[2].
    screens.options->rememberedTab = 2;
    ui->m_bTabSwitchPending = true;
    CSlideWindow* panel = screens.menuPanel;
    frame();
    EXPECT_TRUE(panel->IsMoving());
    EXPECT_FALSE(screens.tabButtons[0]->IsEnabled()) << "the tabs wait while the panel moves";
    EXPECT_FALSE(called(frame(100), "options third tab"));
    // The slide out ends within this frame, yet the switch waits for the next one, which finds the
    // panel at rest. That frame changes the tab and clears the pending flag, and the panel then
    // slides back.
    EXPECT_FALSE(called(frame(300), "options third tab"));
    EXPECT_FALSE(panel->IsInFirstPosition());
    const screenprobe::Log back = frame();
    EXPECT_TRUE(called(back, "options third tab"));
    EXPECT_FALSE(ui->m_bTabSwitchPending);
    frame(300);
    frame();
    EXPECT_TRUE(panel->IsInFirstPosition());
    EXPECT_TRUE(screens.tabButtons[2]->IsEnabled());
}

TEST_F(UIStateTest, APendingQuitWaitsForTheMenuPanelAndEndsTheProgram) {
    at(kStateMenu, kSubStateRunning);
    // Without a connection the running menu would turn to the disconnected state instead of
    // staying put while the quit waits.
    script.connected = true;
    screens.menuPanel->Transit();
    ui->m_bQuitPending = true;
    frame(100);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(screens.optionsRoot->IsVisible());
    // Ends the slide that was only part way at 100 ms. The quit is read after one more frame, when
    // the panel stands still.
    frame(300);
    frame();
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(screens.optionsRoot->IsVisible());
    EXPECT_FALSE(ui->m_bQuitPending);
}

TEST_F(UIStateTest, CtrlOrAltTurnsOnMouseLookAndKeepsTheCursorPosition) {
    at(kStateLogin, kSubStateRunning);
    moveTo(123, 45);
    frame();
    EXPECT_EQ(g_bMouseLook, 0);
    for (const SDL_Scancode held : {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RALT}) {
        key(held, true);
        frame();
        EXPECT_EQ(g_bMouseLook, 1);
        EXPECT_FLOAT_EQ(g_fCursorRestoreX, 123.0f);
        EXPECT_FLOAT_EQ(g_fCursorRestoreY, 45.0f);
        // A marker: if the position were saved again while the key is held, the next frame would
        // write 123 over it.
        g_fCursorRestoreX = 0.0f;
        frame();
        EXPECT_FLOAT_EQ(g_fCursorRestoreX, 0.0f) << "only on the frame it starts";
        key(held, false);
        frame();
        EXPECT_EQ(g_bMouseLook, 0);
    }
}

TEST_F(UIStateTest, TheGameScreensGoOffAndOnAgain) {
    inGame();
    // Marks the inventory as open before the screens go off, so its slide is expected back when
    // they come on again.
    screens.inventory->SetVisibleFlag(true);
    ui->EnableGameUi(false);
    EXPECT_FALSE(ui->m_bGameUiOn);
    EXPECT_FALSE(screens.computerRoot->IsVisible());
    EXPECT_FALSE(screens.computer->IsVisible());
    EXPECT_FALSE(screens.inventorySlide->IsVisible());
    EXPECT_FALSE(screens.shopRoot->IsVisible());
    EXPECT_FALSE(screens.chatRoot->IsVisible());
    EXPECT_TRUE(called(screenprobe::g_stateLog, "computer hide views"));
    EXPECT_TRUE(called(screenprobe::g_stateLog, "mainpanel hide pages"));
    // EnableGameUi runs outside frame(), so nothing else clears the log. The game's entry already
    // noted "computer show" and "maps refreshed", and those old lines would satisfy the checks
    // below.
    screenprobe::g_stateLog.clear();
    ui->EnableGameUi(true);
    EXPECT_TRUE(ui->m_bGameUiOn);
    EXPECT_TRUE(screens.inventorySlide->IsVisible());
    EXPECT_TRUE(screens.chatRoot->IsVisible());
    EXPECT_TRUE(called(screenprobe::g_stateLog, "computer show"));
    EXPECT_TRUE(called(screenprobe::g_stateLog, "mainpanel page 0"));
    EXPECT_TRUE(called(screenprobe::g_stateLog, "maps refreshed"));
}

} // namespace
