// The computer screen's layout and wiring: "ui\computer.ui" read by the real loading binds every window
// of the module's table with the type it expects and the run-time windows at the placeholder's place;
// the tooltips; a module without its windows; the screen calls and the effect-value service reaching
// the module, and skipped without it.

#include "tests/screens/ComputerFixture.h"

#include "logic/LogicServices.h"
#include "logic/Structure.h"
#include "net/NetScreens.h"
#include "screens/ScreenCalls.h"
#include "ui/ArcProgressBar.h"
#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"

#include <string>

namespace {

using Slot = CComputerModule::Slot;

// Each slot is looked up through GetButton and matched against the name its window has in the
// layout. Two swapped table entries would still give non-null buttons, so it is the name check
// that catches them, and the type check catches a window of another kind.
TEST_F(ComputerTest, TheLayoutBindsEveryWindowOfTheTableWithItsType) {
    CComputerModule* screen = computer();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetModuleId(), 1);
    ASSERT_NE(screen->GetSlideWindow(), nullptr);
    EXPECT_EQ(screen->GetRootWindow(), screen->GetSlideWindow());
    EXPECT_STREQ(screen->GetSlideWindow()->GetName(), "ComputerPanel");
    // The rows are looked up by slot and not by position, so their order carries no meaning. The
    // module slots run from 1 to 10 with no row for a 6.
    const struct {
        Slot slot;
        const char* name;
    } buttons[] = {
        {CComputerModule::kInventoryButton, "InventoryButton"},
        {CComputerModule::kMainPanelButton, "MainPanelButton"},
        {CComputerModule::kSlot1, "ModuleSlot1"},
        {CComputerModule::kSlot2, "ModuleSlot2"},
        {CComputerModule::kSlot3, "ModuleSlot3"},
        {CComputerModule::kSlot4, "ModuleSlot4"},
        {CComputerModule::kSlot7, "ModuleSlot7"},
        {CComputerModule::kSlot8, "ModuleSlot8"},
        {CComputerModule::kSlot5, "ModuleSlot5"},
        {CComputerModule::kInfoButton, "InfoButton"},
        {CComputerModule::kHeadingButton, "HeadingButton"},
        {CComputerModule::kSlot9, "ModuleSlot9"},
        {CComputerModule::kSlot10, "ModuleSlot10"},
    };
    for (const auto& row : buttons) {
        const CButton* button = screen->GetButton(row.slot);
        // A null button has no name to read in the next line, so this ends the whole test at the
        // first slot left empty, with the row's name in the message.
        ASSERT_NE(button, nullptr) << row.name;
        EXPECT_STREQ(button->GetName(), row.name);
        EXPECT_EQ(button->GetType(), kWndButton) << row.name;
    }
    // The index order matters: 0 is health, 1 mental and 2 physical. The tooltip test below and
    // the popup tests for the gauges rely on the same order.
    const char* gauges[] = {"HealthGauge", "MentalGauge", "PhysicalGauge"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(screen->GetGauge(i), nullptr) << gauges[i];
        EXPECT_STREQ(screen->GetGauge(i)->GetName(), gauges[i]);
    }
    // Every slot but 4, 5, 7 and 8's picture state; the module slots and the heading indicator
    // disabled, the three toggles not.
    for (Slot slot :
         {CComputerModule::kSlot1, CComputerModule::kSlot2, CComputerModule::kSlot3, CComputerModule::kSlot4,
          CComputerModule::kSlot5, CComputerModule::kSlot7, CComputerModule::kSlot8, CComputerModule::kSlot9,
          CComputerModule::kSlot10, CComputerModule::kHeadingButton}) {
        // The buttons are used here without a null check because the loop over the table above has
        // already asserted these same slots.
        EXPECT_FALSE(screen->GetButton(slot)->IsEnabled()) << screen->GetButton(slot)->GetName();
    }
    for (Slot slot : {CComputerModule::kInventoryButton, CComputerModule::kMainPanelButton,
                      CComputerModule::kInfoButton}) {
        EXPECT_TRUE(screen->GetButton(slot)->IsEnabled());
    }
    // The heading indicator has its own accessor besides its slot. Both must give the same window,
    // or a change made through one would not be seen through the other.
    EXPECT_EQ(screen->GetHeadingButton(), screen->GetButton(CComputerModule::kHeadingButton));
    // The placeholder is gone; nothing was missing and the file was read.
    for (int i = 0; i < ui->GetWindowCount(); ++i) {
        EXPECT_STRNE(ui->GetWindow(i)->GetName(), "PopupPlace");
    }
    const std::string log = debugLog();
    // This prefix begins the line the module logs for an entry it cannot bind, such as "Computer
    // screen: no computer panel (entry 0)" in the test of the empty table below.
    EXPECT_EQ(log.find("Computer screen: no"), std::string::npos) << log;
    EXPECT_EQ(log.find("Failed while opening file ui\\computer.ui"), std::string::npos);
    // The space after the 1 belongs to the search text: without it a line about a module 10 or 12
    // would match as well.
    EXPECT_EQ(log.find("Screen module 1 "), std::string::npos);
}

