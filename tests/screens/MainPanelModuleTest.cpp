// The main panel on the test's clock: what Bind makes of "ui\mainpanel.ui", the pages shown by code and
// by the tabs, the Deactivator, the presses ignored while a shop or tavern is open, the trading pages
// and the separator, the page numbers, the Gear key and the computer screen's button, and the UI
// deleted with every page adopted.

#include "tests/screens/GearFixture.h"

#include "net/NetScreens.h"
#include "net/Party.h"
#include "screens/ComputerModule.h"
#include "screens/InventoryModule.h"
#include "screens/ItemInfoWnd.h"
#include "screens/PartyMainPanelModule.h"
#include "screens/ScreenCalls.h"
#include "screens/WorldMapHud.h"
#include "ui/Button.h"
#include "ui/Frame.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"

#include <memory>
#include <string>

namespace {

using Page = CMainPanelModule::Page;

class MainPanelTest : public GearTest {
protected:
    // Pages standing in for the trading pages and the statistics, handed to the loaded panel.
    void adoptPages() {
        shop = std::make_unique<RecordingPage>(*ui, "ShopRoot");
        trade = std::make_unique<RecordingPage>(*ui, "TradeRoot");
        tavern = std::make_unique<RecordingPage>(*ui, "TavernRoot");
        arena = std::make_unique<RecordingPage>(*ui, "ArenaRoot");
        stats = std::make_unique<RecordingPage>(*ui, "StatsRoot");
        mainPanel()->SetShopModule(shop.get());
        mainPanel()->SetTradeModule(trade.get());
        mainPanel()->SetTavernModule(tavern.get());
        mainPanel()->SetArenaModule(arena.get());
        mainPanel()->SetStatsModule(stats.get());
    }
    CTextButton* tab(int i) const { return mainPanel()->GetTab(i); }
    bool equipmentShown() const { return equipment()->GetRootWindow()->IsVisible(); }

