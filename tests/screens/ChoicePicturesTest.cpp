// The character screens drawn on OpenGL and read back: the names of the character list in their boxes,
// a refusal's text in the question box, the wait box holding its texts and closed on the news area in
// every display mode, the race text on the race screen.

#include "tests/screens/ChoiceFixture.h"

#include "engine/D3DFont2.h"
#include "engine/InputStep.h"
#include "screens/AudioOptionsModule.h"
#include "screens/CustomizeSkillsModule.h"
#include "screens/GameControlOptionsModule.h"
#include "screens/MessageBox.h"
#include "screens/VideoOptionsModule.h"
#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/ItemGrid.h"
#include "ui/ItemIcon.h"
#include "ui/ListView.h"
#include "ui/PanelColors.h"
#include "ui/SlideWindow.h"
#include "ui/TextButton.h"
#include "ui/UI.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

class ChoicePicturesTest : public ChoiceGLTest {
public:
    // Pixels of a box that are not the screen's panel colour: its text.
    int inkIn(const CinWnd* box) { return countPixelsUnlike(screenRect(box), g_dwPanelColor, 24); }
    // The numbers of the creation screens whose roots are visible, and the option pages' and the log-in
    // window's roots that are.
    std::vector<int> shownScreens() const {
        std::vector<int> shown;
        for (int screen = CCustomizeModule::kViewScreen; screen <= CCustomizeModule::kStartTextScreen;
             ++screen) {
            const CUIModule* module = customize->GetScreenModule(screen);
            if (module && module->GetRootWindow() && module->GetRootWindow()->IsVisible()) {
                shown.push_back(screen);
            }
        }
        return shown;
    }
    int shownPages() const {
        int shown = 0;
        for (const CUIModule* page : std::initializer_list<const CUIModule*>{
                 options->GetVideoModule(), options->GetAudioModule(), options->GetControlModule(),
                 options->GetLoginModule()}) {
            shown += page->GetRootWindow()->IsVisible() ? 1 : 0;
        }
        return shown;
    }
};

// Escape in the game brings the menu with the character choice alone over it; Disconnect and Yes lead
// to the log-in screen with no character screen. The character view, which no control selects, never
// shows.
TEST_F(ChoicePicturesTest, EscapeShowsTheChoiceAloneAndDisconnectTheLogInScreen) {
    ASSERT_NO_FATAL_FAILURE(escapeFromTheWorld());
    EXPECT_EQ(shownScreens(), std::vector<int>{CCustomizeModule::kChoiceScreen});
    EXPECT_EQ(shownPages(), 0);
    EXPECT_EQ(findWindow("PlayerStat"), nullptr);
    EXPECT_NE(findWindow("ChooseCreatureAction"), nullptr);
    // The menu opens on the first tab, which offers the disconnect.
    click("Disconnect");
    frameFor(600);
    CMessageBox* question = options->GetMessageBox();
    ASSERT_TRUE(question->IsVisible());
    click(question->GetFirstButton());
    frameFor(600);
    EXPECT_EQ(ui->m_iState, kStateLogin);
    EXPECT_EQ(shownScreens(), std::vector<int>{});
    EXPECT_EQ(shownPages(), 0);
    EXPECT_EQ(findWindow("PlayerStat"), nullptr);
    EXPECT_EQ(findWindow("ChooseCreatureAction"), nullptr);
    // The message that the connection is broken is drawn where the news box stood over it.
    EXPECT_TRUE(options->GetGameNewsBox()->IsVisible());
    EXPECT_FALSE(options->GetNewsBox()->IsVisible());
    EXPECT_GT(inkIn(options->GetGameNewsBox()), 20);
}

