// The inventory on the screen fixture (null back end): what Bind takes and makes, the start-up's row,
// the categories by preset type and their buttons, the backpack's order, the shop prices by fame, the
// status line, choosing a thing, activating one by the page the main panel shows, taking found things,
// the page buttons, the description's scrolling, showing and hiding, the attack skills refreshed with it,
// and the screen calls that refresh and show it.

#include "tests/screens/ItemsFixture.h"

#include "engine/InputStep.h"
#include "engine/TextureManager.h"
#include "logic/LogicServices.h"
#include "logic/Transaction.h"
#include "net/NetScreens.h"
#include "screens/InventoryRules.h"
#include "screens/ItemInfoWnd.h"
#include "screens/ScreenCalls.h"
#include "screens/ShopModule.h"
#include "screens/TradeModule.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/TradeRecords.h"
#include "tools/testserver/BasicScenario.h"
#include "tools/testserver/ReportRecords.h"
#include "tools/testserver/WorldUpdates.h"
#include "ui/Button.h"
#include "ui/EditBox.h"
#include "ui/PanelColors.h"
#include "ui/ScreenSteps.h"
#include "ui/ScrollBar.h"
#include "ui/StaticText.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using InventoryTest = ItemsTest;

TEST_F(InventoryTest, TheRowAttachesItToTheComputerScreenAndSlidesItOutHidden) {
    CInventoryModule* screen = inventory();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetModuleId(), 4);
    EXPECT_EQ(computer()->GetInventoryModule(), screen);
    EXPECT_FALSE(screen->IsVisible());
    CSlideWindow* panel = inventoryPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(screen->GetRootWindow(), panel);
    EXPECT_FALSE(panel->IsVisible());
    ASSERT_TRUE(frameUntil([&] { return !panel->IsMoving(); }, 100));
    EXPECT_FALSE(panel->IsInFirstPosition());
    EXPECT_EQ(debugLog().find("Inventory module: layout entry"), std::string::npos);
}

TEST_F(InventoryTest, BindTakesTheWindowsWritesTheTooltipsAndTakesOverThePageButtons) {
    CInventoryModule fresh;
    ui->LoadModuleLayout(&fresh, "ui\\inventory.ui", CInventoryModule::kSlots);
    const struct {
        const CinWnd* window;
        const char* tooltip;
    } tooltips[] = {
        {fresh.GetScrollButton(false), "Scroll up"},
        {fresh.GetScrollButton(true), "Scroll down"},
        {fresh.GetCategoryButton(0), "Medical Equipment"},
        {fresh.GetCategoryButton(1), "Weapons"},
        {fresh.GetCategoryButton(2), "Armour"},
        {fresh.GetCategoryButton(3), "Other items"},
        {fresh.GetTakeAndCloseButton(), "Deactivator"},
        {fresh.GetTakeButton(), ""},
        {fresh.GetStatusLine(), "Available Cash"},
        {fresh.GetPageButton(false, true), "Next"},
        {fresh.GetPageButton(false, false), "Previous"},
        {fresh.GetPageButton(true, true), "Next"},
        {fresh.GetPageButton(true, false), "Previous"},
    };
    for (const auto& row : tooltips) {
        ASSERT_NE(row.window, nullptr) << row.tooltip;
        EXPECT_STREQ(row.window->GetTooltip(), row.tooltip);
    }
    for (int category = 0; category < 4; ++category) {
        EXPECT_EQ(fresh.GetCategoryButton(category)->GetMode(), CButton::kToggleButton) << category;
    }
    // The chosen category's button looks chosen (state 1) from the start; the others do not.
    EXPECT_EQ(fresh.GetCategory(), 0);
    for (int category = 0; category < 4; ++category) {
        EXPECT_EQ(fresh.GetCategoryButton(category)->GetTextureState(), category == 0 ? 1 : 0) << category;
    }
    EXPECT_FALSE(fresh.IsVisible());
    EXPECT_FALSE(fresh.GetRootWindow()->IsVisible());
    EXPECT_FALSE(fresh.GetBackpackList()->IsMultiSelect());
    EXPECT_TRUE(fresh.GetFoundList()->IsMultiSelect());
    EXPECT_EQ(fresh.GetBackground()->GetColor(), g_dwPanelColor);
    for (const CListView* list : {fresh.GetBackpackList(), fresh.GetFoundList()}) {
        EXPECT_EQ(list->GetHighlightColor(), g_dwPanelColor);
        EXPECT_EQ(list->GetNextButton(), nullptr);
        EXPECT_EQ(list->GetPrevButton(), nullptr);
    }
    // The page buttons are children of the root where the layout put them beside their lists.
    const struct {
        bool found;
        bool next;
        const char* name;
        FRect place;
    } pages[] = {
        {false, true, "BackpackNext", {264, 88, 292, 106}},
        {false, false, "BackpackPrev", {264, 42, 292, 60}},
        {true, true, "FoundNext", {264, 142, 292, 160}},
        {true, false, "FoundPrev", {264, 120, 292, 138}},
    };
    CinWnd* root = fresh.GetRootWindow();
    for (const auto& page : pages) {
        CButton* button = fresh.GetPageButton(page.found, page.next);
        EXPECT_STREQ(button->GetName(), page.name);
        EXPECT_EQ(button->GetParent(), root);
        EXPECT_EQ(button->GetOwner(), &fresh);
        bool child = false;
        for (int i = 0; i < root->GetChildCount(); ++i) {
            child = child || root->GetChild(i) == button;
        }
        EXPECT_TRUE(child) << page.name;
        FRect rect;
        button->GetRect(rect);
        EXPECT_EQ(rect, page.place) << page.name;
    }
    // The information window over the description area, 10 higher, in front of it, hidden.
    CItemInfoWnd* view = fresh.GetStatsView();
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetName(), "StatsView");
    EXPECT_EQ(view->GetParent(), root);
    EXPECT_EQ(view->GetOwner(), &fresh);
    FRect rect;
    view->GetRect(rect);
    EXPECT_EQ(rect, (FRect{8, 186, 272, 284}));
    EXPECT_FLOAT_EQ(view->GetDepth(), fresh.GetBackground()->GetDepth() - 0.01f);
    EXPECT_FALSE(view->IsVisible());
    // A marked icon's frame is "selicon.tga", 8 larger, when the archive has the picture.
    IDirect3DTexture8* selicon = g_pTextureManager->getTexture("selicon.tga", device, -1, 1, D3DFMT_UNKNOWN);
    const bool picture = selicon != nullptr;
    if (selicon) {
        g_pTextureManager->releaseTexture(selicon);
    }
    const struct {
        const CListView* list;
        const char* name;
    } frames[] = {{fresh.GetBackpackList(), "InventorySelectionWindow"},
                  {fresh.GetFoundList(), "FoundItemsSelectionWindow"}};
    for (const auto& frame : frames) {
        CinWnd* selection = frame.list->GetSelectionWnd();
        EXPECT_EQ(selection != nullptr, picture) << frame.name;
        if (selection) {
            EXPECT_STREQ(selection->GetName(), frame.name);
        }
    }
    EXPECT_EQ(debugLog().find("Inventory module: layout entry"), std::string::npos);
}