// The placeholder spans x from 50 to 50 + 215 = 265 and y from -120 to -120 + 100 = -20. The
// rectangles expected here, written as left, top, right, bottom, are derived from those edges, so
// moving the placeholder in the layout means recomputing them.
TEST_F(ComputerTest, TheRunTimeWindowsLieAtThePlaceholdersPlace) {
    CComputerModule* screen = computer();
    ASSERT_NE(screen, nullptr);
    CSlideWindow* panel = screen->GetSlideWindow();
    // The frame, the tooltip line, the effect value and the popups share one depth, 0.02 above the
    // panel's own value. It is taken from the panel so that the test holds if the layout's depth
    // changes.
    const float depth = panel->GetDepth() + 0.02f;
    // The placeholder of the layout: 50, -120, 215 x 100 on the 300-wide panel.
    ASSERT_NE(screen->GetIconFrame(), nullptr);
    // The icon frame is a bare line: its top and bottom are both -20, the placeholder's lower
    // edge, and it reaches 15 past the placeholder's right edge of 265.
    EXPECT_EQ(rectOf(screen->GetIconFrame()), (FRect{50, -20, 280, -20}));
    EXPECT_STREQ(screen->GetIconFrame()->GetName(), "iconframe");
    ASSERT_NE(screen->GetTooltipBox(), nullptr);
    // The tooltip line fills the strip from the placeholder's lower edge down to the panel's top
    // at 0. It starts at 85, exactly where the effect value's window ends, so the two lie side by
    // side without overlapping.
    EXPECT_EQ(rectOf(screen->GetTooltipBox()), (FRect{85, -20, 275, 0}));
    EXPECT_FALSE(screen->GetTooltipBox()->IsEditable());
    EXPECT_EQ(screen->GetTooltipBox()->GetParent(), panel);
    ASSERT_NE(screen->GetEffectValueWindow(), nullptr);
    EXPECT_EQ(rectOf(screen->GetEffectValueWindow()), (FRect{50, -20, 85, 0}));
    EXPECT_FALSE(screen->GetEffectValueWindow()->IsVisible());
    // The casts bring three window types to one base pointer type; without them the braced list
    // would have no single element type to loop over.
    for (const CinWnd* window : {static_cast<const CinWnd*>(screen->GetIconFrame()),
                                 static_cast<const CinWnd*>(screen->GetTooltipBox()),
                                 static_cast<const CinWnd*>(screen->GetEffectValueWindow())}) {
        EXPECT_FLOAT_EQ(window->GetDepth(), depth) << window->GetName();
    }
    const struct {
        CSelView* view;
        const char* name;
        const char* first;
        // An empty second caption goes with a second button that is not allowed: the shop and
        // tavern views offer one action, the other four views two.
        const char* second;
        bool secondAllowed;
    } views[] = {
        {screen->GetTargetView(), "TargetStatsView", "Deselect", "Trade", true},
        {screen->GetBackPackView(), "BackPackView", "PickUp", "Deselect", true},
        {screen->GetShopView(), "ShopView", "Shop", "", false},
        {screen->GetPartyView(), "PartyView", "Accept", "Reject", true},
        {screen->GetTavernView(), "TavernView", "Tavern", "", false},
        {screen->GetTradeOfferView(), "TradeOfferView", "Yes", "No", true},
    };
    // The rectangle expected of each popup follows from the placeholder: 50 - 45 = 5, -120 - 5 =
    // -125 and 265 + 35 = 300, which is the panel's full width. The lower edge stays at -20, so a
    // popup ends where the tooltip line begins.
    for (const auto& row : views) {
        ASSERT_NE(row.view, nullptr) << row.name;
        EXPECT_STREQ(row.view->GetName(), row.name);
        // Grown 45 to the left, 5 up and 35 to the right.
        EXPECT_EQ(rectOf(row.view), (FRect{5, -125, 300, -20})) << row.name;
        EXPECT_FLOAT_EQ(row.view->GetDepth(), depth) << row.name;
        EXPECT_FALSE(row.view->IsVisible()) << row.name;
        EXPECT_EQ(row.view->GetParent(), panel) << row.name;
        // One buffer serves both captions, so the first must be compared before the second is read
        // into it.
        char caption[64];
        row.view->GetFirstButton()->GetText(caption, sizeof(caption));
        EXPECT_STREQ(caption, row.first) << row.name;
        row.view->GetSecondButton()->GetText(caption, sizeof(caption));
        EXPECT_STREQ(caption, row.second) << row.name;
        EXPECT_TRUE(row.view->IsFirstAllowed()) << row.name;
        EXPECT_EQ(row.view->IsSecondAllowed(), row.secondAllowed) << row.name;
        // -1 is the target of a view that has none. Clearing a selection later brings a view back
        // to this same value.
        EXPECT_EQ(row.view->GetTargetId(), -1) << row.name;
        // In the UI manager's list, not among the panel's children.
        bool listed = false;
        for (int i = 0; i < ui->GetWindowCount(); ++i) {
            listed = listed || ui->GetWindow(i) == row.view;
        }
        EXPECT_TRUE(listed) << row.name;
        // The link to the panel goes one way: the view names the panel as its parent, but a walk
        // over the panel's children does not reach it. Code that shows, hides or searches by that
        // walk has to handle the popups separately.
        for (int i = 0; i < panel->GetChildCount(); ++i) {
            EXPECT_NE(panel->GetChild(i), row.view) << row.name;
        }
    }
    EXPECT_STREQ(screen->GetBackPackView()->GetTitle(), "BackPack");
    EXPECT_STREQ(screen->GetPartyView()->GetTitle(), "PartyInvitation");
    EXPECT_STREQ(screen->GetShopView()->GetTitle(), "Shop");
    // The start-up hid the module: its panel slides out of the way.
    EXPECT_FALSE(screen->IsVisible());
    EXPECT_FALSE(panel->IsVisible());
    // The panel's visible flag is already down before any frame has run, but its position changes
    // by sliding, so frames have to pass before it has left its first position.
    frameFor(500);
    EXPECT_FALSE(panel->IsInFirstPosition());
}