// An option page, or the help, visited from the Escape menu and left for the Connect tab before Resume
// stays away at the next Escape: the menu is drawn as at the first Escape (the choice in its Escape look,
// no page, none of the creation buttons), and a click where Finish lies reaches no screen.
TEST_F(ChoicePicturesTest, APageLeftBeforeResumeStaysAwayAtTheNextEscape) {
    ASSERT_NO_FATAL_FAILURE(escapeFromTheWorld());
    frame();
    const FRect area = screenRect(choice->GetRootWindow());
    const auto picture = [&] {
        std::vector<D3DCOLOR> pixels;
        for (int y = static_cast<int>(area.top); y < static_cast<int>(area.bottom); ++y) {
            for (int x = static_cast<int>(area.left); x < static_cast<int>(area.right); ++x) {
                pixels.push_back(pixel(x, y));
            }
        }
        return pixels;
    };
    const std::vector<D3DCOLOR> clean = picture();
    CButton* const creationButtons[] = {options->GetBackButton(), options->GetNextButton(),
                                        options->GetCancelButton(), options->GetFinishButton()};
    const FRect finish = screenRect(options->GetFinishButton());
    // The panel at rest and the fades ended, in frames of a tenth of a second.
    const auto rest = [&] {
        ASSERT_TRUE(frameUntil(
            [&] { return !ui->m_bTabSwitchPending && !options->GetMenuPanel()->IsMoving(); }, 40, 50));
        frameFor(600, 100);
    };
    const struct {
        const char* tab;
        const char* button;
    } visits[] = {{"Options", "Video"}, {"Options", "Audio"}, {"Options", "Controls"}, {"System", "Help"}};
    for (const auto& visit : visits) {
        SCOPED_TRACE(visit.button);
        // A visit takes seconds of the clock: the server pings, as a running server does every ten
        // seconds, so that the session outlives the client's forty seconds of silence.
        ASSERT_TRUE(server().sendPing());
        click(visit.tab);
        ASSERT_NO_FATAL_FAILURE(rest());
        click(visit.button);
        frameFor(600, 100);
        click("Connect");
        ASSERT_NO_FATAL_FAILURE(rest());
        clickAction(CChooseCharacterModule::kPlay);
        ASSERT_TRUE(frameUntil(
            [&] { return ui->m_iState == kStateGame && ui->m_iSubState == kSubStateRunning; }, 100, 100));
        key(SDL_SCANCODE_ESCAPE, true);
        frame();
        key(SDL_SCANCODE_ESCAPE, false);
        frameFor(600, 100);
        ASSERT_EQ(ui->m_iState, kStateMenu);
        EXPECT_EQ(shownScreens(), std::vector<int>{CCustomizeModule::kChoiceScreen});
        EXPECT_EQ(shownPages(), 0);
        EXPECT_FALSE(options->GetHelpBox()->IsVisible());
        for (CButton* button : creationButtons) {
            EXPECT_FALSE(button->IsVisible()) << button->GetName();
            EXPECT_EQ(markerState(button), -1) << button->GetName();
        }
        const std::vector<D3DCOLOR> now = picture();
        int changed = 0;
        for (size_t i = 0; i < now.size(); ++i) {
            changed += colorNear(now[i], clean[i], 24) ? 0 : 1;
        }
        EXPECT_EQ(changed, 0);
        const size_t sent = receivedPackets().size();
        click(static_cast<int>((finish.left + finish.right) * 0.5f),
              static_cast<int>((finish.top + finish.bottom) * 0.5f));
        frameFor(600, 100);
        EXPECT_EQ(ui->m_iState, kStateMenu);
        EXPECT_EQ(customize->GetCurrentScreen(), CCustomizeModule::kChoiceScreen);
        EXPECT_EQ(shownScreens(), std::vector<int>{CCustomizeModule::kChoiceScreen});
        for (size_t i = sent; i < receivedPackets().size(); ++i) {
            EXPECT_NE(receivedPackets()[i].kind, testserver::ClientPacket::Kind::Command) << "packet " << i;
        }
    }
}

TEST_F(ChoicePicturesTest, TheNamesOfTheListShowInTheirBoxes) {
    ASSERT_NO_FATAL_FAILURE(reachChoice());
    frame();
    EXPECT_GT(inkIn(choice->GetNameBox(0)), 20);
    EXPECT_GT(inkIn(choice->GetNameBox(1)), 20);
    EXPECT_EQ(inkIn(choice->GetNameBox(2)), 0);
    // The root lies in the panel colour under the news area.
    const FRect root = screenRect(choice->GetRootWindow());
    EXPECT_TRUE(
        colorNear(pixel(static_cast<int>(root.left) + 5, static_cast<int>(root.top) + 5), g_dwPanelColor, 8));
}