// A module without its layout binds nothing, says which entries it missed, and every operation does
// nothing.
TEST_F(InventoryTest, WithoutItsWindowsEveryOperationDoesNothing) {
    CInventoryModule bare;
    CinWnd* table[CInventoryModule::kSlots] = {};
    bare.Bind(table);
    EXPECT_NE(debugLog().find("Inventory module: layout entry 4 is missing"), std::string::npos);
    bare.Show(true);
    bare.Update();
    bare.OnPress(nullptr);
    bare.OnClick(nullptr);
    bare.OnItemSelect(nullptr, nullptr);
    bare.OnItemActivate(nullptr);
    bare.ScrollDescription();
    bare.HideStatsUnlessChosen();
    bare.Show(false);
    EXPECT_EQ(bare.GetSlideWindow(), nullptr);
}

struct CategoryCase {
    int32_t type;
    int category;
};

class InventoryCategoryTable : public InventoryTest, public ::testing::WithParamInterface<CategoryCase> {};

TEST_P(InventoryCategoryTable, APresetTypeFallsInOneCategory) {
    EXPECT_EQ(inventoryCategory(GetParam().type), GetParam().category);
}

INSTANTIATE_TEST_SUITE_P(Types, InventoryCategoryTable,
                         ::testing::Values(CategoryCase{4, kMedicalCategory},
                                           CategoryCase{0, kWeaponsCategory},
                                           CategoryCase{1, kArmourCategory}, CategoryCase{2, kOtherCategory},
                                           CategoryCase{3, kOtherCategory}, CategoryCase{5, kOtherCategory},
                                           CategoryCase{99, kOtherCategory},
                                           CategoryCase{-1, kOtherCategory}));

// The category buttons filter the backpack; the chosen one pressed again stays chosen and refreshes.
TEST_F(InventoryTest, TheCategoryButtonsFilterTheBackpack) {
    emptyPlayer();
    for (int32_t type : {4, 0, 1, 2, 3, 5, -1}) {
        carry(preset(type), 100 + type);
    }
    ASSERT_NO_FATAL_FAILURE(inventoryOnScreen());
    CInventoryModule* screen = inventory();
    EXPECT_EQ(listIds(screen->GetBackpackList()), (std::vector<int32_t>{104}));
    const struct {
        const char* button;
        std::vector<int32_t> ids;
    } clicks[] = {
        {"Weapons", {100}},
        {"Armour", {101}},
        {"OtherItems", {99, 102, 103, 105}},
        {"MedicalEquipment", {104}},
    };
    for (int i = 0; i < 4; ++i) {
        click(clicks[i].button);
        EXPECT_EQ(screen->GetCategory(), (i + 1) % 4) << clicks[i].button;
        EXPECT_EQ(listIds(screen->GetBackpackList()), clicks[i].ids) << clicks[i].button;
        for (int category = 0; category < 4; ++category) {
            EXPECT_EQ(screen->GetCategoryButton(category)->GetTextureState(), category == (i + 1) % 4 ? 1 : 0)
                << clicks[i].button << " " << category;
        }
    }
    carry(preset(4), 200);
    click("MedicalEquipment");
    EXPECT_EQ(screen->GetCategory(), kMedicalCategory);
    EXPECT_EQ(screen->GetCategoryButton(kMedicalCategory)->GetTextureState(), 1);
    EXPECT_EQ(listIds(screen->GetBackpackList()), (std::vector<int32_t>{104, 200}));
}