// Buttons and gauges go through one table as plain windows. The nine module slots start with the
// same text, and the heading button has an empty one, which is compared as a string and so must
// not be null.
TEST_F(ComputerTest, BindWritesTheTooltipsOfTheTable) {
    CComputerModule* screen = computer();
    ASSERT_NE(screen, nullptr);
    const struct {
        const CinWnd* window;
        const char* tooltip;
    } rows[] = {
        {screen->GetButton(CComputerModule::kInventoryButton), "Inventory Display"},
        {screen->GetButton(CComputerModule::kMainPanelButton), "Main Display"},
        {screen->GetButton(CComputerModule::kSlot1), "Module not activated"},
        {screen->GetButton(CComputerModule::kSlot2), "Module not activated"},
        {screen->GetButton(CComputerModule::kSlot3), "Module not activated"},
        {screen->GetButton(CComputerModule::kSlot4), "Module not activated"},
        {screen->GetButton(CComputerModule::kSlot7), "Module not activated"},
        {screen->GetButton(CComputerModule::kSlot8), "Module not activated"},
        {screen->GetButton(CComputerModule::kSlot5), "Module not activated"},
        {screen->GetGauge(0), "Current Health"},
        {screen->GetGauge(1), "Current Mental Fatigue"},
        {screen->GetGauge(2), "Current Physical Fatigue"},
        {screen->GetButton(CComputerModule::kInfoButton), "Info Screen"},
        {screen->GetButton(CComputerModule::kHeadingButton), ""},
        {screen->GetButton(CComputerModule::kSlot9), "Module not activated"},
        {screen->GetButton(CComputerModule::kSlot10), "Module not activated"},
    };
    for (const auto& row : rows) {
        // The tooltip labels this message because a null window has no name to give; the next
        // check can use the window's own name.
        ASSERT_NE(row.window, nullptr) << row.tooltip;
        EXPECT_STREQ(row.window->GetTooltip(), row.tooltip) << row.window->GetName();
    }
}