    std::unique_ptr<RecordingPage> shop, trade, tavern, arena, stats;
};

TEST_F(MainPanelTest, BindExchangesTheSlidesPositionsAndMakesTheTabsAndTheSeparator) {
    CMainPanelModule* panel = mainPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetModuleId(), 6);
    ASSERT_NE(slide(), nullptr);
    EXPECT_STREQ(slide()->GetName(), "MainPanel");
    // The layout's second position (10, -480) is the rest; the first (10, 40) is where it slides.
    EXPECT_FLOAT_EQ(slide()->GetFirstX(), 10.0f);
    EXPECT_FLOAT_EQ(slide()->GetFirstY(), -480.0f);
    EXPECT_EQ(slide()->GetTargetY(), 40);
    // Because the two positions are exchanged, "first" is the hidden rest position at y -480 and
    // the slide's target is y 40. Reading this flag as "on screen" would turn round the position
    // checks in the tests below.
    EXPECT_TRUE(slide()->IsInFirstPosition());
    EXPECT_FALSE(slide()->IsVisible());
    ASSERT_NE(panel->GetDeactivator(), nullptr);
    EXPECT_STREQ(panel->GetDeactivator()->GetTooltip(), "Deactivator");
    EXPECT_STREQ(panel->GetDeactivator()->GetCollisionName(), "");
    const char* captions[] = {"Gear", "Statistics", "Party"};
    // With a width of 65 the first tab ends at 85.5 and the second at 155, which leaves gaps of
    // 4.5 and 5 before the next one; the first left edge is not a whole number.
    const float lefts[] = {20.5f, 90.0f, 160.0f};
    for (int i = 0; i < CMainPanelModule::kTabButtons; ++i) {
        ASSERT_NE(tab(i), nullptr) << i;
        char caption[32];
        tab(i)->GetText(caption, sizeof(caption));
        EXPECT_STREQ(caption, captions[i]);
        EXPECT_STREQ(tab(i)->GetName(), "MainPanelButton");
        EXPECT_EQ(tab(i)->GetParent(), slide());
        const FRect r = rectOf(tab(i));
        EXPECT_FLOAT_EQ(r.left, lefts[i]);
        EXPECT_FLOAT_EQ(r.top, 45.0f);
        EXPECT_FLOAT_EQ(r.Width(), 65.0f);
        EXPECT_FLOAT_EQ(r.Height(), 20.0f);
        // Depths are compared as offsets from the slide window, so the check holds whatever depth
        // the layout gives the panel; the tabs sit 0.05 from it and the separator only 0.001.
        EXPECT_FLOAT_EQ(tab(i)->GetDepth(), slide()->GetDepth() + 0.05f);
        EXPECT_EQ(tab(i)->GetMode(), CButton::kToggleButton);
        // State 1 is the pressed look. Exactly one tab starts pressed, and it has to agree with
        // GetSelectedTab() below.
        EXPECT_EQ(tab(i)->GetTextureState(), i == 0 ? 1 : 0);
        EXPECT_EQ(tab(i)->GetFontSize(), -9);
    }
    EXPECT_EQ(tab(CMainPanelModule::kTacticMapTab), nullptr) << "no button for the tactic map's tab";
    EXPECT_EQ(panel->GetSelectedTab(), tab(CMainPanelModule::kGearTab));
    CFrame* separator = panel->GetSeparator();
    ASSERT_NE(separator, nullptr);
    // The module's root window is the separator frame, not the slide window, so code that means
    // the whole panel has to go through the slide window.
    EXPECT_EQ(panel->GetRootWindow(), separator);
    EXPECT_STREQ(separator->GetName(), "iconframe");
    const FRect line = rectOf(separator);
    EXPECT_FLOAT_EQ(line.left, 10.0f);
    EXPECT_FLOAT_EQ(line.top, 70.0f);
    EXPECT_FLOAT_EQ(line.right, 370.0f);
    EXPECT_FLOAT_EQ(separator->GetDepth(), slide()->GetDepth() + 0.001f);
    // The party page on the slide window, hidden; the equipment page adopted and current.
    ASSERT_NE(panel->GetPartyPage(), nullptr);
    EXPECT_EQ(panel->GetPageModule(Page::kPartyPage), panel->GetPartyPage());
    EXPECT_EQ(panel->GetPartyPage()->GetWindow()->GetParent(), slide());
    EXPECT_FALSE(panel->GetPartyPage()->GetWindow()->IsVisible());
    EXPECT_FALSE(panel->IsPartyPageShown());
    EXPECT_EQ(panel->GetCurrentPage(), equipment());
    EXPECT_EQ(panel->GetPageModule(Page::kEquipmentPage), equipment());
    EXPECT_EQ(equipment()->GetRootWindow()->GetParent(), slide());
    EXPECT_EQ(panel->GetPage(), 0);
    EXPECT_EQ(debugLog().find("Main panel module: layout entry"), std::string::npos);
}

TEST_F(MainPanelTest, TheGearPageSlidesOutAndShowPageThreeChangesNothing) {
    // The call comes while the panel is retracted and hidden, so a code 3 handled like a real page
    // would show up within the next frame as a visible or moving slide window.
    mainPanel()->ShowPage(Page::kEmptyPage);
    frame();
    EXPECT_FALSE(slide()->IsVisible());
    EXPECT_FALSE(slide()->IsMoving());
    EXPECT_FALSE(equipmentShown());
    // A failed ASSERT inside a helper returns only from that helper; the macro makes the test stop
    // as well instead of checking a panel that is still moving.
    ASSERT_NO_FATAL_FAILURE(panelOut());
    EXPECT_TRUE(slide()->IsVisible());
    EXPECT_TRUE(mainPanel()->IsVisible());
    EXPECT_TRUE(equipmentShown());
    const FRect out = screenRect(slide());
    EXPECT_FLOAT_EQ(out.left, 10.0f);
    EXPECT_FLOAT_EQ(out.top, 40.0f);
    for (int i = 0; i < CMainPanelModule::kTabButtons; ++i) {
        EXPECT_TRUE(tab(i)->IsVisible()) << i;
    }
    EXPECT_TRUE(mainPanel()->GetSeparator()->IsVisible());
    // The adopted page moves with the panel: the layout's (10, 100) on the panel.
    const FRect page = screenRect(equipment()->GetRootWindow());
    // The page's place is relative to its parent: 10 + 10 = 20 across and 40 + 100 = 140 down,
    // with the panel out at (10, 40).
    EXPECT_FLOAT_EQ(page.left, 20.0f);
    EXPECT_FLOAT_EQ(page.top, 140.0f);
    // Any other code slides it back and hides every page.
    mainPanel()->ShowPage(8);
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    EXPECT_TRUE(slide()->IsInFirstPosition());
    EXPECT_FALSE(mainPanel()->IsVisible());
    EXPECT_FALSE(equipmentShown());
}

