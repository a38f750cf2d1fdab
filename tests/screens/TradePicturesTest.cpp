// The trade page drawn for real on the main panel: both lists with their things' own pictures inside
// the lists, the cash boxes with their amounts, the "Cash offer" texts and the frames' titles.

#include "tests/screens/ItemsFixture.h"

#include "logic/KnownCharacters.h"
#include "logic/Transaction.h"
#include "screens/ItemInfoWnd.h"
#include "screens/OptionsModule.h"
#include "screens/TradeModule.h"
#include "screens/VideoOptionsModule.h"
#include "tools/gamedata/DemoContent.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/PanelColors.h"
#include "ui/StaticText.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class TradePictures : public ItemsGLTest {
protected:
    CTradeModule* trade() const { return module<CTradeModule>(UIModuleKind::Trade); }
    void TearDown() override {
        delete g_pPlayer->m_pTransaction;
        g_pPlayer->m_pTransaction = nullptr;
        ItemsGLTest::TearDown();
    }
    // Pixels of the rectangle in (about) the panel text colour.
    int textPixels(const FRect& rect) {
        return countPixels(rect, [](D3DCOLOR pixel) { return colorNear(pixel, g_dwPanelTextColor, 60); });
    }
    // A trade with the player itself (the computer screen's watch ends a trade whose partner is not
    // near, and the cast walks about): the own offer the potion (red); the partner's the ring (yellow)
    // and 10 credits; the page on the main panel, its slide and fades over.
    void openTrade() {
        ASSERT_NO_FATAL_FAILURE(enterWorld());
        emptyPlayer();
        const int32_t partner = g_pPlayer->m_iId;
        g_pPlayerLogic->m_pCharacterNames->Add(partner, "Bessa", "of the cast");
        carry(preset(4, "@Potion", 0, 0, demo::kIconHealthPotion), 1101);
        g_pPlayer->m_pTransaction = new Transaction(g_pPlayer, 1, 0, partner);
        ASSERT_EQ(g_pPlayer->m_pTransaction->OfferThing(1101), Transaction::kOk);
        g_pPlayer->m_pTransaction->m_PartnerOffer.Insert(
            new Thing(preset(0, "@Ring", 0, 0, demo::kIconRing), 7101));
        g_pPlayer->m_pTransaction->m_aiPartnerCash[0] = 10;
        mainPanel()->OpenTrade(true);
        trade()->PrepareTrade(partner, true);
        trade()->Update();
        CSlideWindow* slide = mainPanel()->GetSlideWindow();
        ASSERT_TRUE(frameUntil([&] { return !slide->IsMoving() && !slide->IsInFirstPosition(); }, 200));
        frameFor(600);
    }
};

bool reddish(D3DCOLOR pixel) {
    const int r = static_cast<int>((pixel >> 16) & 0xFF);
    return r > static_cast<int>((pixel >> 8) & 0xFF) + 20 && r > static_cast<int>(pixel & 0xFF) + 20;
}

bool yellowish(D3DCOLOR pixel) {
    const int r = static_cast<int>((pixel >> 16) & 0xFF);
    const int g = static_cast<int>((pixel >> 8) & 0xFF);
    const int b = static_cast<int>(pixel & 0xFF);
    return r > b + 40 && g > b + 40 && std::abs(r - g) < 30;
}

TEST_F(TradePictures, BothOffersAndTheCashAreDrawnOnThePanel) {
    ASSERT_NO_FATAL_FAILURE(openTrade());
    const struct {
        CListView* list;
        bool (*hue)(D3DCOLOR);
    } lists[] = {{trade()->GetPartnerList(), yellowish}, {trade()->GetOwnList(), reddish}};
    for (const auto& side : lists) {
        const std::vector<CItemIcon*> icons = listIcons(side.list);
        ASSERT_EQ(icons.size(), 1u);
        const FRect cell = screenRect(icons[0]);
        const FRect list = screenRect(side.list);
        EXPECT_GE(cell.left, list.left);
        EXPECT_LE(cell.bottom, list.bottom);
        const D3DCOLOR top = pixel(static_cast<int>(cell.left) + 16, static_cast<int>(cell.top) + 4);
        EXPECT_TRUE(side.hue(top)) << std::hex << top;
    }
    // "10" and "0" in the boxes, "Cash offer" left of each, the frames' titles above the lists.
    for (CinWnd* window :
         {static_cast<CinWnd*>(trade()->GetPartnerCashBox()), static_cast<CinWnd*>(trade()->GetOwnCashBox()),
          static_cast<CinWnd*>(trade()->GetCashText(true)),
          static_cast<CinWnd*>(trade()->GetCashText(false))}) {
        EXPECT_GT(textPixels(screenRect(window)), 5) << window->GetName();
    }
    for (const CFrame* frame : {trade()->GetPartnerFrame(), trade()->GetOwnFrame()}) {
        const FRect place = screenRect(frame);
        EXPECT_GT(textPixels(FRect{place.left, place.top - 8, place.left + 80, place.top + 8}), 10)
            << frame->GetName();
    }
    // More digits draw more: "10" against "0", each against its box's ground (within the border).
    const auto digits = [&](const CinWnd* box, D3DCOLOR ground) {
        const FRect rect = screenRect(box);
        return countPixelsUnlike(FRect{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2}, ground,
                                 24);
    };
    const int own = digits(trade()->GetOwnCashBox(), 0xFFC8D8C0);
    EXPECT_GT(own, 5);
    EXPECT_GT(digits(trade()->GetPartnerCashBox(), 0xFF324129), own);
}