// SetTooltip remembers the last window it was called for and ignores a new text for that same
// window. A caller that wants to change the text of the window under the pointer must therefore
// pass another window, or null, in between.
TEST_F(ComputerTest, TheSameWindowTwiceKeepsTheFirstTooltip) {
    CComputerModule* screen = computer();
    ASSERT_NE(screen, nullptr);
    CinWnd* inventory = screen->GetButton(CComputerModule::kInventoryButton);
    CinWnd* info = screen->GetButton(CComputerModule::kInfoButton);
    screen->SetTooltip("first", inventory);
    EXPECT_STREQ(screen->GetTooltipBox()->Text(), "first");
    // The inventory button is still the remembered window, so "second" is dropped and the line
    // keeps "first".
    screen->SetTooltip("second", inventory);
    EXPECT_STREQ(screen->GetTooltipBox()->Text(), "first");
    screen->SetTooltip("third", info);
    EXPECT_STREQ(screen->GetTooltipBox()->Text(), "third");
    // Nothing under the pointer: the empty text and no window.
    screen->SetTooltip("", nullptr);
    EXPECT_STREQ(screen->GetTooltipBox()->Text(), "");
    // One window is remembered, not all those seen so far: coming back to the inventory button
    // after others writes its text again.
    screen->SetTooltip("first", inventory);
    EXPECT_STREQ(screen->GetTooltipBox()->Text(), "first");
}

