// The demo's layouts of the shop and tavern pages read from the packed archive by the real loader (every
// slot a window of the type its module takes, nothing failing), and both pages drawn for real: the shop
// page with its goods' icons and a price in the panel text colour, the tavern's rows before a room is
// rented and its stored things after.

#include "tests/screens/ShopFixture.h"

#include "screens/ItemInfoWnd.h"
#include "tools/gamedata/DemoContent.h"
#include "ui/Frame.h"
#include "ui/PanelColors.h"
#include "ui/StaticText.h"

#include <vector>

namespace {

class TradingLayoutsTest : public ScreenTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(TradingLayoutsTest, EverySlotHoldsAWindowOfItsType) {
    expectLayoutTypes(GetParam().file, GetParam().types);
}

std::vector<int> shopTypes() {
    std::vector<int> types(CShopModule::kSlots, kWndTextButton);
    types[CShopModule::kRootSlot] = kWndPlain;
    types[CShopModule::kBuyPriceSlot] = kWndStaticText;
    types[CShopModule::kSellPriceSlot] = kWndStaticText;
    types[CShopModule::kRepairPriceSlot] = kWndStaticText;
    types[CShopModule::kGoodsSlot] = kWndListView;
    types[CShopModule::kStatsFrameSlot] = kWndFrame;
    return types;
}

std::vector<int> tavernTypes() {
    std::vector<int> types(CTavernModule::kSlots, kWndTextButton);
    types[CTavernModule::kRootSlot] = kWndPlain;
    types[CTavernModule::kDescriptionFrameSlot] = kWndFrame;
    types[CTavernModule::kStoredSlot] = kWndListView;
    return types;
}

INSTANTIATE_TEST_SUITE_P(Trading, TradingLayoutsTest,
                         ::testing::Values(LayoutCase{"ui\\shopwindow.ui", shopTypes()},
                                           LayoutCase{"ui\\tavern.ui", tavernTypes()}));

// The pages' windows as the loading bound them: the tavern's spare buttons gone from the page, its
// parts made; the shop's list framed and the Medical tab captioned.
TEST_F(ShopTest, TheLoadedPagesHoldTheirParts) {
    CTavernModule* page = tavern();
    ASSERT_NE(page, nullptr);
    CinWnd* root = page->GetRootWindow();
    ASSERT_NE(root, nullptr);
    for (int i = 0; i < root->GetChildCount(); ++i) {
        EXPECT_STRNE(root->GetChild(i)->GetName(), "Spare1");
    }
    for (int k = 0; k < CTavernModule::kRows; ++k) {
        ASSERT_NE(page->GetRowButton(k), nullptr) << k;
        ASSERT_NE(page->GetRowText(k), nullptr) << k;
        EXPECT_EQ(page->GetRowSeparator(k) != nullptr, k < CTavernModule::kRows - 1) << k;
    }
    ASSERT_NE(page->GetLostList(), nullptr);
    ASSERT_NE(page->GetItemView(), nullptr);
    ASSERT_NE(page->GetStoredList()->GetSelectionWnd(), nullptr);
    const char* captions[] = {"Weapon", "Armour", "Healing", "Misc"};
    for (int tab = 0; tab < CTavernModule::kTabs; ++tab) {
        char caption[32];
        page->GetTab(tab)->GetText(caption, sizeof(caption));
        EXPECT_STREQ(caption, captions[tab]);
        EXPECT_FLOAT_EQ(rectOf(page->GetTab(tab)).left, 32.0f + 75.0f * tab);
        EXPECT_FLOAT_EQ(rectOf(page->GetTab(tab)).top, rectOf(page->GetStoredList()).top - 35.0f);
    }
    EXPECT_EQ(debugLog().find("Tavern module: layout entry"), std::string::npos) << debugLog();
    EXPECT_EQ(debugLog().find("Shop module: layout entry"), std::string::npos) << debugLog();
    ASSERT_NE(shop()->GetListFrame(), nullptr);
    EXPECT_FLOAT_EQ(rectOf(shop()->GetListFrame()).top, rectOf(shop()->GetGoodsList()).top);
    EXPECT_NE(shop()->GetGoodsList()->GetSelectionWnd(), nullptr);
    EXPECT_EQ(mainPanel()->GetPageModule(CMainPanelModule::kShopPage), shop());
    EXPECT_EQ(mainPanel()->GetPageModule(CMainPanelModule::kTavernPage), tavern());
}

class TradingPicturesTest : public ShopGLTest {
protected:
    // A pixel of text in the panel text colour.
    static bool isTextPixel(D3DCOLOR color) { return colorNear(color, g_dwPanelTextColor, 40); }
};

TEST_F(TradingPicturesTest, TheShopPageShowsTheGoodsAndThePrice) {
    ASSERT_NO_FATAL_FAILURE(inTheShop());
    ASSERT_TRUE(frameUntil([&] { return !mainPanel()->GetSlideWindow()->IsMoving(); }, 200));
    frameFor(600);
    CShopModule* page = shop();
    // The page's picture on the panel.
    const FRect root = screenRect(page->GetRootWindow());
    EXPECT_FLOAT_EQ(root.left, 20.0f);
    EXPECT_FLOAT_EQ(root.top, 140.0f);
    // Each icon shows its own picture, unlike the list's band behind it.
    const std::vector<CItemIcon*> icons = listIcons(page->GetGoodsList());
    ASSERT_EQ(icons.size(), 3u);
    for (const CItemIcon* icon : icons) {
        const FRect at = screenRect(icon);
        EXPECT_GT(countPixelsUnlike(FRect{at.left + 4, at.top + 4, at.right - 4, at.bottom - 4},
                                    g_dwPanelColor, 24),
                  100)
            << icon->GetData();
    }
    click(icons[1]);
    frameFor(600);
    const FRect price = screenRect(page->GetPriceText(CShopModule::kBuyPriceSlot));
    EXPECT_EQ(textOf(page->GetPriceText(CShopModule::kBuyPriceSlot)), "44");
    EXPECT_GT(countPixels(price, isTextPixel), 10);
    // The information window over the statistics frame shows the dagger's title.
    const FRect stats = screenRect(page->GetStatsView());
    EXPECT_GT(countPixels(FRect{stats.left, stats.top, stats.right, stats.top + 20}, isTextPixel), 10);
}

TEST_F(TradingPicturesTest, TheTavernShowsItsRowsThenTheStoredThings) {
    ASSERT_NO_FATAL_FAILURE(inTheWorld());
    ASSERT_NO_FATAL_FAILURE(atTheTavern());
    click(computer()->GetTavernView()->GetFirstButton());
    ASSERT_TRUE(frameUntil([&] { return shownRows().size() == 4; }, 300));
    ASSERT_TRUE(frameUntil([&] { return !mainPanel()->GetSlideWindow()->IsMoving(); }, 200));
    frameFor(600);
    CTavernModule* page = tavern();
    // Each row's text, its first line and its last ("Cost: ..."), is drawn; the rows follow each other
    // without overlapping, each separator lies between two rows' texts, and the last row ends above
    // Leave.
    const FRect leave = screenRect(page->GetLeaveButton());
    float below = 0.0f;
    for (int k = 0; k < CTavernModule::kRows; ++k) {
        const CStaticText* label = page->GetRowText(k);
        const FRect text = screenRect(label);
        float width = 0.0f;
        float height = 0.0f;
        label->GetTextExtent(&width, &height);
        const auto line = static_cast<float>(label->GetFontHeight());
        ASSERT_GT(height, 2 * line) << k;
        const float bottom = text.top + height;
        EXPECT_GT(countPixels(FRect{text.left, text.top, text.right, text.top + line}, isTextPixel), 20) << k;
        EXPECT_GT(countPixels(FRect{text.left, bottom - line, text.right, bottom}, isTextPixel), 10) << k;
        EXPECT_GE(text.top, below) << k;
        if (k > 0) {
            const float separator = screenRect(page->GetRowSeparator(k - 1)).top;
            EXPECT_GT(separator, below) << k;
            EXPECT_LT(separator, text.top) << k;
        }
        below = bottom;
    }
    EXPECT_LE(below, leave.top);
    // The rows' frame ends above Leave: nothing but the page is drawn beside the button's top edge.
    EXPECT_EQ(countPixelsUnlike(FRect{leave.left - 40, leave.top - 2, leave.left - 1, leave.bottom},
                                g_dwPanelColor, 24),
              0);
    // A room with the potion in it: the Healing tab shows its icon where the rows were.
    room(1);
    store(demoPreset(demo::kPresetHealthPotion), 8401, 2);
    page->SetOffer(nullptr, 2);
    page->OnPress(page->GetTab(2));
    frameFor(600);
    const std::vector<CItemIcon*> icons = listIcons(page->GetStoredList());
    ASSERT_EQ(icons.size(), 1u);
    const FRect at = screenRect(icons[0]);
    EXPECT_GT(
        countPixelsUnlike(FRect{at.left + 4, at.top + 4, at.right - 4, at.bottom - 4}, g_dwPanelColor, 24),
        100);
}

} // namespace