struct SortCase {
    int32_t id;
    int8_t order;
    int32_t orderValue;
    const char* text;
};

// The first ordering value, the second, the title case-blind with no text first; equal keys keep the
// carried things' order (by id).
TEST_F(InventoryTest, TheBackpackIsSortedByTheOrderingValuesThenTheTitle) {
    const SortCase things[] = {
        {10, 1, 0, "@Zeta"},
        {11, 0, 5, "@alpha\n#0An axe.$"},
        {30, 0, 5, "@Beta"},
        {12, 0, 5, ""},
        {20, 0, 5, "@beta#0Another.$"},
        {13, -1, 100, "@x"},
        {14, 0, -3, "@y"},
        {15, 0, 5, "no title"},
        {16, 0, 5, "@Alpha"},
        {17, 0, 2147483647, "@a"},
        {18, -128, 0, "@z"},
    };
    emptyPlayer();
    for (const SortCase& thing : things) {
        carry(preset(0, thing.text, thing.order, thing.orderValue), thing.id);
    }
    std::vector<Thing*> sorted(g_pPlayer->m_Backpack.begin(), g_pPlayer->m_Backpack.end());
    const std::vector<int32_t> expected = {18, 13, 14, 12, 15, 11, 16, 20, 30, 17, 10};
    sortForInventory(&sorted);
    std::vector<int32_t> ids;
    for (const Thing* thing : sorted) {
        ids.push_back(thing->m_iId);
    }
    EXPECT_EQ(ids, expected);
    // The same order in the list, whatever order the things came in.
    inventory()->OnPress(inventory()->GetCategoryButton(kWeaponsCategory));
    EXPECT_EQ(listIds(inventory()->GetBackpackList()), expected);
    // A strict order: nothing is before itself, equal keys are not before one another.
    for (const Thing* a : sorted) {
        EXPECT_FALSE(inventoryOrderBefore(*a, *a)) << a->m_iId;
    }
    EXPECT_FALSE(inventoryOrderBefore(*sorted[7], *sorted[8]));
    EXPECT_FALSE(inventoryOrderBefore(*sorted[8], *sorted[7]));
}

struct PriceCase {
    float price;
    float condition;
    int32_t fame;
    int32_t sell;
    int32_t repair;
};

class InventoryPriceTable : public InventoryTest, public ::testing::WithParamInterface<PriceCase> {};

// Choosing a carried thing works out the shop's prices: the value, 70 % of it truncated below fame
// -100, and the repair as the value new less the value now; an update clears both.
TEST_P(InventoryPriceTable, ChoosingACarriedThingWorksOutItsShopPrices) {
    const PriceCase& c = GetParam();
    emptyPlayer();
    g_pPlayer->m_iFame = c.fame;
    Thing* thing = carry(preset(4, "@Flask", 0, 0, 0, 1, c.price), 300, c.condition);
    CInventoryModule* screen = inventory();
    screen->Update();
    const std::vector<CItemIcon*> shown = listIcons(screen->GetBackpackList());
    ASSERT_EQ(shown.size(), 1u);
    screen->OnItemSelect(shown[0], screen->GetBackpackList());
    EXPECT_EQ(screen->GetSellPrice(), c.sell);
    EXPECT_EQ(screen->GetRepairPrice(), c.repair);
    // The thing keeps its value at its own condition.
    EXPECT_FLOAT_EQ(thing->m_fCondition, c.condition);
    EXPECT_EQ(thing->m_iValue, static_cast<int32_t>(c.price * c.condition));
    screen->Update();
    EXPECT_EQ(screen->GetSellPrice(), 0);
    EXPECT_EQ(screen->GetRepairPrice(), 0);
    g_pPlayer->m_iFame = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Fame, InventoryPriceTable,
    ::testing::Values(PriceCase{10.0f, 1.0f, -101, 7, 0}, PriceCase{10.0f, 1.0f, -100, 10, 0},
                      PriceCase{40.0f, 0.5f, 0, 20, 20}, PriceCase{40.0f, 0.5f, -101, 14, 20},
                      PriceCase{15.0f, 0.33f, 50, 4, 11}, PriceCase{1000.0f, 0.0f, -5000, 0, 1000}));

