// The shop page on the screen fixture: its tabs and page requests, the first refresh of a visit, the
// thing to buy kept through the list's rebuilds, Buy, Sell and Repair by what is chosen, the buy price by
// fame, the inventory's prices, the description for the computer screen's shop view, the chat's lines
// of the shop entered and left, and Quit.

#include "tests/screens/ShopFixture.h"

#include "logic/StructureActions.h"
#include "screens/InventoryRules.h"
#include "screens/ItemInfoWnd.h"
#include "screens/PendingStep.h"
#include "tools/gamedata/DemoContent.h"
#include "ui/EditBox.h"

#include <cstring>
#include <string>

namespace {

TEST(ShopTabs, CategoryCodesAndPageParameters) {
    EXPECT_EQ(CShopModule::CategoryOfTab(0), 1);
    EXPECT_EQ(CShopModule::CategoryOfTab(1), 2);
    EXPECT_EQ(CShopModule::CategoryOfTab(2), 0);
    EXPECT_EQ(CShopModule::CategoryOfTab(3), 3);
    EXPECT_EQ(CShopModule::CategoryOfTab(4), -1);
    EXPECT_EQ(CShopModule::PageParameter(-1, 1), 0x1ffff);
    EXPECT_EQ(CShopModule::PageParameter(0x12345, 3), 0x32345);
}

// Each tab asks for page 0 of its category; next and previous keep the category; before page 0 comes
// page 0xffff. Only the pressed tab is down.
TEST_F(ShopTest, TabsAndPagesAskForTheirCategory) {
    CShopModule* page = shop();
    ASSERT_NE(page, nullptr);
    page->Show(true);
    const int32_t expected[CShopModule::kTabs] = {0x10000, 0x20000, 0, 0x30000};
    for (int tab = 0; tab < CShopModule::kTabs; ++tab) {
        SCOPED_TRACE(tab);
        page->OnPress(page->GetTab(tab));
        EXPECT_EQ(takeRequest(), (Request{CShopModule::kPageStep, expected[tab]}));
        for (int other = 0; other < CShopModule::kTabs; ++other) {
            EXPECT_EQ(page->GetTab(other)->GetTextureState(), other == tab ? 1 : 0) << other;
        }
    }
    page->OnPress(page->GetTab(1));
    takeRequest();
    page->OnPress(page->GetButton(CShopModule::kNextSlot));
    EXPECT_EQ(takeRequest(), (Request{CShopModule::kPageStep, 0x20001}));
    page->OnPress(page->GetButton(CShopModule::kPrevSlot));
    EXPECT_EQ(takeRequest(), (Request{CShopModule::kPageStep, 0x20000}));
    page->OnPress(page->GetButton(CShopModule::kPrevSlot));
    EXPECT_EQ(takeRequest(), (Request{CShopModule::kPageStep, 0x2ffff}));
    EXPECT_EQ(page->GetPage(), -1);
    EXPECT_STREQ(
        [&] {
            static char caption[32];
            page->GetTab(CShopModule::kMedicalTab)->GetText(caption, sizeof(caption));
            return caption;
        }(),
        "Medical");
    EXPECT_TRUE(g_bShopOrTavernOpen);
}

// The first refresh of a visit goes back to tab 0 although another was pressed; the request asks for
// its page 0. A later refresh keeps the tab.
TEST_F(ShopTest, TheFirstRefreshOfAVisitGoesBackToTheFirstTab) {
    CShopModule* page = shop();
    page->Show(true);
    page->OnPress(page->GetTab(2));
    takeRequest();
    page->Refresh(true, nullptr);
    EXPECT_EQ(page->GetCurrentTab(), 0);
    EXPECT_EQ(page->GetTab(0)->GetTextureState(), 1);
    EXPECT_EQ(page->GetTab(2)->GetTextureState(), 0);
    EXPECT_EQ(takeRequest(), (Request{CShopModule::kPageStep, 0x10000}));
    page->OnPress(page->GetTab(3));
    takeRequest();
    page->Refresh(false, nullptr);
    EXPECT_EQ(page->GetCurrentTab(), 3);
    EXPECT_EQ(takeRequest(), (Request{0, 0}));
}

// Buy without a chosen thing asks nothing; the chosen thing survives the rebuilds of the list and is
// what Buy asks for.
TEST_F(ShopTest, BuyAsksForTheChosenThingOnly) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    CShopModule* page = shop();
    page->Show(true);
    stock(demoPreset(demo::kPresetSword), 7001, 1);
    page->Refresh(false, nullptr);
    page->OnClick(page->GetButton(CShopModule::kBuySlot));
    EXPECT_EQ(takeRequest(), (Request{0, 0}));
    ASSERT_EQ(listIds(page->GetGoodsList()), (std::vector<int32_t>{7001}));
    page->OnItemSelect(listIcons(page->GetGoodsList())[0], page->GetGoodsList());
    page->Refresh(false, nullptr);
    page->Refresh(false, nullptr);
    EXPECT_EQ(page->GetSelectedThing(), 7001);
    page->OnClick(page->GetButton(CShopModule::kBuySlot));
    EXPECT_EQ(takeRequest(), (Request{CShopModule::kBuyStep, 7001}));
}