// A layout without the module's windows leaves every member empty; nothing it is asked to do fails.
TEST_F(ComputerTest, WithoutItsWindowsEveryOperationDoesNothing) {
    // This module is built on the stack beside the one the UI manager holds, so that it can be
    // bound to a table of the test's own choosing.
    CComputerModule screen;
    // Bind receives a bare pointer without a length, so the table must have kSlots entries, even
    // when all of them are null.
    std::vector<CinWnd*> table(CComputerModule::kSlots, nullptr);
    screen.Bind(table.data());
    EXPECT_EQ(screen.GetSlideWindow(), nullptr);
    EXPECT_EQ(screen.GetTargetView(), nullptr);
    EXPECT_NE(debugLog().find("Computer screen: no computer panel (entry 0) in ui\\computer.ui"),
              std::string::npos);
    Structure shop(nullptr);
    // The type makes this a shop, so ShowTarget is asked for a case it would normally answer by
    // showing a view, not for a kind it passes over.
    shop.m_iType = Structure::kShop;
    screen.Show(true);
    screen.Show(false);
    screen.Update();
    screen.ShowTarget(1, &shop);
    screen.ShowTarget(0, nullptr);
    screen.ShowShopView(&shop);
    screen.ShowTavernView(&shop);
    screen.ShowTargetView(g_pPlayer);
    screen.ClearTargetView();
    screen.FadeOutTargetView();
    screen.OpenBackPack(nullptr);
    screen.FadeOutBackPackView();
    screen.SetBackPackOpenedByClick(true);
    screen.ClearBackPackSelection();
    screen.HideViews();
    screen.ShowPartyInvitation(g_pPlayer);
    screen.ShowTradeRequest(g_pPlayer);
    screen.ShowTradeProposal();
    screen.OpenShop(true);
    screen.ShowEffectValue(1.0f, true);
    screen.SetTooltip("text", nullptr);
    screen.OnClick(nullptr);
    screen.OnShopClosed();
    screen.OnTavernClosed();
    screen.OnTradeClosed();
    EXPECT_FALSE(screen.IsBackPackViewVisible());
    EXPECT_EQ(screen.GetHeadingButton(), nullptr);
    // A window of another type in a slot is not taken.
    CinWnd plain("plain", 0, 0, 10, 10, nullptr, nullptr);
    // The entry is not null, so a null check alone would accept it. The type has to be checked
    // before the window is taken as a sliding panel, since a plain window has none of that class's
    // members.
    table[CComputerModule::kPanel] = &plain;
    CComputerModule other;
    other.Bind(table.data());
    EXPECT_EQ(other.GetSlideWindow(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Wiring

TEST_F(ComputerTest, TheScreenCallsReachTheModuleAndAreSkippedWithoutIt) {
    // Both tables are filled locally and their entries called directly, so no server message is
    // needed. Each call is then judged by the state it leaves in the module.
    ASSERT_NO_FATAL_FAILURE(enterWorldWithCreatures());
    CComputerModule* screen = computer();
    NetScreenCalls calls;
    addScreenNetCalls(calls);
    LogicServices services;
    addScreenLogicServices(services);
    ASSERT_NE(calls.showTarget, nullptr);
    ASSERT_NE(calls.openShop, nullptr);
    ASSERT_NE(calls.showTavernLeaveButton, nullptr);
    ASSERT_NE(calls.showTradeRequest, nullptr);
    ASSERT_NE(calls.showTradeProposal, nullptr);
    ASSERT_NE(calls.showPartyInvitation, nullptr);
    ASSERT_NE(services.showEffectValue, nullptr);
    // The client's wiring connects them.
    EXPECT_EQ(netScreenCalls().showTarget, calls.showTarget);
    // Equal pointers show that the client's own table holds the same functions the local one was
    // filled with; two entries are compared as samples.
    EXPECT_EQ(netScreenCalls().showPartyInvitation, calls.showPartyInvitation);

    Structure shop(nullptr);
    shop.m_iId = 501;
    shop.m_iType = Structure::kShop;
    calls.showTarget(true, &shop);
    EXPECT_TRUE(screen->IsShopViewShown());
    EXPECT_EQ(screen->GetShopView()->GetTargetId(), 501);
    // False with no structure means that the player has left the place. The shop's page is not
    // open, so its view goes; with the page open it would stay.
    calls.showTarget(false, nullptr);
    EXPECT_FALSE(screen->IsShopViewShown());
    calls.showPartyInvitation(creature(4101));
    EXPECT_TRUE(screen->IsPartyInvitationShown());
    EXPECT_EQ(screen->GetPartyView()->GetTargetId(), 4101);
    calls.showTradeRequest(creature(4102));
    EXPECT_TRUE(screen->IsTradeRequestShown());
    EXPECT_EQ(screen->GetTradeOfferView()->GetTargetId(), 4102);
    EXPECT_STREQ(screen->GetTradeOfferView()->GetDescription(),
                 "Bessa of the cast wants to trade with you. Accept and continue?");
    // The second button is allowed first, so that finding it disallowed after the proposal can
    // only come from that call.
    screen->GetTargetView()->SetSecondAllowed(true);
    calls.showTradeProposal();
    EXPECT_FALSE(screen->GetTargetView()->IsSecondAllowed());
    calls.openShop(true);
    EXPECT_TRUE(screen->IsShopOpen());
    EXPECT_EQ(ui->GetDoUIResult(), 1);
    calls.showTavernLeaveButton(true);
    // The value is written with two decimals: 3.25 gives "3.25".
    services.showEffectValue(3.25f, true);
    EXPECT_STREQ(screen->GetEffectValueWindow()->GetText(), "3.25");
    services.showEffectValue(0.0f, false);
    EXPECT_FALSE(screen->GetEffectValueWindow()->IsVisible());

    // Without the module every entry is skipped.
    ui->SetModule(UIModuleKind::Computer, nullptr);
    // No expectation follows these calls: the test passes if they return without touching a module
    // that is not there.
    calls.showTarget(true, &shop);
    calls.showTarget(false, nullptr);
    calls.openShop(true);
    calls.showTavernLeaveButton(false);
    calls.showTradeRequest(creature(4102));
    calls.showTradeProposal();
    calls.showPartyInvitation(creature(4101));
    services.showEffectValue(1.0f, true);
    // The lookup can fail at two points, a manager without the module and no manager at all. The
    // calls above cover the first, the two after this line the second.
    g_pUI = nullptr;
    calls.showTarget(true, &shop);
    services.showEffectValue(1.0f, false);
    // Only the global was cleared, while the fixture still holds the manager. The global is put
    // back before the fixture takes the world and screens down.
    g_pUI = ui.get();
}

} // namespace