// The shop page shows the prices: each choice in the backpack hands both over, each update clears them.
TEST_F(InventoryTest, TheShopPageIsGivenThePricesOfTheChosenThing) {
    auto* shop = dynamic_cast<CShopModule*>(ui->GetShopModule());
    ASSERT_NE(shop, nullptr);
    const auto shown = [&](CShopModule::Slot slot) {
        const char* text = shop->GetPriceText(slot)->GetText();
        return std::string(text ? text : "");
    };
    emptyPlayer();
    carry(preset(4, "@Flask", 0, 0, 0, 1, 40.0f), 320, 0.5f);
    CInventoryModule* screen = inventory();
    screen->Update();
    EXPECT_EQ(shown(CShopModule::kSellPriceSlot), "0");
    EXPECT_EQ(shown(CShopModule::kRepairPriceSlot), "0");
    screen->OnItemSelect(listIcons(screen->GetBackpackList())[0], screen->GetBackpackList());
    EXPECT_EQ(shown(CShopModule::kSellPriceSlot), "20");
    EXPECT_EQ(shown(CShopModule::kRepairPriceSlot), "20");
    screen->Update();
    EXPECT_EQ(shown(CShopModule::kSellPriceSlot), "0");
    EXPECT_EQ(shown(CShopModule::kRepairPriceSlot), "0");
}

// A found thing, and an icon whose thing the player does not carry, give no prices and no statistics.
TEST_F(InventoryTest, AThingNotCarriedHasNoPrices) {
    emptyPlayer();
    lay(preset(4, "@Flask", 0, 0, 0, 1, 50.0f), 301);
    Thing* carried = carry(preset(4, "@Jug", 0, 0, 0, 1, 50.0f), 302);
    CInventoryModule* screen = inventory();
    screen->Update();
    screen->OnItemSelect(listIcons(screen->GetBackpackList())[0], screen->GetBackpackList());
    EXPECT_EQ(screen->GetSellPrice(), 50);
    screen->OnItemSelect(listIcons(screen->GetFoundList())[0], screen->GetFoundList());
    EXPECT_EQ(screen->GetSellPrice(), 50); // the found list does not touch the shop's prices
    EXPECT_EQ(screen->GetSelectedThing(), 301);
    eraseThing(g_pPlayer->m_Backpack, carried);
    screen->OnItemSelect(listIcons(screen->GetBackpackList())[0], screen->GetBackpackList());
    EXPECT_EQ(screen->GetSellPrice(), 0);
    EXPECT_EQ(screen->GetRepairPrice(), 0);
    EXPECT_STREQ(screen->GetStatsView()->GetStats()->GetText(),
                 "WEAPON: N/A\nARMOR: N/A\nWEIGHT: 0\nDURABILITY: 0\n");
    g_pPlayer->m_Backpack.Insert(carried);
}

// "Cash: %d, Current load: %d": the first cash amount; the weights of the worn, carried and found things.
TEST_F(InventoryTest, TheStatusLineShowsTheCashAndTheLoad) {
    emptyPlayer();
    int32_t worn = 0;
    for (const Thing* thing : g_pPlayer->m_Worn) {
        worn += thing->m_pPreset ? thing->m_pPreset->m_uWeight : 0;
    }
    carry(preset(0, "", 0, 0, 0, 8), 310);
    carry(preset(1, "", 0, 0, 0, 3), 311);
    lay(preset(2, "", 0, 0, 0, 5), 312);
    g_pPlayer->m_aiCash[0] = 1234;
    inventory()->Update();
    const std::string expected = "Cash: 1234, Current load: " + std::to_string(worn + 16);
    EXPECT_EQ(std::string(inventory()->GetStatusLine()->GetText()), expected);
    EXPECT_EQ(carriedLoad(*g_pPlayer), worn + 16);
}

// Choosing shows the thing in the information window and clears the other list's marks.
TEST_F(InventoryTest, ChoosingAThingShowsItAndClearsTheOtherListsMarks) {
    emptyPlayer();
    PresetFile file;
    file.category = 0;
    file.text = "@Long Knife\n#0A knife as long as a forearm.$";
    file.weight = 4;
    file.durability = 60.0f;
    file.weaponValue1 = 10.0f;
    file.weaponValue2 = 1.0f;
    carry(preset(file), 320);
    lay(preset(0, "@Stone"), 321);
    CInventoryModule* screen = inventory();
    screen->OnPress(screen->GetCategoryButton(kWeaponsCategory));
    CItemIcon* carried = listIcons(screen->GetBackpackList())[0];
    CItemIcon* found = listIcons(screen->GetFoundList())[0];
    pressIcon(screen->GetFoundList(), found);
    ASSERT_TRUE(found->IsMarked());
    screen->OnItemSelect(carried, screen->GetBackpackList());
    PtrArray<CItemIcon> marked;
    screen->GetFoundList()->GetSelection(&marked);
    EXPECT_EQ(marked.Count(), 0);
    marked.Free();
    EXPECT_FALSE(found->IsMarked());
    CItemInfoWnd* view = screen->GetStatsView();
    EXPECT_TRUE(view->IsVisible());
    EXPECT_FALSE(view->IsFading());
    EXPECT_STREQ(view->GetTitle()->GetText(), "Long Knife\n");
    EXPECT_STREQ(view->GetDescriptionBox()->Text(), "A knife as long as a forearm.");
    EXPECT_STREQ(view->GetStats()->GetText(), "WEAPON: POOR\nARMOR: N/A\nWEIGHT: 4\nDURABILITY: 60\n");
    EXPECT_EQ(screen->GetSelectedThing(), 320);
    // An update forgets the choice and hides the window at once.
    screen->Update();
    EXPECT_EQ(screen->GetSelectedThing(), -1);
    EXPECT_FALSE(view->IsVisible());
    EXPECT_FALSE(view->IsFading());
}