// The buy price of a chosen thing as "%ld": the single-precision factors, truncated; a thing the shop
// no longer holds keeps the price shown. Its statistics show in the information window.
TEST_F(ShopTest, TheBuyPriceFollowsTheFame) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    CShopModule* page = shop();
    page->Show(true);
    const struct {
        int32_t fame;
        float value;
        const char* price;
    } cases[] = {
        {-101, 5.0f, "6"},    {-100, 5.0f, "5"},   {-200, 1000.0f, "1399"},
        {0, 1000.0f, "1100"}, {-100, 35.0f, "38"}, {-101, 35.0f, "48"},
    };
    int32_t id = 7100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fame);
        SCOPED_TRACE(c.value);
        g_pPlayer->m_iFame = c.fame;
        ThingPreset& priced = preset(0, "@Blade\r\n#0#A blade.", 0, 0, 0, 1, c.value);
        stock(priced, ++id, 1);
        page->Refresh(false, nullptr);
        for (CItemIcon* icon : listIcons(page->GetGoodsList())) {
            if (icon->GetData() == id) {
                page->OnItemSelect(icon, page->GetGoodsList());
            }
        }
        EXPECT_EQ(textOf(page->GetPriceText(CShopModule::kBuyPriceSlot)), c.price);
        EXPECT_EQ(shopBuyPrice(static_cast<int32_t>(c.value), c.fame), std::stoi(c.price));
        EXPECT_TRUE(page->GetStatsView()->IsVisible());
    }
    // A thing the shop dropped meanwhile: its icon still chosen, the price kept.
    CItemIcon* gone = listIcons(page->GetGoodsList()).front();
    page->OnItemSelect(listIcons(page->GetGoodsList()).back(), page->GetGoodsList());
    const std::string before = textOf(page->GetPriceText(CShopModule::kBuyPriceSlot));
    delete shopGoods().RemoveItem(static_cast<int32_t>(gone->GetData()));
    page->OnItemSelect(gone, page->GetGoodsList());
    EXPECT_EQ(textOf(page->GetPriceText(CShopModule::kBuyPriceSlot)), before);
    EXPECT_EQ(page->GetSelectedThing(), gone->GetData());
}