TEST_F(MainPanelTest, TheSelectedTabPressedAgainStaysPressedAndTheTabsShowTheirPages) {
    adoptPages();
    ASSERT_NO_FATAL_FAILURE(panelOut());
    // The tabs are toggle buttons, so a second press on the selected one would release it. The
    // panel has to keep it pressed, or the page would stay up with no tab marked.
    click(tab(CMainPanelModule::kGearTab));
    frame();
    EXPECT_EQ(tab(CMainPanelModule::kGearTab)->GetTextureState(), 1);
    EXPECT_EQ(mainPanel()->GetSelectedTab(), tab(CMainPanelModule::kGearTab));
    EXPECT_EQ(mainPanel()->GetPage(), 0);
    EXPECT_TRUE(equipmentShown());

    click(tab(CMainPanelModule::kStatsTab));
    frame();
    EXPECT_EQ(tab(CMainPanelModule::kGearTab)->GetTextureState(), 0);
    EXPECT_EQ(tab(CMainPanelModule::kStatsTab)->GetTextureState(), 1);
    EXPECT_EQ(mainPanel()->GetPage(), 1);
    EXPECT_EQ(stats->shows.back(), true);
    EXPECT_FALSE(equipment()->IsVisible());
    click(tab(CMainPanelModule::kStatsTab));
    frame();
    EXPECT_EQ(tab(CMainPanelModule::kStatsTab)->GetTextureState(), 1);
    EXPECT_EQ(mainPanel()->GetSelectedTab(), tab(CMainPanelModule::kStatsTab));

    // The party page the panel made.
    click(tab(CMainPanelModule::kPartyTab));
    frame();
    EXPECT_EQ(tab(CMainPanelModule::kStatsTab)->GetTextureState(), 0);
    EXPECT_EQ(tab(CMainPanelModule::kPartyTab)->GetTextureState(), 1);
    ASSERT_NE(mainPanel()->GetPartyPage(), nullptr);
    EXPECT_EQ(mainPanel()->GetCurrentPage(), mainPanel()->GetPartyPage());
    EXPECT_EQ(mainPanel()->GetPage(), 5);
    EXPECT_TRUE(mainPanel()->IsPartyPageShown());
    EXPECT_EQ(stats->shows.back(), false);
    EXPECT_FALSE(slide()->IsInFirstPosition());

    // The last chosen tab's page again after the panel went back.
    click(tab(CMainPanelModule::kStatsTab));
    // The flag chooses the direction: false retracts the panel and hides the page, true brings it
    // out again. The selected tab outlasts the retraction, so the page that returns is code 1, the
    // Statistics, and not the Gear page.
    mainPanel()->ShowLastPage(false);
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    EXPECT_TRUE(slide()->IsInFirstPosition());
    EXPECT_EQ(stats->shows.back(), false);
    mainPanel()->ShowLastPage(true);
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    EXPECT_EQ(mainPanel()->GetPage(), 1);
    EXPECT_EQ(stats->shows.back(), true);
}