// A refusal's text is drawn in the choice screen's question box, which stands over the choice.
TEST_F(ChoicePicturesTest, ARefusalIsDrawnInTheQuestionBox) {
    ASSERT_NO_FATAL_FAILURE(reachChoice());
    CMessageBox* question = choice->GetQuestionBox();
    const auto ink = [&] {
        const FRect text = screenRect(question->GetTextBox());
        const D3DCOLOR ground = pixel(static_cast<int>(text.left) + 1, static_cast<int>(text.top) + 1);
        return countPixelsUnlike(text, ground, 24);
    };
    choice->ShowRefusal("");
    frameFor(600);
    ASSERT_TRUE(question->IsVisible());
    const int blank = ink();
    choice->ShowRefusal("The character could not be chosen.\n");
    frameFor(600);
    EXPECT_GT(ink(), blank + 100);
}

// The wait box holds each text it shows: the list wait, Play's loading line and the state machine's
// loading line with an empty and a full bar (two lines). Its text box with every line laid out in it, the
// scroll bar (not needed then) and the Break button with its caption lie inside the box, and none of the
// text's ink lies in the rows under the box's edge.
TEST_F(ChoicePicturesTest, TheWaitBoxHoldsEachOfItsTexts) {
    ASSERT_NO_FATAL_FAILURE(reachChoice());
    auto* wait = static_cast<CMessageBox*>(choice->GetWaitBox());
    CEditBox* text = wait->GetTextBox();
    const auto inside = [](const FRect& inner, const FRect& outer) {
        return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
               inner.bottom <= outer.bottom;
    };
    const std::string texts[] = {"Retrieving data from server...please wait", "Loading game. Please wait...",
                                 loadingText(5), loadingText(0)};
    wait->SetParent(choice->GetRootWindow());
    for (const std::string& shown : texts) {
        SCOPED_TRACE(shown);
        wait->SetTextAndButtons(shown.c_str(), CMessageBox::kOneButtonPlaced);
        wait->Show(true, false, CinWnd::kNow);
        frame();
        const FRect box = screenRect(wait);
        const FRect area = screenRect(text);
        EXPECT_TRUE(inside(box, screenRect(choice->GetRootWindow())));
        EXPECT_TRUE(inside(area, box));
        ASSERT_GE(text->GetLineCount(), 1);
        const float lines = static_cast<float>(text->GetLineCount() * text->GetFontObject()->getLineHeight());
        EXPECT_LE(lines, area.Height());
        EXPECT_FALSE(text->GetScrollBar()->IsNeeded());
        EXPECT_TRUE(inside(screenRect(text->GetScrollBar()), box));
        const FRect button = screenRect(wait->GetFirstButton());
        EXPECT_TRUE(inside(button, box));
        EXPECT_GT(countPixelsUnlike(area, g_dwPanelColor, 24), 100);
        EXPECT_GT(
            countPixelsUnlike(FRect{button.left + 2, button.top + 2, button.right - 2, button.bottom - 2},
                              g_dwPanelLightColor, 24),
            20);
        EXPECT_EQ(countPixelsUnlike(FRect{area.left, box.bottom + 1, area.right, box.bottom + 9},
                                    g_dwPanelColor, 24),
                  0);
    }
    // The loading line with its bar takes two lines, and the box holds them.
    EXPECT_EQ(text->GetLineCount(), 2);
}

struct DisplayMode {
    int width;
    int height;
};

class WaitBoxModesTest : public ChoiceTest, public ::testing::WithParamInterface<DisplayMode> {
protected:
    WaitBoxModesTest() : ChoiceTest(GetParam().width, GetParam().height) {}

    static bool isLine(D3DCOLOR color) { return colorNear(color, g_dwPanelLineColor, 24); }

    // The tall strokes drawn on the first line of the wait box's text: columns whose ink (pixels far from
    // the panel's colour) runs most of the line's height, each run of such columns one stroke.
    int tallStrokes() {
        const CEditBox* text = static_cast<CMessageBox*>(choice->GetWaitBox())->GetTextBox();
        const FRect area = screenRect(text);
        const float lineHeight = static_cast<float>(text->GetFontObject()->getLineHeight());
        int strokes = 0;
        bool inStroke = false;
        for (float x = area.left; x < area.right; x += 1.0f) {
            const int ink =
                countPixelsUnlike(FRect{x, area.top, x + 1.0f, area.top + lineHeight}, g_dwPanelColor, 60);
            const bool tall = static_cast<float>(ink) >= lineHeight * 0.6f;
            strokes += tall && !inStroke ? 1 : 0;
            inStroke = tall;
        }
        return strokes;
    }
    // The marks of the loading bar that the last frame drew: the tall strokes beyond those of the line
    // without marks (its brackets and letters), which a test reads first.
    int marksDrawn() { return std::max(tallStrokes() - strokesBesideMarks, 0); }

