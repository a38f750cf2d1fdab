// A visit to the shop and one to the tavern of scenario "basic", frame by frame through the window
// procedure: the chat line that takes the player there, the computer screen's Shop and Tavern, the
// pages' tabs, choices and buttons, the inventory's part (its choice for Sell and Repair, its double
// click that stores a thing in the room), and what the server read and answered.

#include "tests/screens/ShopFixture.h"

#include "tools/gamedata/DemoContent.h"

#include <string>
#include <vector>

namespace {

using Kind = testserver::ClientPacket::Kind;

class TradingInputTest : public ShopTest {
protected:
    CItemIcon* iconOf(CListView* list, int32_t id) {
        for (CItemIcon* icon : listIcons(list)) {
            if (icon->GetData() == id) {
                return icon;
            }
        }
        ADD_FAILURE() << "no icon of " << id;
        return nullptr;
    }
    // The button clicked with a frame before (for the fades) and after.
    void press(CinWnd* button) {
        frameFor(300);
        click(button);
        frame();
    }
    void mainPanelRests() {
        ASSERT_TRUE(frameUntil([&] { return !mainPanel()->GetSlideWindow()->IsMoving(); }, 200));
        frameFor(300);
    }
    bool serverAnswered(Kind kind, int32_t step, int32_t value) {
        return frameUntil([&] { return serverCount(kind, step, value) > 0; }, 300);
    }
};

TEST_F(TradingInputTest, AVisitToTheShop) {
    ASSERT_NO_FATAL_FAILURE(inTheShop());
    CShopModule* page = shop();
    EXPECT_EQ(requestsAsked(7456, demo::kStructureShop), 1);
    EXPECT_EQ(serverCount(Kind::Value, CShopModule::kPageStep, 0x10000), 1);
    EXPECT_EQ(listIds(page->GetGoodsList()), (std::vector<int32_t>{611, 612, 613}));
    EXPECT_TRUE(g_bShopOrTavernOpen);
    EXPECT_EQ(ui->GetDoUIResult(), 1);
    ASSERT_NO_FATAL_FAILURE(mainPanelRests());
    // The computer screen's shop view tells the shop's description.
    EXPECT_STREQ(computer()->GetShopView()->GetDescription(), demo::kShopDescription);

    press(findWindow("ShopMedical"));
    ASSERT_TRUE(frameUntil([&] { return listIds(page->GetGoodsList()) == std::vector<int32_t>{601, 602}; }));
    EXPECT_EQ(serverCount(Kind::Value, CShopModule::kPageStep, 0), 1);
    press(iconOf(page->GetGoodsList(), 601));
    const std::string price = textOf(page->GetPriceText(CShopModule::kBuyPriceSlot));
    EXPECT_EQ(price, "16");
    const int32_t purse = g_pPlayer->m_aiCash[0];
    press(page->GetButton(CShopModule::kBuySlot));
    ASSERT_TRUE(serverAnswered(Kind::Request, 784, 601));
    ASSERT_TRUE(frameUntil([] { return findThing(g_pPlayer->m_Backpack, 601) != nullptr; }));
    EXPECT_EQ(purse - g_pPlayer->m_aiCash[0], std::stoi(price));
    // The goods list is refreshed by a message of its own, after the answer.
    EXPECT_TRUE(frameUntil([&] { return listIds(page->GetGoodsList()) == std::vector<int32_t>{602}; }))
        << ::testing::PrintToString(listIds(page->GetGoodsList()));

    // The inventory beside the page: its potion sold.
    press(iconOf(inventory()->GetBackpackList(), 505));
    EXPECT_EQ(textOf(page->GetPriceText(CShopModule::kSellPriceSlot)), "15");
    press(page->GetButton(CShopModule::kSellSlot));
    ASSERT_TRUE(serverAnswered(Kind::Request, 800, 505));
    ASSERT_TRUE(frameUntil([] { return findThing(g_pPlayer->m_Backpack, 505) == nullptr; }));

    // The worn shield bought and repaired.
    press(findWindow("ShopArmour"));
    ASSERT_TRUE(frameUntil([&] { return listIds(page->GetGoodsList()) == std::vector<int32_t>{621, 622}; }));
    press(iconOf(page->GetGoodsList(), 622));
    press(page->GetButton(CShopModule::kBuySlot));
    ASSERT_TRUE(serverAnswered(Kind::Request, 784, 622));
    ASSERT_TRUE(frameUntil([] { return findThing(g_pPlayer->m_Backpack, 622) != nullptr; }));
    EXPECT_FLOAT_EQ(findThing(g_pPlayer->m_Backpack, 622)->m_fCondition, 0.6f);
    // The goods list's refresh clears the prices shown: the shield is chosen after it.
    EXPECT_TRUE(frameUntil([&] { return listIds(page->GetGoodsList()) == std::vector<int32_t>{621}; }))
        << ::testing::PrintToString(listIds(page->GetGoodsList()));
    press(findWindow("Armour"));
    press(iconOf(inventory()->GetBackpackList(), 622));
    EXPECT_EQ(textOf(page->GetPriceText(CShopModule::kRepairPriceSlot)), "24");
    press(page->GetButton(CShopModule::kRepairSlot));
    ASSERT_TRUE(serverAnswered(Kind::Request, 816, 622));
    ASSERT_TRUE(frameUntil([] { return findThing(g_pPlayer->m_Backpack, 622)->m_fCondition == 1.0f; }));

    // The dagger cannot be repaired: said in the chat, nothing sent.
    press(findWindow("Weapons"));
    press(iconOf(inventory()->GetBackpackList(), 506));
    press(page->GetButton(CShopModule::kRepairSlot));
    frameFor(500);
    EXPECT_TRUE(modelSaid("That item can not be repaired.\n"));
    EXPECT_EQ(serverCount(Kind::Request, 816, 506), 0);

    // Leave: the leave step, the panel back, the world drawn, the computer panel where it was.
    press(page->GetButton(CShopModule::kLeaveSlot));
    ASSERT_TRUE(frameUntil([&] { return requestsAsked(832) == 1; }));
    EXPECT_FALSE(g_bShopOrTavernOpen);
    EXPECT_EQ(ui->GetDoUIResult(), 0);
    EXPECT_FALSE(mainPanel()->IsVisible());
    EXPECT_FALSE(page->IsVisible());
    EXPECT_FALSE(computer()->IsShopOpen());
    ASSERT_NO_FATAL_FAILURE(mainPanelRests());
    EXPECT_TRUE(mainPanel()->GetSlideWindow()->IsInFirstPosition());
    EXPECT_TRUE(computer()->GetSlideWindow()->IsInFirstPosition());
    EXPECT_EQ(uiResult(), 0);
}

TEST_F(TradingInputTest, AVisitToTheTavern) {
    ASSERT_NO_FATAL_FAILURE(inTheWorld());
    ASSERT_NO_FATAL_FAILURE(atTheTavern());
    CTavernModule* page = tavern();
    press(computer()->GetTavernView()->GetFirstButton());
    ASSERT_TRUE(serverAnswered(Kind::Request, 7696, demo::kStructureTavern));
    ASSERT_TRUE(frameUntil([&] { return shownRows().size() == 4; }));
    ASSERT_NO_FATAL_FAILURE(mainPanelRests());
    EXPECT_EQ(page->GetTitle(), demo::kTavernName);
    const std::vector<std::string> rows = shownRows();
    EXPECT_EQ(rows.front().substr(rows.front().size() - 9), " Cost: 20");
    EXPECT_EQ(rows.back().substr(rows.back().size() - 10), " Cost: 160");
    EXPECT_TRUE(page->GetLeaveButton()->IsVisible());

    // The second room rented (the rooms on offer are qualities 1 to 4): the two better ones on offer.
    press(page->GetRowButton(1));
    ASSERT_TRUE(serverAnswered(Kind::Request, 7760, 2));
    ASSERT_TRUE(frameUntil([&] { return page->GetMode() == CTavernModule::kUpgradeMode; }));
    EXPECT_EQ(shownRows().size(), 2u);
    EXPECT_EQ(shownRows().front().rfind("Upgrade: ", 0), 0u);
    EXPECT_EQ(g_pPlayer->m_aiCash[0], 120 - 45);

    // The potion stored by a double click in the inventory, and taken back from the Healing tab.
    frameFor(300);
    doubleClick(iconOf(inventory()->GetBackpackList(), 505));
    ASSERT_TRUE(serverAnswered(Kind::Request, 7856, 505));
    ASSERT_TRUE(frameUntil([] { return findThing(g_pPlayer->m_Backpack, 505) == nullptr; }));
    press(page->GetTab(2));
    // The tab holds the healing things of the server's contents, and the potion.
    ASSERT_TRUE(frameUntil([&] {
        return listIds(page->GetStoredList()) == std::vector<int32_t>{801, 505};
    })) << ::testing::PrintToString(listIds(page->GetStoredList()));
    frameFor(300);
    doubleClick(iconOf(page->GetStoredList(), 505));
    ASSERT_TRUE(serverAnswered(Kind::Request, 7824, 505));
    ASSERT_TRUE(frameUntil([] { return findThing(g_pPlayer->m_Backpack, 505) != nullptr; }));
    EXPECT_EQ(listIds(page->GetStoredList()), (std::vector<int32_t>{801}));

    press(page->GetLeaveButton());
    ASSERT_TRUE(frameUntil([&] { return requestsAsked(7728) == 1; }));
    EXPECT_FALSE(g_bShopOrTavernOpen);
    EXPECT_EQ(ui->GetDoUIResult(), 0);
    EXPECT_FALSE(page->IsVisible());
    EXPECT_FALSE(computer()->IsTavernOpen());
}

} // namespace
