// The computer screen drawn on OpenGL and read back: the health gauge lit in proportion to the health,
// the target view's text inside the popups' place, the tooltip of the button under the pointer in the
// tooltip line, the effect value beside it, a disallowed button not drawn, and a hovered creature's view
// gone once the creature has left the still pointer.

#include "tests/screens/ComputerFixture.h"

#include "screens/WorldMapHud.h"

#include "ui/ArcProgressBar.h"
#include "ui/Button.h"
#include "ui/Cursor.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/PanelColors.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"
#include "ui/UIHooks.h"

namespace {

class ComputerPictureTest : public ComputerGLTest {
protected:
    void SetUp() override {
        ComputerGLTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(enterWorld());
        ASSERT_NO_FATAL_FAILURE(panelOnScreen());
        // The map display's compass, world map and status line (the demo character's ring switches
        // the first two on) share the panel's top; they are tested with the map display.
        for (int feature : {CWorldMapHud::kCompassFeature, CWorldMapHud::kWorldMapFeature}) {
            while (g_WorldMapHud.IsFeatureAllowed(feature)) {
                g_WorldMapHud.EnableFeature(feature, 0);
            }
        }
        g_WorldMapHud.SetStatusFlags(false, false, false);
        frameFor(600);
    }

    int differing(const CinWnd* window) { return countPixelsUnlike(screenRect(window), kBackground); }
    // Bessa (4102) targeted and her view shown; the fade waits 250 ms and takes 250 ms.
    void showBessasTargetView() {
        ASSERT_TRUE(tickUntil([] { return creature(4102) != nullptr; }));
        g_pPlayer->m_iTargetId = 4102;
        computer()->ShowTargetView(creature(4102));
        frameFor(700);
    }
    // Below the icon frame's line, which runs along the top of the tooltip line.
    int differingBelowTheLine(const CinWnd* window) {
        FRect rect = screenRect(window);
        rect.top += 2.0f;
        return countPixelsUnlike(rect, kBackground);
    }

    // The health gauge's pixels of its ring's green.
    int litGaugePixels() {
        return countPixels(screenRect(computer()->GetGauge(0)), [](D3DCOLOR c) {
            const int r = (c >> 16) & 0xFF;
            const int g = (c >> 8) & 0xFF;
            const int b = c & 0xFF;
            return g > 0x90 && r < 0x70 && b < 0x70;
        });
    }