// Sell and Repair ask for the thing chosen in the inventory's backpack, nothing without one; choosing a
// carried thing writes both its prices on the shop page, the inventory's update writes 0 and 0.
TEST_F(ShopTest, SellAndRepairTakeTheInventorysChoice) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    CShopModule* page = shop();
    page->Show(true);
    inventory()->Update();
    for (CShopModule::Slot button : {CShopModule::kSellSlot, CShopModule::kRepairSlot}) {
        page->OnClick(page->GetButton(button));
        EXPECT_EQ(takeRequest(), (Request{0, 0})) << button;
    }
    g_pPlayer->m_iFame = 0;
    ThingPreset& worn = preset(0, "@Axe\r\n#0#An axe.", 0, 0, 0, 1, 100.0f);
    carry(worn, 7201, 0.25f);
    inventory()->OnPress(inventory()->GetCategoryButton(1));
    CItemIcon* axe = nullptr;
    for (CItemIcon* icon : listIcons(inventory()->GetBackpackList())) {
        axe = icon->GetData() == 7201 ? icon : axe;
    }
    ASSERT_NE(axe, nullptr);
    inventory()->OnItemSelect(axe, inventory()->GetBackpackList());
    EXPECT_EQ(textOf(page->GetPriceText(CShopModule::kSellPriceSlot)), "25");
    EXPECT_EQ(textOf(page->GetPriceText(CShopModule::kRepairPriceSlot)), "75");
    page->OnClick(page->GetButton(CShopModule::kSellSlot));
    EXPECT_EQ(takeRequest(), (Request{CShopModule::kSellStep, 7201}));
    page->OnClick(page->GetButton(CShopModule::kRepairSlot));
    EXPECT_EQ(takeRequest(), (Request{CShopModule::kRepairStep, 7201}));
    inventory()->Update();
    EXPECT_EQ(textOf(page->GetPriceText(CShopModule::kSellPriceSlot)), "0");
    EXPECT_EQ(textOf(page->GetPriceText(CShopModule::kRepairPriceSlot)), "0");
    page->OnClick(page->GetButton(CShopModule::kSellSlot));
    EXPECT_EQ(takeRequest(), (Request{0, 0}));
}

// Showing starts a visit: no prices, no statistics, an empty list; a description record's text reaches
// the computer screen's shop view, 255 characters of it.
TEST_F(ShopTest, ShowingStartsAVisitAndTheDescriptionGoesToTheShopView) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    CShopModule* page = shop();
    page->Show(true);
    page->SetSellPrice(12);
    page->SetRepairPrice(-3);
    EXPECT_EQ(textOf(page->GetPriceText(CShopModule::kSellPriceSlot)), "12");
    EXPECT_EQ(textOf(page->GetPriceText(CShopModule::kRepairPriceSlot)), "-3");
    stock(demoPreset(demo::kPresetSword), 7301, 1);
    page->Refresh(false, nullptr);
    page->OnItemSelect(listIcons(page->GetGoodsList())[0], page->GetGoodsList());
    page->Show(false);
    page->Show(true);
    for (CShopModule::Slot price :
         {CShopModule::kBuyPriceSlot, CShopModule::kSellPriceSlot, CShopModule::kRepairPriceSlot}) {
        EXPECT_EQ(textOf(page->GetPriceText(price)), "") << price;
    }
    EXPECT_FALSE(page->GetStatsView()->IsVisible());
    EXPECT_TRUE(listIds(page->GetGoodsList()).empty());
    EXPECT_EQ(page->GetPage(), 0);

    Structure outfitter(g_pPlayer->m_pOwner);
    outfitter.m_iId = 900;
    outfitter.m_iType = Structure::kShop;
    computer()->ShowShopView(&outfitter);
    StructureDescription record;
    std::memset(record.szDescription, 'd', sizeof(record.szDescription) - 1);
    record.szDescription[sizeof(record.szDescription) - 1] = '\0';
    record.szDescription[0] = '%';
    record.szDescription[1] = 's';
    page->Refresh(false, &record);
    const std::string shown = computer()->GetShopView()->GetDescription();
    EXPECT_EQ(shown.size(), 255u);
    EXPECT_EQ(shown.substr(0, 3), "%sd");
    char box[512];
    computer()->GetShopView()->GetDescriptionBox()->GetText(box, sizeof(box));
    EXPECT_EQ(std::string(box), shown);
    // The view shown again for the same shop (every frame the player stands in it) keeps it; another
    // shop's view starts with what any shop is.
    computer()->ShowShopView(&outfitter);
    EXPECT_EQ(std::string(computer()->GetShopView()->GetDescription()), shown);
    Structure other(g_pPlayer->m_pOwner);
    other.m_iId = 901;
    other.m_iType = Structure::kShop;
    computer()->ShowShopView(&other);
    EXPECT_STREQ(computer()->GetShopView()->GetDescription(),
                 "A shop. Shop shows its goods and their prices.");
}