// The statistics switch made its two buttons on the slide window: the Statistics tab shows them with
// its page, the Gear tab hides them again.
TEST_F(MainPanelTest, TheStatisticsTabShowsTheSwitchAndItsButtons) {
    // This local hides the fixture's member of the same name, which is null here because
    // adoptPages is not called; the test needs the real switch module that made the two buttons.
    CUIModule* stats = mainPanel()->GetPageModule(Page::kStatsPage);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(stats, ui->GetStatsSwitchModule());
    ASSERT_NO_FATAL_FAILURE(panelOut());
    CinWnd* base = nullptr;
    CinWnd* protection = nullptr;
    // The buttons are found by name among the slide window's children. Each conditional keeps the
    // earlier find when the name differs, so one pass fills both pointers in whatever order the
    // children stand.
    for (int i = 0; i < slide()->GetChildCount(); ++i) {
        const std::string name = slide()->GetChild(i)->GetName();
        base = name == "BaseStats" ? slide()->GetChild(i) : base;
        protection = name == "ProtectionStats" ? slide()->GetChild(i) : protection;
    }
    ASSERT_NE(base, nullptr);
    ASSERT_NE(protection, nullptr);
    EXPECT_FALSE(base->IsVisible());
    click(tab(CMainPanelModule::kStatsTab));
    frameFor(300);
    EXPECT_EQ(mainPanel()->GetPage(), 1);
    EXPECT_TRUE(stats->IsVisible());
    EXPECT_TRUE(base->IsVisible());
    EXPECT_TRUE(protection->IsVisible());
    EXPECT_FALSE(equipmentShown());
    click(tab(CMainPanelModule::kGearTab));
    frameFor(300);
    EXPECT_EQ(mainPanel()->GetPage(), 0);
    EXPECT_FALSE(base->IsVisible());
    EXPECT_FALSE(protection->IsVisible());
    EXPECT_TRUE(equipmentShown());
}

// The player logic's party refresh reaches the party page the panel made.
TEST_F(MainPanelTest, ThePartyRefreshFillsThePartyPage) {
    // The callback is taken from the same table that the screens fill for the network side, so the
    // test covers the wiring as well as the page.
    NetScreenCalls calls;
    addScreenNetCalls(calls);
    ASSERT_NE(calls.partyRefresh, nullptr);
    CPartyMainPanelModule* page = mainPanel()->GetPartyPage();
    auto* party = new CParty;
    party->m_iCount = 1;
    party->m_aMembers[0] = PartyMember{g_pPlayer->m_iId, 90, 0.5f};
    // The player's old party is deleted before its pointer is overwritten, and deleting a null one
    // does nothing. The new party has one member, so row 0 must show and row 1 must not.
    delete g_pPlayer->m_pParty;
    g_pPlayer->m_pParty = party;
    calls.partyRefresh();
    EXPECT_TRUE(page->GetRowText(0)->IsVisible());
    EXPECT_FALSE(page->GetRowText(1)->IsVisible());
    // With no main panel registered the refresh must simply return. Nothing is compared
    // afterwards; getting past the call is the check.
    ui->SetModule(UIModuleKind::MainPanel, nullptr);
    calls.partyRefresh();
}

TEST_F(MainPanelTest, TheDeactivatorWaitsForTheTradePageElseSlidesThePanelBackAndHidesEveryPage) {
    adoptPages();
    ASSERT_NO_FATAL_FAILURE(panelOut());
    // The trade window is made visible directly and not through OpenTrade, so the current page
    // remains the equipment. What holds the Deactivator back is therefore the trade page being up,
    // not its being current.
    showAtOnce(trade->GetRootWindow(), true);
    click(mainPanel()->GetDeactivator());
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    EXPECT_FALSE(slide()->IsInFirstPosition()) << "the trade page is up";
    EXPECT_TRUE(equipmentShown());
    EXPECT_EQ(mainPanel()->GetPage(), 0);

    showAtOnce(trade->GetRootWindow(), false);
    // The records are emptied so that the comparison below counts only this press: exactly one
    // hide for each page, including those that were not showing. No call at all, or a second one,
    // would fail it.
    for (RecordingPage* page : {shop.get(), trade.get(), tavern.get(), arena.get(), stats.get()}) {
        page->shows.clear();
    }
    click(mainPanel()->GetDeactivator());
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    EXPECT_TRUE(slide()->IsInFirstPosition());
    EXPECT_FALSE(mainPanel()->IsVisible());
    EXPECT_FALSE(equipmentShown());
    for (RecordingPage* page : {shop.get(), trade.get(), tavern.get(), arena.get(), stats.get()}) {
        EXPECT_EQ(page->shows, std::vector<bool>{false}) << page->GetRootWindow()->GetName();
    }
}