// Activating a backpack thing with no page open drops it to the found list, the backpack staying on its
// page; a found thing goes back.
TEST_F(InventoryTest, WithNoPageOpenAThingDropsToTheFoundListAndComesBack) {
    emptyPlayer();
    ThingPreset& knife = preset(0, "@Knife");
    for (int32_t id = 400; id < 430; ++id) {
        carry(knife, id);
    }
    CInventoryModule* screen = inventory();
    screen->OnPress(screen->GetCategoryButton(kWeaponsCategory));
    CListView* backpack = screen->GetBackpackList();
    ASSERT_EQ(backpack->GetPageCount(), 3);
    backpack->NextPage();
    backpack->NextPage();
    CItemIcon* last = listIcons(backpack).back();
    ASSERT_EQ(last->GetData(), 429);
    screen->OnItemActivate(last);
    EXPECT_EQ(g_iPendingAction, 0);
    EXPECT_EQ(findThing(g_pPlayer->m_Backpack, 429), nullptr);
    EXPECT_NE(findThing(g_pPlayer->m_pHolder->m_Things, 429), nullptr);
    EXPECT_EQ(backpack->GetCurrentPage(), 2);
    EXPECT_EQ(listIds(screen->GetFoundList()), (std::vector<int32_t>{429}));
    EXPECT_TRUE(screen->HasPendingFoundItem());
    screen->OnItemActivate(listIcons(screen->GetFoundList())[0]);
    EXPECT_NE(findThing(g_pPlayer->m_Backpack, 429), nullptr);
    EXPECT_TRUE(listIds(screen->GetFoundList()).empty());
    EXPECT_FALSE(screen->HasPendingFoundItem());
    EXPECT_EQ(backpack->GetCurrentPage(), 2);
}

class InventoryPagesTest : public ItemsTest {
protected:
    // The main panel out on its Gear page.
    void panelOut() {
        CSlideWindow* slide = mainPanel()->GetSlideWindow();
        mainPanel()->ShowLastPage(true);
        ASSERT_TRUE(frameUntil([&] { return !slide->IsMoving(); }, 100));
        frameFor(300);
    }
    CTradeModule* tradePage() const { return module<CTradeModule>(UIModuleKind::Trade); }
    void TearDown() override {
        delete g_pPlayer->m_pTransaction;
        g_pPlayer->m_pTransaction = nullptr;
        ItemsTest::TearDown();
    }
};

// The equipment page open: the thing is asked to be put on (step 0x260 with its id).
TEST_F(InventoryPagesTest, WithTheEquipmentPageOpenAThingIsAskedToBePutOn) {
    emptyPlayer();
    carry(preset(4, "@Flask"), 500);
    panelOut();
    inventory()->Update();
    g_iPendingAction = 0;
    inventory()->OnItemActivate(listIcons(inventory()->GetBackpackList())[0]);
    EXPECT_EQ(g_iPendingAction, 0x260);
    EXPECT_EQ(g_aPendingActionParams[0], 500);
    EXPECT_NE(findThing(g_pPlayer->m_Backpack, 500), nullptr);
    g_iPendingAction = 0;
}

// The trade page open: without a trade only the log line; in state 1 the thing is offered and both pages
// update; in state 2 nothing.
TEST_F(InventoryPagesTest, WithTheTradePageOpenAThingIsOffered) {
    emptyPlayer();
    carry(preset(4, "@Flask"), 510);
    carry(preset(4, "@Jar"), 511);
    CTradeModule* trade = tradePage();
    mainPanel()->OpenTrade(true);
    trade->PrepareTrade(4102, true);
    ASSERT_TRUE(trade->GetRootWindow()->IsVisible());
    CInventoryModule* screen = inventory();
    screen->Update();
    screen->OnItemActivate(listIcons(screen->GetBackpackList())[0]);
    EXPECT_NE(debugLog().find("Trade not initialized!!!!!!!!!!!!!!!!!\n"), std::string::npos);
    EXPECT_NE(findThing(g_pPlayer->m_Backpack, 510), nullptr);
    EXPECT_FALSE(trade->IsClosed());
    g_pPlayer->m_pTransaction = new Transaction(g_pPlayer, 2, 1, 4102);
    screen->OnItemActivate(listIcons(screen->GetBackpackList())[0]);
    EXPECT_NE(findThing(g_pPlayer->m_Backpack, 510), nullptr);
    EXPECT_TRUE(listIds(trade->GetOwnList()).empty());
    g_pPlayer->m_pTransaction->m_uState = 1;
    screen->OnItemActivate(listIcons(screen->GetBackpackList())[0]);
    EXPECT_EQ(findThing(g_pPlayer->m_Backpack, 510), nullptr);
    EXPECT_NE(findThing(g_pPlayer->m_pTransaction->m_OwnOffer, 510), nullptr);
    EXPECT_EQ(listIds(trade->GetOwnList()), (std::vector<int32_t>{510}));
    EXPECT_EQ(listIds(screen->GetBackpackList()), (std::vector<int32_t>{511}));
    EXPECT_EQ(g_iPendingAction, 0);
}