// What came of each deal in the chat, the server answering: a sword of 132 credits with 120 in hand
// is refused with both numbers; a dagger bought and sold, and a worn shield bought and repaired, name
// the thing and the credits.
TEST_F(ShopTest, TheChatTellsWhatCameOfEachDeal) {
    ASSERT_NO_FATAL_FAILURE(inTheShop());
    ASSERT_EQ(g_pPlayer->m_aiCash[0], 120);
    CShopModule* page = shop();
    constexpr int kCarried = -1; // chosen in the inventory's backpack
    const struct {
        int tab;
        int32_t id;
        CShopModule::Slot button;
        const char* line;
        int32_t purse;
    } deals[] = {
        {0, 611, CShopModule::kBuySlot, "You cannot afford Sword: it costs 132 credits and you have 120.",
         120},
        {0, 612, CShopModule::kBuySlot, "You bought Dagger for 44 credits.", 76},
        {kCarried, 612, CShopModule::kSellSlot, "You sold Dagger for 40 credits.", 116},
        {1, 622, CShopModule::kBuySlot, "You bought Iron Shield for 39 credits.", 77},
        {kCarried, 622, CShopModule::kRepairSlot, "Your Iron Shield was repaired for 24 credits.", 53},
    };
    for (const auto& deal : deals) {
        SCOPED_TRACE(deal.line);
        CListView* list = page->GetGoodsList();
        if (deal.tab == kCarried) {
            const Thing* carried = findThing(g_pPlayer->m_Backpack, deal.id);
            ASSERT_NE(carried, nullptr);
            inventory()->Update();
            inventory()->OnPress(
                inventory()->GetCategoryButton(inventoryCategory(carried->m_pPreset->m_iCategory)));
            list = inventory()->GetBackpackList();
        } else if (deal.tab != page->GetCurrentTab()) {
            page->OnPress(page->GetTab(deal.tab));
        }
        CItemIcon* chosen = nullptr;
        ASSERT_TRUE(frameUntil(
            [&] {
                for (CItemIcon* icon : listIcons(list)) {
                    chosen = icon->GetData() == deal.id ? icon : chosen;
                }
                return chosen != nullptr;
            },
            300));
        list->GetOwner()->OnItemSelect(chosen, list);
        click(page->GetButton(deal.button));
        EXPECT_TRUE(frameUntil([&] { return chatShows(deal.line); }, 300));
        EXPECT_EQ(g_pPlayer->m_aiCash[0], deal.purse);
        frameFor(300);
    }
}

// The chat tells the shop entered and left, the server answering, as it tells the tavern's; an entry of
// a building that is no shop is refused, and says so.
TEST_F(ShopTest, TheChatTellsTheShopEnteredAndLeft) {
    ASSERT_NO_FATAL_FAILURE(inTheShop());
    EXPECT_TRUE(frameUntil([&] { return chatShows("You entered Wolfsbane Outfitters."); }, 300));
    click(shop()->GetButton(CShopModule::kLeaveSlot));
    EXPECT_TRUE(frameUntil([&] { return chatShows("You left Wolfsbane Outfitters."); }, 300));
    ASSERT_TRUE(frameUntil([&] { return g_pPlayer->m_bRequestPending == 0 && g_iPendingAction == 0; }, 300));
    frameFor(300);
    requestPendingStep(CComputerModule::kEnterShopStep, 9999);
    EXPECT_TRUE(frameUntil([&] { return chatShows("The shop would not let you in."); }, 300));
}

// Quit asks for the leave step once a visit and says so in the log.
TEST_F(ShopTest, QuitLeavesOnceAVisit) {
    CShopModule* page = shop();
    page->Show(true);
    page->Quit();
    EXPECT_EQ(takeRequest(), (Request{CShopModule::kQuitShopStep, CShopModule::kQuitShopParameter}));
    page->Quit();
    EXPECT_EQ(takeRequest(), (Request{0, 0}));
    const std::string log = debugLog();
    const size_t first = log.find("Setting QuitShopAction\n");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(log.find("Setting QuitShopAction\n", first + 1), std::string::npos);
}

} // namespace
