// The top bar, the medic panel and the party panel as the game's loading makes them: their layouts read
// by the real loader with every slot of the type the module takes, the medic module let go once, the top
// bar's disabled slots, the party panel's row built from its templates, and the top bar's place.

#include "tests/screens/ScreenFixture.h"

#include "engine/D3DWrapper.h"
#include "screens/MedicModule.h"
#include "screens/PartyModule.h"
#include "screens/TopBarModule.h"
#include "ui/Button.h"
#include "ui/Frame.h"
#include "ui/ItemIcon.h"
#include "ui/PanelColors.h"
#include "ui/ProgressBar.h"
#include "ui/ScreenSteps.h"
#include "ui/SlideWindow.h"
#include "ui/StaticText.h"
#include "ui/UIModule.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// A child of the window by name, or null.
CinWnd* childNamed(const CinWnd* window, const char* name) {
    // Only direct children are compared, exactly and case-sensitively, and the first match wins. A
    // window one level deeper needs a second call on its own parent.
    for (int i = 0; i < window->GetChildCount(); ++i) {
        if (std::strcmp(window->GetChild(i)->GetName(), name) == 0) {
            return window->GetChild(i);
        }
    }
    return nullptr;
}

// Each LayoutCase runs as a test of its own on a fresh ScreenTest fixture, so one layout's failure
// does not stop the others.
class HudLayoutsTest : public ScreenTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(HudLayoutsTest, EverySlotHoldsAWindowOfItsType) {
    expectLayoutTypes(GetParam().file, GetParam().types);
}

// The first type of each case belongs to the panel's root: medic.ui starts with kWndArcSlide and
// party.ui with kWndSlide, which the tests below find again on the modules' root windows.
INSTANTIATE_TEST_SUITE_P(
    Hud, HudLayoutsTest,
    ::testing::Values(
        LayoutCase{"ui\\toppierdolnik.ui", {kWndPlain, kWndButton, kWndButton}},
        LayoutCase{"ui\\medic.ui",
                   {kWndArcSlide, kWndButton, kWndButton, kWndButton, kWndButton, kWndButton, kWndButton}},
        LayoutCase{"ui\\party.ui",
                   {kWndSlide, kWndPlain, kWndPlain, kWndPlain, kWndProgressBar, kWndProgressBar,
                    kWndProgressBar, kWndPlain, kWndPlain, kWndPlain, kWndPlain, kWndPlain, kWndPlain,
                    kWndFrame, kWndStaticText, kWndStaticText, kWndStaticText}}));

// The check works by absence: it passes when none of these texts is in the log. Keep them equal to
// the wording the loading writes, because a search for outdated text finds nothing and passes too.
TEST_F(ScreenTest, TheHudModulesBindEveryEntry) {
    const std::string log = debugLog();
    for (const char* name : {"Medic module: layout entry", "Top bar module: layout entry",
                             "Party module: layout entry", "(ui\\medic.ui) is not built yet",
                             "(ui\\toppierdolnik.ui) is not built yet", "(ui\\party.ui) is not built yet"}) {
        EXPECT_EQ(log.find(name), std::string::npos) << name << "\n" << log;
    }
}

// The panel is looked for in three ways, because an empty module slot alone would not show that
// its windows have gone: the slot, the list of windows, and a lookup of one of its buttons by
// name.
TEST_F(ScreenTest, TheMedicPanelIsReadAndLetGoOnce) {
    EXPECT_EQ(ui->GetMedicModule(), nullptr);
    for (int i = 0; i < ui->GetWindowCount(); ++i) {
        EXPECT_STRNE(ui->GetWindow(i)->GetName(), "MedicPanel");
    }
    EXPECT_EQ(findWindow("Medic1"), nullptr);
}

TEST_F(ScreenTest, TheMedicModuleHidesItsRootWhateverItIsAsked) {
    // The loading leaves the medic slot empty, so the test makes a module of its own. There is no
    // delete here because the slot owns the module once SetModule has it.
    auto* medic = new CMedicModule;
    ui->SetModule(UIModuleKind::Medic, medic);
    ui->LoadModuleLayout(medic, "ui\\medic.ui", CMedicModule::kSlots);
    EXPECT_EQ(medic->GetModuleId(), 2);
    ASSERT_NE(medic->GetRootWindow(), nullptr);
    EXPECT_EQ(medic->GetRootWindow()->GetType(), kWndArcSlide);
    EXPECT_FALSE(medic->GetRootWindow()->IsVisible());
    for (int i = 0; i < CMedicModule::kButtons; ++i) {
        ASSERT_NE(medic->GetButton(i), nullptr) << i;
    }
    // The root was already hidden after the layout was read, so asking for it to be shown is the
    // step that could change something.
    medic->Show(true);
    EXPECT_FALSE(medic->GetRootWindow()->IsVisible());
    // Its root leaves the list, as the loading does; emptying the slot deletes the module and the root.
    ui->RemoveWindow(medic->GetRootWindow());
    // This must come after RemoveWindow, or the window list would keep a pointer to a deleted
    // root. The medic pointer is dead from here on.
    ui->SetModule(UIModuleKind::Medic, nullptr);
}