// A deal done with the inventory open, by the answer to the player's acceptance (105) or by the
// partner's acceptance in a report (record 100): the partner's potion and five credits show in the
// backpack and the status line at once, not only once the inventory is opened again.
TEST_F(InventoryPagesTest, ADealDoneShowsTheNewCashAndThingsAtOnce) {
    const int stage = g_iStartInforamtionsStatus;
    g_iStartInforamtionsStatus = 0;
    const auto dispatch = [](const testserver::Bytes& message) {
        g_pPlayerLogic->Dispatch(message.data(), static_cast<int>(message.size()));
    };
    uint32_t sequence = 0x101;
    const auto report = [&](const std::vector<uint8_t>& record) {
        dispatch(testserver::worldUpdateMessage({}, testserver::extendedReport(sequence++, {record})));
    };
    // The answer's fields at T+5, after the four bytes the client does not read.
    const auto answer = [&](const std::vector<uint8_t>& typeAndBody) {
        testserver::Bytes moved(typeAndBody.size() + 4, 0);
        moved[0] = typeAndBody[0];
        std::copy(typeAndBody.begin() + 1, typeAndBody.end(), moved.begin() + 5);
        dispatch(testserver::serverMessage(moved));
    };
    const struct {
        const char* how;
        std::function<void()> done;
    } rows[] = {
        {"the answer to the acceptance (105)", [&] { answer(trade::acceptConfirm(0, 1, 0)); }},
        {"the partner's acceptance (record 100)", [&] { report(trade::accepted(1, 0)); }},
    };
    ASSERT_NO_FATAL_FAILURE(inventoryOnScreen());
    CInventoryModule* screen = inventory();
    const auto status = [&] { return std::string(screen->GetStatusLine()->GetText()); };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        emptyPlayer();
        g_pPlayer->m_aiCash[0] = 120;
        g_pPlayer->m_pTransaction = new Transaction(g_pPlayer, 2, 1, 4102);
        report(trade::offer(2, {{701, demo::kPresetHealthPotion, 1.0f}}, {5, 0, 0}));
        screen->Update();
        ASSERT_EQ(status(), "Cash: 120, Current load: " + std::to_string(carriedLoad(*g_pPlayer)));
        ASSERT_TRUE(listIds(screen->GetBackpackList()).empty());
        row.done();
        EXPECT_EQ(g_pPlayer->m_pTransaction, nullptr);
        EXPECT_EQ(status(), "Cash: 125, Current load: " + std::to_string(carriedLoad(*g_pPlayer)));
        EXPECT_EQ(listIds(screen->GetBackpackList()), std::vector<int32_t>{701});
    }
    g_iStartInforamtionsStatus = stage;
}

// Take: the marked found things go into the backpack; the last one refreshes without a request, some
// left ask for step 0x1FE0.
TEST_F(InventoryTest, TakeMovesTheMarkedFoundThings) {
    emptyPlayer();
    ThingPreset& stone = preset(2, "@Stone");
    for (int32_t id : {600, 601, 602}) {
        lay(stone, id);
    }
    CInventoryModule* screen = inventory();
    screen->OnPress(screen->GetCategoryButton(kOtherCategory));
    CListView* found = screen->GetFoundList();
    pressIcon(found, listIcons(found)[0]);
    pressIcon(found, listIcons(found)[2]);
    g_iPendingAction = 0;
    screen->OnClick(screen->GetTakeButton());
    EXPECT_EQ(listIds(screen->GetBackpackList()), std::vector<int32_t>{});
    EXPECT_EQ(g_pPlayer->m_pHolder->m_Things.Count(), 1);
    EXPECT_NE(findThing(g_pPlayer->m_Backpack, 600), nullptr);
    EXPECT_NE(findThing(g_pPlayer->m_Backpack, 602), nullptr);
    EXPECT_EQ(g_iPendingAction, 0x1FE0);
    g_iPendingAction = 0;
    screen->Update();
    ASSERT_EQ(listIds(found), (std::vector<int32_t>{601}));
    pressIcon(found, listIcons(found)[0]);
    screen->OnClick(screen->GetTakeButton());
    EXPECT_EQ(g_iPendingAction, 0);
    EXPECT_TRUE(listIds(found).empty());
    EXPECT_EQ(listIds(screen->GetBackpackList()), (std::vector<int32_t>{600, 601, 602}));
    // Nothing marked: nothing moves and nothing is asked.
    screen->OnClick(screen->GetTakeButton());
    EXPECT_EQ(g_iPendingAction, 0);
}