// The page's words stand clear of each other: each list frame's title, which stands across the frame's
// top line, clear of every button of the page (the partner list's Prev and Next lay over the own
// frame's title), and each "Cash offer" a gap left of its box, no text drawn in that gap.
TEST_F(TradePictures, TheFrameTitlesButtonsAndCashTextsStandClear) {
    ASSERT_NO_FATAL_FAILURE(openTrade());
    const auto overlap = [](const FRect& a, const FRect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    const std::vector<const CinWnd*> buttons = {trade()->GetPageButton(true, false),
                                                trade()->GetPageButton(true, true),
                                                trade()->GetPageButton(false, false),
                                                trade()->GetPageButton(false, true),
                                                trade()->GetProposeButton(),
                                                trade()->GetWithdrawButton(),
                                                trade()->GetLeaveButton()};
    for (const CFrame* frame : {trade()->GetPartnerFrame(), trade()->GetOwnFrame()}) {
        const FRect place = screenRect(frame);
        float width = 0.0f;
        float height = 0.0f;
        frame->GetCaption().Extent(&width, &height);
        const auto line = static_cast<float>(frame->GetCaption().LineHeight());
        ASSERT_GT(width, 0.0f);
        const FRect title{place.left + 10.0f - line / 4.0f, place.top - line / 2.0f,
                          place.left + 10.0f + width + line / 4.0f, place.top + line / 2.0f};
        for (const CinWnd* button : buttons) {
            ASSERT_NE(button, nullptr);
            EXPECT_FALSE(overlap(title, screenRect(button)))
                << button->GetName() << " lies over the title of the frame at y " << place.top;
        }
    }
    for (const bool own : {true, false}) {
        const CStaticText* text = trade()->GetCashText(own);
        const FRect label = screenRect(text);
        const FRect box = screenRect(own ? trade()->GetOwnCashBox() : trade()->GetPartnerCashBox());
        float width = 0.0f;
        float height = 0.0f;
        text->GetTextExtent(&width, &height);
        EXPECT_LE(label.left + width + 4.0f, box.left) << (own ? "own" : "partner");
        EXPECT_EQ(textPixels(FRect{box.left - 4.0f, label.top, box.left, label.bottom}), 0)
            << (own ? "own" : "partner");
    }
}

// A chosen thing's information window holds its title and all four statistics lines (the last,
// DURABILITY, drawn inside it, above the main panel's bottom, where the chat's lines begin); the own
// cash box, which the player types into, keeps its light field when the video page's scheme recolours
// the panels (the partner's, which only shows, takes the panel colour like a label).
TEST_F(TradePictures, TheInformationWindowHoldsItsLinesAndTheOwnCashBoxLooksEditable) {
    ASSERT_NO_FATAL_FAILURE(openTrade());
    const std::vector<CItemIcon*> icons = listIcons(trade()->GetOwnList());
    ASSERT_EQ(icons.size(), 1u);
    click(icons[0]);
    frameFor(600);
    CItemInfoWnd* view = trade()->GetStatsView();
    ASSERT_TRUE(view->IsVisible());
    const CStaticText* stats = view->GetStats();
    ASSERT_NE(stats->GetText(), nullptr);
    EXPECT_NE(std::string(stats->GetText()).find("DURABILITY"), std::string::npos);
    float width = 0.0f;
    float height = 0.0f;
    stats->GetTextExtent(&width, &height);
    const FRect lines = screenRect(stats);
    const float bottom = lines.top + height;
    EXPECT_LE(bottom, screenRect(view).bottom);
    EXPECT_LE(bottom, screenRect(mainPanel()->GetSlideWindow()).bottom);
    const auto line = static_cast<float>(stats->GetFontHeight());
    EXPECT_GT(textPixels(FRect{lines.left, bottom - line - 4, lines.right, bottom}), 10);

    auto* options = module<COptionsModule>(UIModuleKind::Options);
    ASSERT_NE(options, nullptr);
    options->GetVideoModule()->SetColorScheme(4);
    frame();
    const auto inside = [&](const CinWnd* box) {
        FRect rect = screenRect(box);
        return FRect{rect.left + 2, rect.top + 2, rect.right - 2, rect.bottom - 2};
    };
    const FRect own = inside(trade()->GetOwnCashBox());
    const int ownArea = static_cast<int>(own.Width() * own.Height());
    EXPECT_GT(countPixels(own, [](D3DCOLOR c) { return colorNear(c, 0xFFC8D8C0, 12); }), ownArea / 2);
    EXPECT_EQ(countPixels(own, [](D3DCOLOR c) { return colorNear(c, g_dwPanelColor, 12); }), 0);
    const FRect partner = inside(trade()->GetPartnerCashBox());
    EXPECT_GT(countPixels(partner, [](D3DCOLOR c) { return colorNear(c, g_dwPanelColor, 12); }),
              static_cast<int>(partner.Width() * partner.Height()) / 2);
    options->GetVideoModule()->SetColorScheme(0);
}

} // namespace