    void setHealth(float current) {
        g_pPlayer->m_Health.fCurrent = current;
        g_pPlayer->m_Health.maximum.fTotal = 100.0f;
        g_pPlayer->m_Health.regeneration.fTotal = 0.0f;
        frame();
    }
};

TEST_F(ComputerPictureTest, TheHealthGaugeIsLitInProportionToTheHealth) {
    setHealth(100.0f);
    EXPECT_EQ(computer()->GetGauge(0)->getPosition(), 100);
    const int full = litGaugePixels();
    ASSERT_GT(full, 500);
    setHealth(50.0f);
    const int half = litGaugePixels();
    setHealth(25.0f);
    const int quarter = litGaugePixels();
    EXPECT_NEAR(static_cast<double>(half) / full, 0.5, 0.04);
    EXPECT_NEAR(static_cast<double>(quarter) / full, 0.25, 0.04);
}

TEST_F(ComputerPictureTest, TheTargetViewsTextLiesInsideThePopupsPlace) {
    CComputerModule* screen = computer();
    ASSERT_NO_FATAL_FAILURE(showBessasTargetView());
    CTargetStatsView* view = screen->GetTargetView();
    ASSERT_TRUE(view->IsVisible());
    const FRect place = screenRect(view);
    const FRect panel = screenRect(screen->GetSlideWindow());
    // The placeholder (50, -120, 215 x 100 on the panel) grown 45 left, 5 up and 35 right.
    EXPECT_EQ(place, (FRect{panel.left + 5, panel.top - 125, panel.left + 300, panel.top - 20}));
    EXPECT_GT(differing(view->GetDescriptionBox()), 50);
    EXPECT_GT(differing(view->GetFirstButton()), 50);
    // Around the place above the panel (a band of 60 pixels; the top bar and the chat lie beyond it)
    // nothing is drawn but the view's ground under the frame's title, which stands across its top line.
    const auto title = static_cast<float>((view->GetFrame()->GetCaption().LineHeight() >> 1) + 1);
    EXPECT_EQ(
        countPixelsUnlike(FRect{place.left - 60, place.top - 60, kWidth, place.top - title}, kBackground), 0);
    EXPECT_EQ(countPixelsUnlike(FRect{place.left - 60, place.top, place.left, panel.top}, kBackground), 0);
    // A disallowed button is not drawn, although its window is shown: its place shows the ground only.
    const auto unlikeGround = [&](const CinWnd* window) {
        return countPixelsUnlike(screenRect(window), g_dwPanelColor, 24);
    };
    EXPECT_GT(unlikeGround(view->GetSecondButton()), 50);
    view->SetSecondAllowed(false);
    frame();
    ASSERT_TRUE(view->GetSecondButton()->IsVisible());
    EXPECT_EQ(unlikeGround(view->GetSecondButton()), 0);
}

// Over a dark world (the fixture's clear colour) the popups and the tooltip line lie on a ground in the
// panel colour, so their panel-coloured text has the panels' contrast: nearly all of the view is the
// ground or its text, none of it the world.
TEST_F(ComputerPictureTest, ThePopupsAndTheTooltipLineLieOnThePanelsGround) {
    ASSERT_FALSE(colorNear(g_dwPanelColor, kBackground, 60));
    CComputerModule* screen = computer();
    ASSERT_NO_FATAL_FAILURE(showBessasTargetView());
    CTargetStatsView* view = screen->GetTargetView();
    ASSERT_TRUE(view->IsVisible());
    const FRect place = screenRect(view);
    const int area = static_cast<int>(place.Width() * place.Height());
    const auto ground = [](D3DCOLOR c) { return colorNear(c, g_dwPanelColor, 24); };
    EXPECT_GT(countPixels(place, ground), area * 7 / 10);
    EXPECT_EQ(countPixels(FRect{place.left + 2, place.top + 2, place.right - 2, place.bottom - 2},
                          [](D3DCOLOR c) { return colorNear(c, kBackground, 8); }),
              0);
    const FRect description = screenRect(view->GetDescriptionBox());
    EXPECT_GT(countPixels(description, [](D3DCOLOR c) { return colorNear(c, g_dwPanelTextColor, 40); }), 50);
    // The tooltip line under a text: its ground, with the text on it.
    CEditBox* tooltip = screen->GetTooltipBox();
    moveTo(screen->GetButton(CComputerModule::kInventoryButton));
    frame();
    ASSERT_STREQ(tooltip->Text(), "Inventory Display");
    FRect line = screenRect(tooltip);
    line.top += 2.0f;
    const int lineArea = static_cast<int>(line.Width() * line.Height());
    EXPECT_GT(countPixels(line, ground), lineArea / 2);
    EXPECT_GT(countPixels(line, [](D3DCOLOR c) { return colorNear(c, g_dwPanelTextColor, 40); }), 20);
    EXPECT_EQ(countPixels(line, [](D3DCOLOR c) { return colorNear(c, kBackground, 8); }), 0);
}

TEST_F(ComputerPictureTest, TheTooltipLineNamesTheButtonUnderThePointer) {
    CComputerModule* screen = computer();
    CEditBox* tooltip = screen->GetTooltipBox();
    frame();
    EXPECT_EQ(differingBelowTheLine(tooltip), 0);
    moveTo(screen->GetButton(CComputerModule::kInventoryButton));
    frame();
    EXPECT_STREQ(tooltip->Text(), "Inventory Display");
    EXPECT_GT(differingBelowTheLine(tooltip), 50);
    // The health gauge's wedge: below its centre, between its start and end angles.
    const FRect gauge = screenRect(screen->GetGauge(0));
    moveTo(static_cast<int>((gauge.left + gauge.right) * 0.5f), static_cast<int>(gauge.bottom) - 20);
    frame();
    EXPECT_STREQ(tooltip->Text(), "Current Health");
    // Over the world the line empties.
    moveTo(100, 100);
    frame();
    EXPECT_STREQ(tooltip->Text(), "");
    EXPECT_EQ(differingBelowTheLine(tooltip), 0);
}

// The panel sliding away from the pointer (its info-screen button, or the Computer key) takes the
// tooltip of the button it leaves with it: the line is empty, nothing drawn below its top, without a
// further move of the mouse.
TEST_F(ComputerPictureTest, TheTooltipLineEmptiesWhenThePanelSlidesAwayFromThePointer) {
    CComputerModule* screen = computer();
    CEditBox* tooltip = screen->GetTooltipBox();
    CSlideWindow* panel = screen->GetSlideWindow();
    CinWnd* info = screen->GetButton(CComputerModule::kInfoButton);
    moveTo(info);
    frame();
    ASSERT_STREQ(tooltip->Text(), "Info Screen");
    click(info);
    ASSERT_TRUE(frameUntil([&] { return !panel->IsMoving() && !panel->IsInFirstPosition(); }, 100));
    frameFor(600);
    EXPECT_STREQ(tooltip->Text(), "");
    EXPECT_EQ(differingBelowTheLine(tooltip), 0);
    moveTo(info);
    frame();
    ASSERT_STREQ(tooltip->Text(), "Info Screen");
    type("c");
    ASSERT_TRUE(frameUntil([&] { return !panel->IsMoving() && panel->IsInFirstPosition(); }, 100));
    frameFor(600);
    EXPECT_STREQ(tooltip->Text(), "");
    EXPECT_EQ(differingBelowTheLine(tooltip), 0);
}

// A creature under the still pointer shows its view; once it has walked away from under the pointer,
// the view fades out without a move of the mouse (the world is looked up again while a creature is
// hovered).
TEST_F(ComputerPictureTest, TheHoveredCreaturesViewGoesWhenItWalksAwayFromTheStillPointer) {
    ASSERT_TRUE(tickUntil([] { return creature(4102) != nullptr; }));
    static Model* s_pUnderThePointer = nullptr;
    s_pUnderThePointer = creature(4102);
    const UIHooks saved = uiHooks();
    UIHooks hooks = saved;
    hooks.pickCreature = [](int, int, Model** creature, ItemHolder** pile) {
        *creature = s_pUnderThePointer;
        *pile = nullptr;
        return s_pUnderThePointer != nullptr;
    };
    setUIHooks(hooks);
    CTargetStatsView* view = computer()->GetTargetView();
    moveTo(200, 250);
    frameFor(700);
    ASSERT_TRUE(view->IsVisible());
    EXPECT_GT(differing(view->GetDescriptionBox()), 50);
    s_pUnderThePointer = nullptr;
    frameFor(700);
    EXPECT_FALSE(view->IsVisible());
    EXPECT_EQ(differing(view), 0);
    EXPECT_EQ(g_pHoveredCreature, nullptr);
    setUIHooks(saved);
}

TEST_F(ComputerPictureTest, TheEffectValueShowsWhileOn) {
    CComputerModule* screen = computer();
    CStaticText* value = screen->GetEffectValueWindow();
    screen->ShowEffectValue(12.5f, true);
    frame();
    EXPECT_STREQ(value->GetText(), "12.50");
    EXPECT_TRUE(value->IsVisible());
    EXPECT_GT(differingBelowTheLine(value), 20);
    screen->ShowEffectValue(12.5f, false);
    frame();
    EXPECT_FALSE(value->IsVisible());
    EXPECT_EQ(differingBelowTheLine(value), 0);
    // The panel shown again keeps it off.
    screen->Show(true);
    frame();
    EXPECT_FALSE(value->IsVisible());
}

} // namespace