// The page buttons turn their own list's pages, round from the last to the first.
TEST_F(InventoryTest, ThePageButtonsTurnTheirListsPagesRound) {
    emptyPlayer();
    ThingPreset& stone = preset(2, "@Stone");
    for (int32_t id = 700; id < 750; ++id) {
        carry(stone, id);
    }
    for (int32_t id = 750; id < 760; ++id) {
        lay(stone, id);
    }
    CInventoryModule* screen = inventory();
    screen->OnPress(screen->GetCategoryButton(kOtherCategory));
    CListView* backpack = screen->GetBackpackList();
    CListView* found = screen->GetFoundList();
    ASSERT_EQ(backpack->GetPageCount(), 4);
    ASSERT_EQ(found->GetPageCount(), 2);
    const struct {
        bool found;
        bool next;
        int backpackPage;
        int foundPage;
    } steps[] = {{false, true, 1, 0}, {false, true, 2, 0},  {false, true, 3, 0},
                 {false, true, 0, 0}, {false, false, 3, 0}, {false, false, 2, 0},
                 {true, true, 2, 1},  {true, true, 2, 0},   {true, false, 2, 1}};
    for (const auto& step : steps) {
        screen->OnClick(screen->GetPageButton(step.found, step.next));
        EXPECT_EQ(backpack->GetCurrentPage(), step.backpackPage);
        EXPECT_EQ(found->GetCurrentPage(), step.foundPage);
    }
    // An update keeps the backpack's page.
    screen->Update();
    EXPECT_EQ(backpack->GetCurrentPage(), 2);
}

// Pressing a scroll button scrolls the description two lines a frame until the button is released.
TEST_F(InventoryTest, AHeldScrollButtonScrollsTheDescription) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    emptyPlayer();
    std::string text = "@Scroll\n#0";
    for (int line = 0; line < 40; ++line) {
        text += "Line " + std::to_string(line) + " of a long description of the thing.\n";
    }
    text += "$";
    carry(preset(2, text.c_str()), 800);
    ASSERT_NO_FATAL_FAILURE(inventoryOnScreen());
    CInventoryModule* screen = inventory();
    click("OtherItems");
    ASSERT_EQ(listIds(screen->GetBackpackList()), (std::vector<int32_t>{800}));
    click(listIcons(screen->GetBackpackList())[0]);
    frame();
    // The long description opens at its top; holding Scroll down moves it on, frame by frame.
    CScrollBar* bar = screen->GetStatsView()->GetDescriptionBox()->GetScrollBar();
    ASSERT_GT(bar->GetMaximum() - bar->GetMinimum(), 10);
    const int top = bar->GetPosition();
    EXPECT_EQ(top, bar->GetMinimum());
    moveTo(screen->GetScrollButton(true));
    press(1, true);
    EXPECT_TRUE(screen->IsScrollingDown());
    frame();
    const int once = bar->GetPosition();
    frame();
    const int twice = bar->GetPosition();
    EXPECT_GT(once, top);
    EXPECT_GT(twice, once);
    EXPECT_LE(twice, top + 6);
    // Released, it stops.
    press(1, false);
    EXPECT_FALSE(screen->IsScrollingDown());
    frame();
    frame();
    EXPECT_EQ(bar->GetPosition(), twice);
    moveTo(screen->GetScrollButton(false));
    press(1, true);
    EXPECT_TRUE(screen->IsScrollingUp());
    frame();
    frame();
    EXPECT_LT(bar->GetPosition(), twice);
    press(1, false);
    EXPECT_FALSE(screen->IsScrollingUp());
}

// Showing slides the panel in and updates it; hiding fades the information window out emptied and
// slides the panel away. The computer screen's Inventory button does the same.
TEST_F(InventoryTest, ShowAndTheComputerScreensButtonSlideThePanel) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    CInventoryModule* screen = inventory();
    ASSERT_NO_FATAL_FAILURE(inventoryOnScreen());
    EXPECT_TRUE(screen->IsVisible());
    EXPECT_TRUE(inventoryPanel()->IsVisible());
    screen->OnItemSelect(listIcons(screen->GetBackpackList())[0], screen->GetBackpackList());
    ASSERT_TRUE(screen->GetStatsView()->IsVisible());
    screen->Show(false);
    EXPECT_FALSE(screen->IsVisible());
    EXPECT_TRUE(screen->GetStatsView()->IsFading());
    EXPECT_STREQ(screen->GetStatsView()->GetTitle()->GetText(), "");
    EXPECT_STREQ(screen->GetStatsView()->GetStats()->GetText(), "");
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    EXPECT_FALSE(inventoryPanel()->IsInFirstPosition());
    // The computer screen's button; hiding the panel with found things asks for step 0x1FE0 (they go
    // back), showing it does not.
    ASSERT_NO_FATAL_FAILURE(computerOnScreen());
    g_iPendingAction = 0;
    click("InventoryButton");
    EXPECT_TRUE(screen->IsVisible());
    EXPECT_EQ(g_iPendingAction, 0);
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    EXPECT_TRUE(inventoryPanel()->IsInFirstPosition());
    click("InventoryButton");
    EXPECT_FALSE(screen->IsVisible());
    EXPECT_EQ(g_iPendingAction, 0);
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    lay(preset(2, "@Stone"), 850);
    click("InventoryButton");
    EXPECT_TRUE(screen->IsVisible());
    EXPECT_EQ(g_iPendingAction, 0);
    EXPECT_EQ(listIds(screen->GetFoundList()), (std::vector<int32_t>{850}));
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    click("InventoryButton");
    EXPECT_FALSE(screen->IsVisible());
    EXPECT_EQ(g_iPendingAction, 0x1FE0);
    g_iPendingAction = 0;
}