TEST_F(MainPanelTest, NothingChangesWhileAShopOrTavernIsOpen) {
    adoptPages();
    ASSERT_NO_FATAL_FAILURE(panelOut());
    g_bShopOrTavernOpen = true;
    click(tab(CMainPanelModule::kStatsTab));
    click(mainPanel()->GetDeactivator());
    // The flag stays set until a slide wrongly started by either press would have finished, and is
    // cleared before the checks because it is a global.
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    g_bShopOrTavernOpen = false;
    EXPECT_FALSE(slide()->IsInFirstPosition());
    EXPECT_EQ(mainPanel()->GetSelectedTab(), tab(CMainPanelModule::kGearTab));
    EXPECT_EQ(mainPanel()->GetPage(), 0);
    EXPECT_TRUE(stats->shows.empty() || !stats->shows.back());
    EXPECT_TRUE(equipmentShown());
}

TEST_F(MainPanelTest, TheTradingPagesReplaceTheTabRowAndTheTabPagesBringTheSeparatorBack) {
    adoptPages();
    mainPanel()->OpenShop(true);
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    EXPECT_FALSE(slide()->IsInFirstPosition());
    EXPECT_EQ(shop->shows.back(), true);
    EXPECT_EQ(mainPanel()->GetCurrentPage(), shop.get());
    // GetPage() therefore cannot tell the shop from the equipment; code that needs the difference
    // has to compare GetCurrentPage().
    EXPECT_EQ(mainPanel()->GetPage(), 0) << "a trading page counts as the Gear page";
    EXPECT_FALSE(mainPanel()->GetSeparator()->IsVisible());
    for (int i = 0; i < CMainPanelModule::kTabButtons; ++i) {
        EXPECT_FALSE(tab(i)->IsVisible()) << i;
    }
    EXPECT_FALSE(equipmentShown());
    // Closing the shop hides its page only.
    mainPanel()->OpenShop(false);
    EXPECT_EQ(shop->shows.back(), false);
    EXPECT_FALSE(slide()->IsInFirstPosition());

    mainPanel()->ShowPage(Page::kEquipmentPage);
    frameFor(300);
    EXPECT_TRUE(mainPanel()->GetSeparator()->IsVisible());
    for (int i = 0; i < CMainPanelModule::kTabButtons; ++i) {
        EXPECT_TRUE(tab(i)->IsVisible()) << i;
    }

    mainPanel()->OpenTavern(true);
    EXPECT_EQ(tavern->shows.back(), true);
    EXPECT_EQ(mainPanel()->GetCurrentPage(), tavern.get());
    // Opening a second trading page without closing the first must hide the first, so that the two
    // do not share the panel.
    mainPanel()->OpenTrade(true);
    EXPECT_EQ(tavern->shows.back(), false);
    EXPECT_EQ(trade->shows.back(), true);
    // The trade's end hides the whole panel.
    mainPanel()->OpenTrade(false);
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    EXPECT_TRUE(slide()->IsInFirstPosition());
    EXPECT_EQ(trade->shows.back(), false);
}

TEST(MainPanelPages, GetPageGivesTheCodeOfTheCurrentPageOrZero) {
    // This panel is built without Bind, so it has no slide window, tabs or party page. The page
    // calls below must cope with all of these being null.
    CMainPanelModule panel;
    EXPECT_EQ(panel.GetPage(), 0) << "no page";
    struct StubPage : CUIModule {};
    StubPage equipment, stats, shop, trade, tavern, map;
    CinWnd mapPanel("TacticMap", 0, 0, 10, 10, nullptr, nullptr);
    panel.SetShopModule(&shop);
    panel.SetTradeModule(&trade);
    panel.SetTavernModule(&tavern);
    panel.SetStatsModule(&stats);
    panel.SetTacticMapModule(&map, &mapPanel);
    EXPECT_EQ(panel.GetPage(), 0) << "no equipment page";
    EXPECT_EQ(mapPanel.GetParent(), nullptr) << "a panel without its slide window adopts onto none";
    const struct {
        int shown;
        int page;
    } cases[] = {{1, 1}, {7, 7}, {2, 0}, {4, 0}, {6, 0}, {5, 0}};
    for (const auto& c : cases) {
        panel.ShowPage(c.shown);
        EXPECT_EQ(panel.GetPage(), c.page) << "page " << c.shown;
    }
    // Adopting an equipment page makes it current at once, without a ShowPage call, even though
    // other pages were shown before.
    panel.SetEquipmentModule(&equipment);
    EXPECT_EQ(panel.GetCurrentPage(), &equipment);
    EXPECT_EQ(panel.GetPage(), 0);
}