TEST_F(ScreenTest, TheTopBarsSlotsStayDisabledWithTheirTooltip) {
    auto* topBar = module<CTopBarModule>(UIModuleKind::TopBar);
    ASSERT_NE(topBar, nullptr);
    EXPECT_EQ(topBar->GetModuleId(), 7);
    for (int i = 0; i < 2; ++i) {
        CButton* slot = topBar->GetSlotButton(i);
        ASSERT_NE(slot, nullptr);
        EXPECT_FALSE(slot->IsEnabled());
        EXPECT_STREQ(slot->GetTooltip(), "Module not activated");
    }
    EXPECT_EQ(topBar->GetPartyModule(), module<CPartyModule>(UIModuleKind::Party));
    // The comparison above would also hold if both pointers were null, so the party module is
    // checked for being there as well.
    EXPECT_NE(topBar->GetPartyModule(), nullptr);
    // Hidden until the game, shown by it.
    EXPECT_FALSE(topBar->GetRootWindow()->IsVisible());
    // A fatal assertion inside a helper returns only from that helper. The wrapper ends this test
    // too when entering the world fails.
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    EXPECT_TRUE(topBar->GetRootWindow()->IsVisible());
    EXPECT_NE(findWindow("TopBar"), nullptr);
    // A click on a slot does nothing.
    click("TopSlot1");
    // No expectation follows: the test only shows that the click and the frame after it run
    // through.
    frame();
}

TEST_F(ScreenTest, TheTopBarStaysCentredAtTheTop) {
    CinWnd* root = moduleRoot(ui->GetTopBarModule());
    ASSERT_NE(root, nullptr);
    FRect screen;
    root->GetScreenRect(screen);
    // With a panel 200 wide on a screen 800 wide, the left edge is (800 - 200) / 2 = 300.
    EXPECT_FLOAT_EQ(screen.left, (800.0f - 200.0f) / 2.0f);
    EXPECT_FLOAT_EQ(screen.top, 0.0f);
    g_D3DWrapper.m_DisplayMode.Width = 1024;
    g_D3DWrapper.m_DisplayMode.Height = 768;
    // Writing the display mode moves nothing by itself; the windows take their new places in this
    // call. The panel stays 200 wide, so its left edge becomes (1024 - 200) / 2 = 412.
    ui->RescaleWindows();
    root->GetScreenRect(screen);
    EXPECT_FLOAT_EQ(screen.left, (1024.0f - 200.0f) / 2.0f);
    EXPECT_FLOAT_EQ(screen.top, 0.0f);
}