// The screen calls: the dispatch's inventory refresh and show, and the game model's refresh after an
// equip. Outside the game (the menu here) a thing that enters the backpack only sets the visible flag:
// the panel moves to its place hidden and shows with the game's screens; in the game it shows at once.
TEST_F(InventoryTest, TheScreenCallsRefreshAndShowIt) {
    NetScreenCalls calls;
    addScreenNetCalls(calls);
    LogicServices services;
    addScreenLogicServices(services);
    ASSERT_NE(calls.inventoryRefresh, nullptr);
    ASSERT_NE(calls.inventoryShow, nullptr);
    ASSERT_NE(services.refreshItemScreens, nullptr);
    emptyPlayer();
    CInventoryModule* screen = inventory();
    carry(preset(4), 900);
    calls.inventoryRefresh();
    EXPECT_EQ(listIds(screen->GetBackpackList()), (std::vector<int32_t>{900}));
    carry(preset(4), 901);
    services.refreshItemScreens();
    EXPECT_EQ(listIds(screen->GetBackpackList()), (std::vector<int32_t>{900, 901}));
    ASSERT_TRUE(frameUntil([&] { return !inventoryPanel()->IsMoving(); }, 100));
    ui->EnableGameUi(false);
    ui->m_iState = kStateMenu;
    calls.inventoryShow();
    EXPECT_TRUE(screen->IsVisible());
    EXPECT_FALSE(inventoryPanel()->IsVisible());
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    EXPECT_FALSE(inventoryPanel()->IsVisible());
    EXPECT_TRUE(inventoryPanel()->IsInFirstPosition());
    // The game's screens come up with it, without an empty information window.
    ui->m_iState = kStateGame;
    ui->EnableGameUi(true);
    EXPECT_TRUE(inventoryPanel()->IsVisible());
    EXPECT_TRUE(inventoryPanel()->IsInFirstPosition());
    EXPECT_FALSE(screen->GetStatsView()->IsVisible());
    // In the game it slides in at once.
    screen->Show(false);
    calls.inventoryShow();
    EXPECT_TRUE(screen->IsVisible());
    EXPECT_TRUE(inventoryPanel()->IsVisible());
    ui->m_iState = kStateLogin;
}

// Opening the panel shows no empty information window: showing the root would show it with its other
// children. A chosen thing keeps it when the game's screens come back.
TEST_F(InventoryTest, OpeningShowsNoEmptyInformationWindow) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    CInventoryModule* screen = inventory();
    ASSERT_NO_FATAL_FAILURE(inventoryOnScreen());
    EXPECT_TRUE(inventoryPanel()->IsVisible());
    EXPECT_FALSE(screen->GetStatsView()->IsVisible());
    ui->EnableGameUi(false);
    ui->EnableGameUi(true);
    EXPECT_TRUE(inventoryPanel()->IsVisible());
    EXPECT_FALSE(screen->GetStatsView()->IsVisible());
    click(listIcons(screen->GetBackpackList())[0]);
    ASSERT_TRUE(screen->GetStatsView()->IsVisible());
    ui->EnableGameUi(false);
    ui->EnableGameUi(true);
    EXPECT_TRUE(screen->GetStatsView()->IsVisible());
}

// The computer screen's arrangement for a shop brings the panel and fades the information window out
// unless a list has a chosen thing.
TEST_F(InventoryTest, TheShopsArrangementKeepsTheInformationOnlyForAChosenThing) {
    ASSERT_NO_FATAL_FAILURE(enterWorld());
    ASSERT_NO_FATAL_FAILURE(inventoryOnScreen());
    CInventoryModule* screen = inventory();
    click(listIcons(screen->GetBackpackList())[0]);
    ASSERT_TRUE(screen->GetStatsView()->IsVisible());
    computer()->OpenShop(true);
    EXPECT_TRUE(screen->GetStatsView()->IsVisible());
    EXPECT_FALSE(screen->GetStatsView()->IsFading());
    computer()->OnShopClosed();
    screen->GetBackpackList()->Clear();
    screen->HideStatsUnlessChosen();
    EXPECT_FALSE(screen->GetStatsView()->IsVisible());
    EXPECT_TRUE(screen->GetStatsView()->IsFading());
}

} // namespace
