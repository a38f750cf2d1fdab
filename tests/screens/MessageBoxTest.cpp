// The message box: where its buttons stand and which of them draw in each button mode, the clicks it
// answers its owner with, and its text cut to 128 characters.

#include "tests/screens/ScreenFixture.h"

#include "screens/MessageBox.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/PanelColors.h"
#include "ui/TextButton.h"
#include "ui/UIModule.h"

#include <SDL2/SDL_mouse.h>

#include <string>
#include <vector>

namespace {

class AnsweringModule : public CUIModule {
public:
    void OnMessageOk(CinWnd*) override { answers.push_back("ok"); }
    void OnMessageCancel(CinWnd*) override { answers.push_back("cancel"); }
    void OnClick(CinWnd* window) override { clicked.push_back(window->GetName()); }
    std::vector<std::string> answers;
    std::vector<std::string> clicked;
};

constexpr float kLeft = 100.0f;
constexpr float kTop = 300.0f;
constexpr float kHeight = 110.0f;

template <typename Base> class MessageBoxFixture : public Base {
protected:
    // A box of the owner among the UI manager's windows, shown, drawn once.
    CMessageBox* addBox(float width, CUIModule* owner, int mode) {
        auto* box = new CMessageBox("testbox", kLeft, kTop, width, kHeight, this->device, nullptr, owner);
        box->SetDepth(0.05f);
        box->SetTextAndButtons("Really?", mode);
        this->ui->AddWindow(box);
        this->frame();
        return box;
    }
    AnsweringModule owner;
};

using MessageBoxTest = MessageBoxFixture<ScreenTest>;
using MessageBoxPictureTest = MessageBoxFixture<ScreenGLTest>;

TEST_F(MessageBoxPictureTest, EachModePlacesAndDrawsItsButtons) {
    struct Case {
        int mode;
        float width;
        float firstLeft; // relative to the box
        float firstTop;
        bool secondDrawn;
    };
    const Case cases[] = {
        {CMessageBox::kTwoButtons, 300, 70, 75, true},
        {CMessageBox::kTwoButtons, 500, 170, 75, true},
        {CMessageBox::kOneButtonCentred, 300, 112.5f, 75, false},
        {CMessageBox::kOneButtonCentred, 500, 212.5f, 75, false},
        {CMessageBox::kOneButtonPlaced, 300, 230, 10, false},
        {CMessageBox::kOneButtonPlaced, 500, 430, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", width " + std::to_string(c.width));
        CMessageBox* box = addBox(c.width, &owner, c.mode);
        if (c.mode == CMessageBox::kOneButtonPlaced) {
            box->SetBounds(kLeft, c.width, kTop, kHeight);
            frame();
        }
        const FRect first = screenRect(box->GetFirstButton());
        EXPECT_EQ(first.left, kLeft + c.firstLeft);
        EXPECT_EQ(first.top, kTop + c.firstTop);
        // In mode 2 the box is in the panel colour and the buttons keep the light colour; else the box
        // is in the light colour and the buttons draw in the panel colour.
        const bool placed = c.mode == CMessageBox::kOneButtonPlaced;
        const D3DCOLOR boxColor = placed ? g_dwPanelColor : g_dwPanelLightColor;
        const D3DCOLOR buttonColor = placed ? g_dwPanelLightColor : g_dwPanelColor;
        EXPECT_TRUE(colorNear(pixel(static_cast<int>(first.left) + 3, static_cast<int>(first.top) + 3),
                              buttonColor, 2));
        // A pixel of the second button's place that the first does not cover.
        const FRect second = screenRect(box->GetSecondButton());
        const int x = static_cast<int>(second.right) - 3;
        const int y = static_cast<int>(second.top) + 3;
        ASSERT_FALSE(first.Contains(FPoint{static_cast<float>(x), static_cast<float>(y)}));
        EXPECT_EQ(colorNear(pixel(x, y), buttonColor, 2), c.secondDrawn);
        if (c.secondDrawn) {
            EXPECT_EQ(second.left, first.left + 85);
        }
        // Only the box joins the draw list; it draws its parts itself.
        int listed = 0;
        for (CinWnd* window : ui->GetDrawList()) {
            listed += window == box ? 1 : 0;
            EXPECT_NE(window, box->GetFirstButton());
            EXPECT_NE(window, box->GetTextBox());
        }
        EXPECT_EQ(listed, 1);
        EXPECT_TRUE(colorNear(pixel(static_cast<int>(kLeft) + 4, static_cast<int>(kTop) + 30), boxColor, 2));
        ui->RemoveWindow(box);
        delete box;
    }
}

TEST_F(MessageBoxTest, AClickOnAButtonAnswersTheOwnerAndFadesTheBoxOut) {
    CMessageBox* box = addBox(300, &owner, CMessageBox::kTwoButtons);
    click(box->GetSecondButton());
    EXPECT_EQ(owner.answers, std::vector<std::string>{"cancel"});
    EXPECT_FALSE(box->IsVisible());
    box->Show(true, false, CinWnd::kNow);
    frame();
    click(box->GetFirstButton());
    EXPECT_EQ(owner.answers, (std::vector<std::string>{"cancel", "ok"}));
    EXPECT_FALSE(box->IsVisible());
}

TEST_F(MessageBoxTest, APressOnOkReleasedElsewhereDoesNothing) {
    CMessageBox* box = addBox(300, &owner, CMessageBox::kTwoButtons);
    moveTo(box->GetFirstButton());
    press(SDL_BUTTON_LEFT, true);
    moveTo(static_cast<int>(kLeft) + 10, static_cast<int>(kTop) + 50);
    press(SDL_BUTTON_LEFT, false);
    EXPECT_TRUE(owner.answers.empty());
    EXPECT_TRUE(box->IsVisible());
    // The press ended with its release: a later release over OK, after a press outside the box, is no
    // click either.
    g_pCaptureWnd = box;
    moveTo(10, 10);
    press(SDL_BUTTON_LEFT, true);
    moveTo(box->GetFirstButton());
    press(SDL_BUTTON_LEFT, false);
    g_pCaptureWnd = nullptr;
    EXPECT_TRUE(owner.answers.empty());
    EXPECT_TRUE(box->IsVisible());
}

// A box fading out takes no click, nor does a box for a release whose press began elsewhere: the
// release goes on to the window below (a box fading out took every release, and the click on the
// window below did nothing). A box fading in is up.
TEST_F(MessageBoxTest, OnlyAPressInTheShownBoxMakesItsRelease) {
    auto* below =
        new CTextButton("belowbutton", 20.0f, 20.0f, 60.0f, 20.0f, device, "Arial", -11, 0, nullptr, &owner);
    ui->AddWindow(below);
    CMessageBox* box = addBox(300, &owner, CMessageBox::kTwoButtons);
    const FRect ok = screenRect(box->GetFirstButton());
    const FPoint onOk{ok.left + 5.0f, ok.top + 5.0f};
    EXPECT_FALSE(box->OnLButtonUp(onOk));
    EXPECT_TRUE(owner.answers.empty());
    // Pressed on OK, then hidden with a fade before the release: the release is not the box's.
    EXPECT_TRUE(box->OnLButtonDown(onOk));
    box->Show(false, true, CinWnd::kNow);
    frame();
    EXPECT_TRUE(box->IsFading());
    EXPECT_FALSE(box->OnLButtonUp(onOk));
    EXPECT_FALSE(box->OnLButtonDown(onOk));
    EXPECT_TRUE(owner.answers.empty());
    // While it fades, a click on the window below is that window's.
    click(below);
    EXPECT_EQ(owner.clicked, std::vector<std::string>{"belowbutton"});
    // Fading in, it answers.
    box->Show(true, true, CinWnd::kNow);
    frame();
    EXPECT_TRUE(box->IsFading());
    click(box->GetFirstButton());
    EXPECT_EQ(owner.answers, std::vector<std::string>{"ok"});
}

TEST_F(MessageBoxTest, WithoutAnOwnerTheBoxNeverHides) {
    CMessageBox* box = addBox(300, nullptr, CMessageBox::kTwoButtons);
    click(box->GetFirstButton());
    click(box->GetSecondButton());
    EXPECT_TRUE(box->IsVisible());
}

TEST_F(MessageBoxTest, TheHiddenSecondButtonOfTheOneButtonModesTakesNoClick) {
    CMessageBox* box = addBox(300, &owner, CMessageBox::kTwoButtons);
    const FRect second = screenRect(box->GetSecondButton());
    box->SetTextAndButtons("Wait", CMessageBox::kOneButtonCentred);
    frame();
    click(static_cast<int>(second.right) - 3, static_cast<int>(second.top) + 12);
    EXPECT_TRUE(owner.answers.empty());
    EXPECT_TRUE(box->IsVisible());
}

// The menus' texts keep clear of the text box's scroll bar: nothing but the box's colour in the six
// pixels left of the bar, for questions of one and two lines and a text whose lines fill the width. A
// box placed anew (the wait box) takes the bar along to its text box's new right edge.
TEST_F(MessageBoxPictureTest, TheTextKeepsClearOfItsScrollBar) {
    const char* const texts[] = {
        "Are you sure you want to disconnect from server?",
        "Are you sure you want to delete this character, Mmmmmmmmmmmmmmm?",
        "Are you sure you want to leave the world with your current character?",
        "You broke connection to server.",
        "mmm mmm mmm mmm mmm mmm mmm mmm mmm mmm mmm mmm mmm mmm",
        "Wide Wide Wide Wide Wide Wide Wide Wide",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        CMessageBox* box = addBox(300, &owner, CMessageBox::kTwoButtons);
        box->SetTextAndButtons(text, CMessageBox::kTwoButtons);
        frame();
        const FRect area = screenRect(box->GetTextBox());
        const FRect bar = screenRect(box->GetTextBox()->GetScrollBar());
        EXPECT_EQ(bar.right, area.right);
        EXPECT_GT(countPixelsUnlike(area, g_dwPanelLightColor, 24), 100);
        EXPECT_EQ(countPixelsUnlike(FRect{bar.left - 6.0f, area.top, bar.left, area.bottom},
                                    g_dwPanelLightColor, 24),
                  0);
        ui->RemoveWindow(box);
        delete box;
    }
    CMessageBox* wait = addBox(370, &owner, CMessageBox::kOneButtonPlaced);
    wait->SetBounds(kLeft, 370.0f, kTop, 40.0f);
    wait->SetTextAndButtons("Retrieving data from server...please wait", CMessageBox::kOneButtonPlaced);
    frame();
    const FRect area = screenRect(wait->GetTextBox());
    const FRect bar = screenRect(wait->GetTextBox()->GetScrollBar());
    EXPECT_EQ(bar.right, area.right);
    EXPECT_EQ(bar.bottom, area.bottom);
    EXPECT_LE(bar.right, screenRect(wait->GetFirstButton()).left);
    ui->RemoveWindow(wait);
    delete wait;
}

TEST_F(MessageBoxTest, ATextIsCutTo128Characters) {
    CMessageBox* box = addBox(300, &owner, CMessageBox::kTwoButtons);
    const std::string text(200, 'x');
    box->SetTextAndButtons(text.c_str(), CMessageBox::kOneButtonCentred);
    EXPECT_EQ(std::string(box->GetTextBox()->Text()), std::string(128, 'x'));
    EXPECT_EQ(box->GetButtonMode(), CMessageBox::kOneButtonCentred);
}

TEST_F(MessageBoxTest, ItsPartsAreNamedCaptionedAndLayeredAsTheMenusExpect) {
    CMessageBox* box = addBox(300, &owner, CMessageBox::kTwoButtons);
    EXPECT_EQ(box->GetType(), kWndMessageBox);
    EXPECT_STREQ(box->GetFrame()->GetName(), "meesageboxframe");
    EXPECT_STREQ(box->GetTextBox()->GetName(), "messageboxedit");
    EXPECT_STREQ(box->GetFirstButton()->GetName(), "messageokbutton");
    EXPECT_STREQ(box->GetSecondButton()->GetName(), "messagecancelbutton");
    char caption[32];
    box->GetFrame()->GetTitle(caption, sizeof caption);
    EXPECT_STREQ(caption, " Message ");
    box->GetFirstButton()->GetText(caption, sizeof caption);
    EXPECT_STREQ(caption, "OK");
    box->GetSecondButton()->GetText(caption, sizeof caption);
    EXPECT_STREQ(caption, "Cancel");
    EXPECT_FLOAT_EQ(box->GetFrame()->GetDepth(), 0.049f);
    EXPECT_FLOAT_EQ(box->GetTextBox()->GetDepth(), 0.049f);
    EXPECT_FLOAT_EQ(box->GetFirstButton()->GetDepth(), 0.047f);
    EXPECT_FLOAT_EQ(box->GetSecondButton()->GetDepth(), 0.047f);
}

} // namespace