TEST_F(ScreenTest, ThePartyPanelBuildsOneSlotFromItsTemplates) {
    auto* party = module<CPartyModule>(UIModuleKind::Party);
    ASSERT_NE(party, nullptr);
    EXPECT_EQ(party->GetModuleId(), 24);
    // The layout: columns at 370, 300 and 230 (60 wide), moved by -0.5.
    EXPECT_FLOAT_EQ(party->GetSpacing(), 60.0f);
    // The anchor is one spacing to the right of where the left column starts with one member:
    // 229.5 + 60 = 289.5.
    EXPECT_FLOAT_EQ(party->GetAnchor(), 229.5f + 60.0f);
    ASSERT_EQ(party->GetMemberCount(), 1);
    const CPartyModule::MemberSlot& member = party->GetMember(0);
    CinWnd* root = party->GetRootWindow();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(member.window->GetParent(), root);
    EXPECT_STREQ(member.window->GetName(), "MiddlePartyWnd");
    // The middle column's 300 less 0.5 gives 299.5, and its width of 60 puts the right edge at
    // 359.5.
    EXPECT_EQ(rectOf(member.window), (FRect{299.5f, 3.5f, 359.5f, 65.5f}));
    EXPECT_STREQ(member.window->GetStateTextureName(0), "pty_column.tga");
    EXPECT_EQ(member.bar->GetParent(), member.window);
    EXPECT_STREQ(member.bar->GetName(), "MiddlePartyProgress");
    EXPECT_EQ(member.bar->GetPosition(), 100);
    EXPECT_EQ(member.barBackground->GetParent(), member.bar);
    EXPECT_EQ(member.barBackground->GetColor(), 0xFF000000u);
    // A greater depth lies further back, so the black background is drawn behind the bar although
    // it is the bar's child.
    EXPECT_FLOAT_EQ(member.barBackground->GetDepth(), member.bar->GetDepth() + 0.01f);
    EXPECT_STREQ(member.portrait->GetName(), "MiddlePartyPortrait");
    // The place is relative to the column, which itself starts at 299.5: a square of 32 by 32.
    EXPECT_EQ(rectOf(member.portrait), (FRect{14, 8, 46, 40}));
    EXPECT_EQ(member.portrait->GetSelectionFrame(), member.selection);
    EXPECT_STREQ(member.selection->GetName(), "InventorySelectionWindow");
    EXPECT_EQ(member.background->GetColor(), g_dwPanelColor);
    // The left column at anchor - 1 spacing; the frame and the text line after it.
    EXPECT_FLOAT_EQ(rectOf(party->GetColumn(CPartyModule::kLeft)).left, 229.5f);
    EXPECT_FLOAT_EQ(rectOf(party->GetFrame()).left, 229.5f + 1.0f);
    const FRect text = rectOf(party->GetTextLine());
    EXPECT_FLOAT_EQ(text.left, 229.5f + 15.0f);
    EXPECT_STREQ(party->GetTextLine()->GetText(), "Tescik tekstu.");
    // The template left the panel; the spare texts and the icon places are gone, item icons in their
    // places (not in the columns' child lists).
    EXPECT_EQ(childNamed(root, "MiddleTemplate"), nullptr);
    EXPECT_EQ(childNamed(root, "SpareText1"), nullptr);
    EXPECT_EQ(childNamed(root, "SpareText2"), nullptr);
    CinWnd* right = party->GetColumn(CPartyModule::kRight);
    EXPECT_EQ(childNamed(right, "RightIconPlace"), nullptr);
    // The background hangs under the bar and not under the column, so the bar has to be found
    // first.
    CinWnd* rightBar = childNamed(right, "RightProgress");
    ASSERT_NE(rightBar, nullptr);
    EXPECT_NE(childNamed(rightBar, "ProgressBackground"), nullptr);
    CItemIcon* icon = party->GetIcon(CPartyModule::kRight);
    ASSERT_NE(icon, nullptr);
    EXPECT_STREQ(icon->GetName(), "RightPartyIcon");
    // The icon names the column as its parent although the column does not list it as a child, so
    // childNamed on the column would not find it.
    EXPECT_EQ(icon->GetParent(), right);
    EXPECT_EQ(rectOf(icon), (FRect{14, 8, 46, 40}));
    // Selection 0 goes with the right icon and selection 1 with the left one.
    EXPECT_EQ(icon->GetSelectionFrame(), party->GetSelection(0));
    EXPECT_EQ(party->GetIcon(CPartyModule::kLeft)->GetSelectionFrame(), party->GetSelection(1));
    EXPECT_FALSE(root->IsVisible());
    EXPECT_EQ(party->GetMarkedIcon(), nullptr);
    // A second slot one spacing further left; the left column follows.
    party->AddMemberSlot();
    ASSERT_EQ(party->GetMemberCount(), 2);
    EXPECT_FLOAT_EQ(rectOf(party->GetMember(1).window).left, 299.5f - 60.0f);
    // Two members now: 289.5 - 2 * 60 = 169.5, and the frame follows at 170.5. The anchor itself
    // does not move.
    EXPECT_FLOAT_EQ(rectOf(party->GetColumn(CPartyModule::kLeft)).left, 289.5f - 120.0f);
    EXPECT_FLOAT_EQ(rectOf(party->GetFrame()).left, 289.5f - 120.0f + 1.0f);
}

TEST_F(ScreenTest, APressedPartyIconIsMarkedUntilPressedAgain) {
    auto* party = module<CPartyModule>(UIModuleKind::Party);
    ASSERT_NE(party, nullptr);
    CItemIcon* right = party->GetIcon(CPartyModule::kRight);
    CItemIcon* left = party->GetIcon(CPartyModule::kLeft);
    // The handler is called directly, so the panel need not be visible or under the mouse.
    party->OnPress(right);
    EXPECT_TRUE(right->IsMarked());
    EXPECT_EQ(party->GetMarkedIcon(), right);
    // At most one icon is marked: pressing another one takes the mark from the first, and pressing
    // the marked one again clears it.
    party->OnPress(left);
    EXPECT_FALSE(right->IsMarked());
    EXPECT_TRUE(left->IsMarked());
    party->OnPress(left);
    EXPECT_FALSE(left->IsMarked());
    EXPECT_EQ(party->GetMarkedIcon(), nullptr);
    // Other windows are not icons.
    party->OnPress(party->GetFrame());
    EXPECT_EQ(party->GetMarkedIcon(), nullptr);
}

TEST_F(ScreenTest, ThePartyPanelSlidesWhenShown) {
    auto* party = module<CPartyModule>(UIModuleKind::Party);
    ASSERT_NE(party, nullptr);
    auto* root = dynamic_cast<CSlideWindow*>(party->GetRootWindow());
    ASSERT_NE(root, nullptr);
    party->Show(true);
    EXPECT_TRUE(party->IsVisible());
    // This is checked right after Show with no frame in between, while the slide has only begun.
    EXPECT_TRUE(root->IsMoving());
}

} // namespace