TEST_F(MainPanelTest, ThePageShownIsUpdatedWhileItIsTheEquipmentOrTheStatistics) {
    RecordingPage gear(*ui, "GearRoot");
    adoptPages();
    mainPanel()->SetEquipmentModule(&gear);
    // Each call refreshes at most the page being shown. Over the three calls the counts go gear 1
    // and statistics 0, then 1 and 1, and stay there for the party page.
    mainPanel()->UpdatePageShown();
    EXPECT_EQ(gear.updates, 1);
    EXPECT_EQ(stats->updates, 0);
    mainPanel()->ShowPage(Page::kStatsPage);
    mainPanel()->UpdatePageShown();
    EXPECT_EQ(gear.updates, 1);
    EXPECT_EQ(stats->updates, 1);
    // The party page is refreshed by the party's changes only.
    mainPanel()->ShowPage(Page::kPartyPage);
    mainPanel()->UpdatePageShown();
    EXPECT_EQ(gear.updates, 1);
    EXPECT_EQ(stats->updates, 1);
}

TEST_F(MainPanelTest, PagesHiddenAtOnceIncludeTheEquipmentsInformationWindow) {
    adoptPages();
    ASSERT_NO_FATAL_FAILURE(panelOut());
    // The shop window is shown behind the panel's back while the equipment is current, so two
    // pages are up and hiding only the current one would not be enough.
    showAtOnce(shop->GetRootWindow(), true);
    ASSERT_TRUE(equipment()->GetStatsView()->IsVisible());
    mainPanel()->HidePagesAtOnce();
    // The cast gives the list's elements one common type; the information window's pointer is of a
    // derived class, and the list could not be deduced from mixed pointer types.
    for (const CinWnd* window : {equipment()->GetRootWindow(),
                                 static_cast<CinWnd*>(equipment()->GetStatsView()), shop->GetRootWindow()}) {
        EXPECT_FALSE(window->IsVisible()) << window->GetName();
        // A window that was merely told to fade out could still be drawn for some frames, so the
        // fade must not be running either.
        EXPECT_FALSE(window->IsFading()) << window->GetName();
    }
    // The in-game screens switched off and on again show the current page again.
    ui->EnableGameUi(false);
    ui->EnableGameUi(true);
    frameFor(600);
    EXPECT_TRUE(equipmentShown());
}

// The UI manager deletes its windows from the last to the first: every adopted page window goes before
// the panel's slide window, which it names as its parent.
TEST_F(MainPanelTest, TheInterfaceGoesWithEveryPageAdopted) {
    adoptPages();
    RecordingPage map(*ui, "TacticMapRoot");
    mainPanel()->SetTacticMapModule(&map, map.GetRootWindow());
    ASSERT_NO_FATAL_FAILURE(panelOut());
    for (int code : {0, 2, 4, 6, 7}) {
        EXPECT_EQ(mainPanel()->GetPageWindow(code)->GetParent(), slide()) << code;
    }
    // As the client's shut-down: the map display first, then the UI manager.
    g_pWindowInput = nullptr;
    releaseWorldMapHud();
    g_pUI = nullptr;
    // The deletion itself is the check, as a wrong order would touch a window already freed. The
    // page modules are still alive here: `map` is a local and the others belong to the fixture.
    ui.reset();
}