    int strokesBesideMarks = 0;
};

// The wait box of the list wait is seen over the news area: a list that comes within the box's fade
// delay has the box fade out from full colour while the choice screen under it has not begun to show.
// There each of its four edges is drawn as a closed frame: a line in the line colour with the panel's
// colour on both sides of it (the bottom edge lay on the news area's bottom edge, over the backdrop).
TEST_P(WaitBoxModesTest, TheListWaitsBoxIsClosedOnTheNewsArea) {
    ui->RescaleWindows();
    settle();
    ASSERT_NO_FATAL_FAILURE(logInThroughTheWindow());
    // The entry puts the box up; the list then comes while the clock stands, within the fade delays.
    frame(1);
    auto* wait = static_cast<CMessageBox*>(choice->GetWaitBox());
    ASSERT_EQ(g_pCaptureWnd, wait);
    ASSERT_TRUE(frameUntil([] { return g_iStartInforamtionsStatus == 4; }, 2000, 0)) << "no character list";
    frame(1);
    ASSERT_GT(wait->GetAlpha(), 0.95f);
    const FRect box = screenRect(wait);
    const CinWnd* newsArea = findWindow("NewsArea");
    ASSERT_NE(newsArea, nullptr);
    const FRect news = screenRect(newsArea);
    EXPECT_TRUE(box.left > news.left && box.top > news.top && box.right < news.right &&
                box.bottom < news.bottom)
        << "the box lies over the news area's edge";
    struct Edge {
        const char* name;
        FRect line;    // the rows or columns about the edge's coordinate
        FRect inside;  // beside it in the box
        FRect outside; // beside it outside the box
    };
    const float l = box.left;
    const float t = box.top;
    const float r = box.right;
    const float b = box.bottom;
    const Edge edges[] = {
        {"left", {l - 1, t + 8, l + 2, b - 8}, {l + 2, t + 8, l + 4, b - 8}, {l - 3, t + 8, l - 1, b - 8}},
        {"top", {l + 8, t - 1, r - 8, t + 2}, {l + 8, t + 2, r - 8, t + 4}, {l + 8, t - 3, r - 8, t - 1}},
        {"right", {r - 1, t + 8, r + 2, b - 8}, {r - 3, t + 8, r - 1, b - 8}, {r + 2, t + 8, r + 4, b - 8}},
        {"bottom", {l + 8, b - 1, r - 8, b + 2}, {l + 8, b - 3, r - 8, b - 1}, {l + 8, b + 2, r - 8, b + 4}},
    };
    for (const Edge& edge : edges) {
        SCOPED_TRACE(edge.name);
        const float length = std::max(edge.line.Width(), edge.line.Height());
        EXPECT_GE(countPixels(edge.line, isLine), static_cast<int>(length) - 1);
        EXPECT_EQ(countPixelsUnlike(edge.inside, g_dwPanelColor, 24), 0);
        EXPECT_EQ(countPixelsUnlike(edge.outside, g_dwPanelColor, 24), 0);
    }
}