TEST_F(MainPanelTest, TheGearKeySlidesThePanelOutAndBackOnTheTabChosenLast) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    EXPECT_TRUE(slide()->IsVisible()) << "the game's entry shows the panel, retracted";
    EXPECT_TRUE(slide()->IsInFirstPosition());
    type("e");
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    EXPECT_FALSE(slide()->IsInFirstPosition());
    EXPECT_TRUE(equipmentShown());
    EXPECT_EQ(findWindow("HeadIcon"), equipment()->IconOfSlot(0));
    type("e");
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    EXPECT_TRUE(slide()->IsInFirstPosition());
    EXPECT_FALSE(equipmentShown());
    // The key opens the page of the tab chosen last (README's keys table): Gear at first, then the
    // Statistics or Party page once its tab was pressed.
    const struct {
        int tab;
        int page;
    } cases[] = {{CMainPanelModule::kStatsTab, CMainPanelModule::kStatsPage},
                 {CMainPanelModule::kPartyTab, CMainPanelModule::kPartyPage},
                 {CMainPanelModule::kGearTab, CMainPanelModule::kEquipmentPage}};
    // Each round starts and ends retracted: out, press the tab, back, out again to read the page,
    // back. Ending on the Gear tab shows that the remembered choice can also return to the first
    // page.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        type("e");
        ASSERT_NO_FATAL_FAILURE(slideEnds());
        click(tab(c.tab));
        frame();
        type("e");
        ASSERT_NO_FATAL_FAILURE(slideEnds());
        EXPECT_TRUE(slide()->IsInFirstPosition());
        type("e");
        ASSERT_NO_FATAL_FAILURE(slideEnds());
        EXPECT_FALSE(slide()->IsInFirstPosition());
        EXPECT_EQ(mainPanel()->GetPage(), c.page);
        type("e");
        ASSERT_NO_FATAL_FAILURE(slideEnds());
    }
}

// F5 twice shows what showed before: in a fresh session no main panel (the player never opened it), after
// the Gear key its page, and the inventory after its key.
TEST_F(MainPanelTest, UiOffAndOnShowsWhatShowedBefore) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    auto* inventory = module<CInventoryModule>(UIModuleKind::Inventory);
    ASSERT_NE(inventory, nullptr);
    const auto shown = [&] {
        // Visibility alone does not mean the panel is out, since entering the game shows it
        // retracted; the position has to be asked too.
        return std::vector<bool>{slide()->IsVisible() && !slide()->IsInFirstPosition(), equipmentShown(),
                                 inventory->GetSlideWindow()->IsVisible()};
    };
    // The rounds build on each other: the panel opened by "e" is still out when "i" adds the
    // inventory, so the last round has to restore both.
    for (const char* key : {"", "e", "i"}) {
        SCOPED_TRACE(std::string("opened by \"") + key + "\"");
        if (*key) {
            type(key);
            ASSERT_NO_FATAL_FAILURE(slideEnds());
        }
        const std::vector<bool> before = shown();
        EXPECT_EQ(before[0], *key != '\0');
        tap(SDL_SCANCODE_F5);
        frame();
        ASSERT_FALSE(ui->m_bGameUiOn);
        // The extra parentheses keep the commas of the braced list from being read as separate
        // macro arguments.
        EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
        tap(SDL_SCANCODE_F5);
        frame();
        ASSERT_TRUE(ui->m_bGameUiOn);
        ASSERT_NO_FATAL_FAILURE(slideEnds());
        EXPECT_EQ(shown(), before);
    }
}

TEST_F(MainPanelTest, TheComputerScreensButtonTogglesThePanelAndItsTradingCallsOpenThePages) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    auto* computer = module<CComputerModule>(UIModuleKind::Computer);
    ASSERT_NE(computer, nullptr);
    CinWnd* button = computer->GetButton(CComputerModule::kMainPanelButton);
    ASSERT_NE(button, nullptr);
    CSlideWindow* hud = computer->GetSlideWindow();
    // Unlike the main panel, the computer's slide window is on the screen in its first position.
    // It has to be there before the click, or the button would not be under the mouse.
    if (!hud->IsInFirstPosition()) {
        hud->Transit();
    }
    ASSERT_TRUE(frameUntil([&] { return !hud->IsMoving() && hud->IsInFirstPosition(); }, 100));
    frameFor(600);
    click(button);
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    EXPECT_FALSE(slide()->IsInFirstPosition());
    EXPECT_TRUE(equipmentShown());
    click(button);
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    EXPECT_TRUE(slide()->IsInFirstPosition());

    adoptPages();
    computer->OpenShop(true);
    EXPECT_EQ(mainPanel()->GetCurrentPage(), shop.get());
    EXPECT_EQ(shop->shows.back(), true);
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    EXPECT_FALSE(slide()->IsInFirstPosition());
    // The proposal arrives while the shop is still open, and the trade page must take its place as
    // the current page without the shop being closed first.
    computer->ShowTradeProposal();
    EXPECT_EQ(mainPanel()->GetCurrentPage(), trade.get());
    EXPECT_EQ(trade->shows.back(), true);
}

} // namespace