// The loading bar of the wait box, read from each frame's picture from Play to the world, only rises: at
// the first entry and at the entry after a leave. The reading is first checked on the bar of each stage.
TEST_P(WaitBoxModesTest, TheLoadingBarOnlyRisesFromPlayToTheWorld) {
    ui->RescaleWindows();
    settle();
    ASSERT_NO_FATAL_FAILURE(logInThroughTheWindow());
    ASSERT_TRUE(
        frameUntil([] { return g_iStartInforamtionsStatus == 4 && g_pCaptureWnd == nullptr; }, 400, 50))
        << "no character list";
    settle();
    auto* wait = static_cast<CMessageBox*>(choice->GetWaitBox());
    wait->SetParent(choice->GetRootWindow());
    for (int stage = 5; stage >= 0; --stage) {
        SCOPED_TRACE(stage);
        wait->SetTextAndButtons(loadingText(stage).c_str(), CMessageBox::kOneButtonPlaced);
        wait->Show(true, false, CinWnd::kNow);
        frame();
        if (stage == 5) {
            strokesBesideMarks = tallStrokes();
        }
        EXPECT_EQ(marksDrawn(), 4 * (5 - stage));
    }
    wait->Show(false, false, CinWnd::kNow);
    frame();
    const auto playToTheWorld = [&](const char* entry) {
        SCOPED_TRACE(entry);
        clickSlot(0);
        clickAction(CChooseCharacterModule::kPlay);
        ASSERT_EQ(ui->m_iState, kStateLoading);
        std::vector<int> marks;
        for (int i = 0; i < 2000 && ui->m_iState == kStateLoading; ++i) {
            frame(50);
            if (ui->m_iState == kStateLoading) {
                marks.push_back(marksDrawn());
            }
            server().waitUntil([] { return false; }, 2);
        }
        ASSERT_EQ(ui->m_iState, kStateGame) << "no world";
        ASSERT_FALSE(marks.empty());
        EXPECT_EQ(*std::max_element(marks.begin(), marks.end()), 16) << "the bar was never read at stage 1";
        for (size_t i = 1; i < marks.size(); ++i) {
            EXPECT_GE(marks[i], marks[i - 1]) << "frame " << i << " after Play";
        }
        // No terrain to load here: the game screens come a second later.
        g_bLoadAllMapTextures = 0;
        ASSERT_TRUE(frameUntil([&] { return ui->m_iSubState == kSubStateRunning; }, 20, 600));
    };
    playToTheWorld("the first entry");
    key(SDL_SCANCODE_ESCAPE, true);
    frame();
    key(SDL_SCANCODE_ESCAPE, false);
    frameFor(600);
    clickAction(CChooseCharacterModule::kNew);
    frameFor(600);
    click(choice->GetQuestionBox()->GetFirstButton());
    ASSERT_TRUE(
        frameUntil([] { return g_iStartInforamtionsStatus == 4 && g_pCaptureWnd == nullptr; }, 400, 50))
        << "no character list after the leave";
    settle();
    playToTheWorld("the entry after a leave");
}

INSTANTIATE_TEST_SUITE_P(Modes, WaitBoxModesTest,
                         ::testing::Values(DisplayMode{800, 600}, DisplayMode{1024, 768},
                                           DisplayMode{1280, 1024}),
                         [](const ::testing::TestParamInfo<DisplayMode>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

TEST_F(ChoicePicturesTest, NewShowsTheRaceText) {
    ASSERT_NO_FATAL_FAILURE(reachChoice());
    clickSlot(2);
    clickAction(CChooseCharacterModule::kNew);
    settle();
    frame();
    EXPECT_FALSE(choice->GetRootWindow()->IsVisible());
    EXPECT_GT(inkIn(race->GetDescriptionBox()), 200);
}

// The skills choice (reached only by its number): a marked icon has the frame of "selicon.tga" around
// it, dark outside; the others have none.
TEST_F(ChoicePicturesTest, AMarkedSkillHasItsSelectionFrame) {
    ASSERT_NO_FATAL_FAILURE(reachChoice());
    clickSlot(2);
    clickAction(CChooseCharacterModule::kNew);
    settle();
    race->Show(false);
    customize->Select(CCustomizeModule::kSkillsScreen);
    settle();
    const CListView* available = customize->GetSkillsScreen()->GetAvailableList();
    ASSERT_GE(available->GetPage(0)->GetIconCount(), 2);
    // None may be chosen: the icon stays marked in its list.
    click(available->GetPage(0)->GetCell(1));
    frame();
    const auto darkRing = [&](const CItemIcon* icon) {
        FRect ring = screenRect(icon);
        ring.left -= 2;
        ring.top -= 2;
        ring.right += 2;
        ring.bottom += 2;
        const FRect inner{ring.left + 1, ring.top + 1, ring.right - 1, ring.bottom - 1};
        const auto dark = [](D3DCOLOR color) { return colorNear(color, 0xFF0F140F, 16); };
        return countPixels(ring, dark) - countPixels(inner, dark);
    };
    EXPECT_GT(darkRing(available->GetPage(0)->GetCell(1)), 100);
    EXPECT_LT(darkRing(available->GetPage(0)->GetCell(0)), 20);
}

} // namespace
