// The trade page on the screen fixture (null back end): what Bind takes and makes, the start-up's row,
// the page rebuilt from the open trade state by state, the own cash typed and proposed, the buttons'
// requests by state, closing once, Quit, choosing and taking back offered things, and the computer
// screen's side (the page prepared for a proposal and for an accepted request, the refusal).

#include "tests/screens/ItemsFixture.h"

#include "engine/InputStep.h"
#include "logic/KnownCharacters.h"
#include "logic/Transaction.h"
#include "screens/ItemInfoWnd.h"
#include "screens/SelView.h"
#include "screens/TargetStatsView.h"
#include "screens/TradeModule.h"
#include "ui/EditBox.h"
#include "ui/Frame.h"
#include "ui/StaticText.h"
#include "ui/TextButton.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string titleOf(const CFrame* frame) {
    char title[256] = {};
    frame->GetTitle(title, sizeof(title));
    return title;
}

std::string captionOf(const CTextButton* button) {
    char caption[256] = {};
    button->GetText(caption, sizeof(caption));
    return caption;
}

std::string textOf(const CEditBox* box) {
    return box->Text();
}

// Occurrences of the text in the debug log.
size_t countOf(const std::string& log, const char* text) {
    size_t count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        ++count;
    }
    return count;
}

class TradeTest : public ItemsTest {
protected:
    CTradeModule* trade() const { return module<CTradeModule>(UIModuleKind::Trade); }
    // A trade of the local player with Bessa in the state.
    Transaction* openTrade(uint8_t state, uint8_t openedHere = 0) {
        delete g_pPlayer->m_pTransaction;
        g_pPlayer->m_pTransaction = new Transaction(g_pPlayer, state, openedHere, 4102);
        return g_pPlayer->m_pTransaction;
    }
    void endTrade() {
        delete g_pPlayer->m_pTransaction;
        g_pPlayer->m_pTransaction = nullptr;
    }
    // The page opened by the main panel and prepared as for a proposal.
    void pageOpen() {
        mainPanel()->OpenTrade(true);
        trade()->PrepareTrade(4102, true);
    }
    // The text typed into the own cash box, one character at a time, as the keyboard does.
    void typeCash(const char* text) {
        CEditBox* box = trade()->GetOwnCashBox();
        box->SetText("");
        for (const char* c = text; *c; ++c) {
            box->OnKeyMessage(WM_CHAR, *c, 0);
        }
    }
    void TearDown() override {
        endTrade();
        g_iPendingAction = 0;
        ItemsTest::TearDown();
    }
};

TEST_F(TradeTest, TheRowGivesItToTheMainPanelHiddenAndClosed) {
    CTradeModule* page = trade();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetModuleId(), 10);
    EXPECT_EQ(mainPanel()->GetPageModule(CMainPanelModule::kTradePage), page);
    EXPECT_EQ(page->GetRootWindow()->GetParent(), mainPanel()->GetSlideWindow());
    EXPECT_FALSE(page->GetRootWindow()->IsVisible());
    EXPECT_TRUE(page->IsClosed());
    EXPECT_FALSE(page->IsQuitPending());
    EXPECT_EQ(debugLog().find("Trade module: layout entry"), std::string::npos);
}

// Bind: the frames with their titles 10 above the lists, "Cash offer" 70 left of the boxes, the page
// buttons under the frames, the boxes' limits and the Withdraw caption.
TEST_F(TradeTest, BindMakesTheFramesTextsAndPageButtons) {
    CTradeModule fresh;
    ui->LoadModuleLayout(&fresh, "ui\\trade.ui", CTradeModule::kSlots);
    const struct {
        CListView* list;
        CFrame* frame;
        const char* title;
        bool own;
    } sides[] = {
        {fresh.GetPartnerList(), fresh.GetPartnerFrame(), "Other player items to trade", false},
        {fresh.GetOwnList(), fresh.GetOwnFrame(), "Your items to trade", true},
    };
    for (const auto& side : sides) {
        ASSERT_NE(side.frame, nullptr) << side.title;
        EXPECT_EQ(titleOf(side.frame), side.title);
        FRect list;
        FRect frame;
        side.list->GetRect(list);
        side.frame->GetRect(frame);
        EXPECT_FLOAT_EQ(frame.top, list.top - 10.0f);
        EXPECT_FLOAT_EQ(frame.bottom, list.bottom);
        EXPECT_LT(side.frame->GetDepth(), side.list->GetDepth());
        const char* captions[2] = {"Prev", "Next"};
        for (int next = 0; next < 2; ++next) {
            CTextButton* button = fresh.GetPageButton(side.own, next != 0);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(captionOf(button), captions[next]);
            FRect place;
            button->GetRect(place);
            EXPECT_FLOAT_EQ(place.left, frame.left + 5.0f + 65.0f * static_cast<float>(next));
            EXPECT_FLOAT_EQ(place.top, frame.bottom + 5.0f);
            EXPECT_FLOAT_EQ(place.Width(), 60.0f);
            EXPECT_FLOAT_EQ(place.Height(), 25.0f);
        }
        CStaticText* text = fresh.GetCashText(side.own);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text->GetText(), "Cash offer");
        FRect box;
        FRect label;
        (side.own ? fresh.GetOwnCashBox() : fresh.GetPartnerCashBox())->GetRect(box);
        text->GetRect(label);
        // 70 left of its box, as wide as it, unless the text would come within 6 of the box: then
        // further left, one line wide.
        float width = 0.0f;
        float height = 0.0f;
        text->GetTextExtent(&width, &height);
        ASSERT_GT(width, 0.0f);
        EXPECT_FLOAT_EQ(label.left, box.left - std::max(70.0f, std::ceil(width) + 6.0f));
        EXPECT_FLOAT_EQ(label.Width(), std::max(box.Width(), std::ceil(width) + 1.0f));
        EXPECT_FLOAT_EQ(label.top, box.top);
        EXPECT_FLOAT_EQ(label.Height(), box.Height());
    }
    EXPECT_EQ(fresh.GetOwnCashBox()->GetMaxLength(), 10);
    EXPECT_EQ(fresh.GetPartnerCashBox()->GetMaxLength(), 10);
    EXPECT_TRUE(fresh.GetOwnCashBox()->IsEditable());
    EXPECT_FALSE(fresh.GetPartnerCashBox()->IsEditable());
    EXPECT_EQ(captionOf(fresh.GetWithdrawButton()), "Withdraw");
    EXPECT_FALSE(fresh.GetOwnList()->IsMultiSelect());
    ASSERT_NE(fresh.GetStatsView(), nullptr);
    EXPECT_FALSE(fresh.GetRootWindow()->IsVisible());
    EXPECT_FALSE(fresh.GetStatsView()->IsVisible());
}

TEST_F(TradeTest, WithoutItsWindowsEveryOperationDoesNothing) {
    CTradeModule bare;
    std::vector<CinWnd*> table(CTradeModule::kSlots, nullptr);
    bare.Bind(table.data());
    openTrade(1);
    bare.PrepareTrade(4102, true);
    bare.Show(true);
    bare.Update();
    bare.OnClick(nullptr);
    bare.OnTextChanged(nullptr);
    bare.OnItemSelect(nullptr, nullptr);
    bare.OnItemActivate(nullptr);
    bare.Quit();
    bare.Close();
    EXPECT_TRUE(bare.IsClosed());
}

// The page by the trade's state: composing shows Propose (and Withdraw on the side that did not open
// the trade) with the own cash box editable; the partner's offer waiting shows Accept and Withdraw;
// otherwise neither. Both offers' things and the partner's cash ("%u") are shown.
struct StateCase {
    uint8_t state;
    uint8_t openedHere;
    const char* caption;
    bool propose;
    bool withdraw;
    bool editable;
};

class TradeStateTable : public TradeTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(TradeStateTable, UpdateShowsTheOffersAndTheButtonsOfTheState) {
    const StateCase& c = GetParam();
    emptyPlayer();
    carry(preset(0, "@Dagger"), 700);
    carry(preset(4, "@Flask"), 701);
    pageOpen();
    Transaction* open = openTrade(1, c.openedHere);
    ASSERT_EQ(open->OfferThing(700), Transaction::kOk);
    open->m_PartnerOffer.Insert(new Thing(preset(4, "@Potion"), 7001));
    open->m_aiPartnerCash[0] = -1;
    open->m_uState = c.state;
    trade()->Update();
    frameFor(600);
    EXPECT_EQ(listIds(trade()->GetOwnList()), std::vector<int32_t>{700});
    EXPECT_EQ(listIds(trade()->GetPartnerList()), std::vector<int32_t>{7001});
    EXPECT_EQ(textOf(trade()->GetPartnerCashBox()), "4294967295");
    EXPECT_EQ(captionOf(trade()->GetProposeButton()), c.caption);
    EXPECT_EQ(trade()->GetProposeButton()->IsVisible(), c.propose);
    EXPECT_EQ(trade()->GetWithdrawButton()->IsVisible(), c.withdraw);
    EXPECT_EQ(trade()->GetOwnCashBox()->IsEditable(), c.editable);
}

INSTANTIATE_TEST_SUITE_P(States, TradeStateTable,
                         ::testing::Values(StateCase{1, 0, "Propose", true, true, true},
                                           StateCase{1, 1, "Propose", true, false, true},
                                           StateCase{2, 1, "Accept", true, true, false},
                                           StateCase{0, 0, "Propose", false, false, false}));

// Typing more cash than can be offered is corrected at once and again at Propose; ten nines do not wrap.
TEST_F(TradeTest, TypedCashIsHeldWithinWhatThePlayerHolds) {
    g_pPlayer->m_aiCash[0] = 120;
    pageOpen();
    openTrade(1);
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"75", "75"}, {"121", "120"}, {"9999999999", "120"}, {"4294967297", "120"}, {"0", "0"}};
    for (const auto& c : cases) {
        typeCash(c.typed);
        EXPECT_EQ(textOf(trade()->GetOwnCashBox()), c.shown) << c.typed;
        // The whole number at once (pasted): read in 64 bits, it does not wrap to a small amount.
        trade()->GetOwnCashBox()->SetText(c.typed);
        trade()->OnTextChanged(trade()->GetOwnCashBox());
        EXPECT_EQ(textOf(trade()->GetOwnCashBox()), c.shown) << c.typed;
    }
    // Set behind the box's back: Propose corrects it as well.
    trade()->GetOwnCashBox()->SetText("500");
    trade()->OnClick(trade()->GetProposeButton());
    EXPECT_EQ(textOf(trade()->GetOwnCashBox()), "120");
    EXPECT_EQ(g_pPlayer->m_pTransaction->m_aiOwnCash[0], 120);
    EXPECT_EQ(g_pPlayer->m_aiCash[0], 0);
}

// With 100 of 120 offered, proposing 100 again keeps 100 (the standing offer counts as the player's);
// each Propose sends the offer (0x1cc0 with 1).
TEST_F(TradeTest, ProposingTheStandingOfferAgainKeepsIt) {
    g_pPlayer->m_aiCash[0] = 120;
    pageOpen();
    openTrade(1);
    for (int round = 0; round < 2; ++round) {
        typeCash("100");
        g_iPendingAction = 0;
        trade()->OnClick(trade()->GetProposeButton());
        EXPECT_EQ(g_iPendingAction, CTradeModule::kOfferStep) << round;
        EXPECT_EQ(g_aPendingActionParams[0], 1) << round;
        EXPECT_EQ(textOf(trade()->GetOwnCashBox()), "100") << round;
        EXPECT_EQ(g_pPlayer->m_pTransaction->m_aiOwnCash[0], 100) << round;
        EXPECT_EQ(g_pPlayer->m_aiCash[0], 20) << round;
    }
}

// The buttons' requests by state; Withdraw in state 0 asks nothing.
struct ClickCase {
    uint8_t state;
    bool propose; // Propose/Accept, else Withdraw
    int32_t step;
    int32_t parameter;
};

class TradeClickTable : public TradeTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(TradeClickTable, AButtonAsksForItsStepInTheState) {
    const ClickCase& c = GetParam();
    pageOpen();
    openTrade(c.state);
    g_iPendingAction = 0;
    g_aPendingActionParams[0] = -1;
    trade()->OnClick(c.propose ? trade()->GetProposeButton() : trade()->GetWithdrawButton());
    EXPECT_EQ(g_iPendingAction, c.step);
    if (c.step != 0) {
        EXPECT_EQ(g_aPendingActionParams[0], c.parameter);
    }
    EXPECT_FALSE(trade()->IsClosed());
}

INSTANTIATE_TEST_SUITE_P(States, TradeClickTable,
                         ::testing::Values(ClickCase{1, true, 0x1cc0, 1}, ClickCase{2, true, 0x1ce0, 1},
                                           ClickCase{0, true, 0, 0}, ClickCase{1, false, 0x1cc0, 0},
                                           ClickCase{2, false, 0x1ce0, 0}, ClickCase{0, false, 0, 0}));

// Leave asks to quit the trade and closes the page: the main panel hides, the panels come back.
TEST_F(TradeTest, LeaveQuitsAndCloses) {
    pageOpen();
    openTrade(1);
    g_iPendingAction = 0;
    g_aPendingActionParams[0] = -1;
    trade()->OnClick(trade()->GetLeaveButton());
    EXPECT_EQ(g_iPendingAction, CTradeModule::kQuitStep);
    EXPECT_EQ(g_aPendingActionParams[0], 0);
    EXPECT_TRUE(trade()->IsClosed());
    EXPECT_FALSE(mainPanel()->IsVisible());
    EXPECT_EQ(countOf(debugLog(), "CloseTradeWindow\n"), 1u);
}

// An Update after the trade is gone closes the page once; later closes do nothing until the computer
// screen opens the next trade. A click without a trade closes as well.
TEST_F(TradeTest, WithoutTheTradeThePageClosesOnce) {
    pageOpen();
    EXPECT_FALSE(trade()->IsClosed());
    trade()->Update();
    EXPECT_TRUE(trade()->IsClosed());
    trade()->Update();
    trade()->Close();
    trade()->OnClick(trade()->GetProposeButton());
    EXPECT_EQ(countOf(debugLog(), "CloseTradeWindow\n"), 1u);
    pageOpen();
    trade()->OnClick(trade()->GetProposeButton());
    EXPECT_EQ(countOf(debugLog(), "CloseTradeWindow\n"), 2u);
    EXPECT_EQ(g_iPendingAction, 0);
}

// Quit at disconnection: while the page was shown since it last closed, the leave request and the
// close; then, and otherwise, only "SetQuitTrade".
TEST_F(TradeTest, QuitLeavesTheTradeOnlyWhileThePageWasShown) {
    pageOpen();
    EXPECT_TRUE(trade()->IsQuitPending());
    g_iPendingAction = 0;
    trade()->Quit();
    EXPECT_EQ(g_iPendingAction, CTradeModule::kQuitStep);
    EXPECT_EQ(countOf(debugLog(), "Setting QuitTradeAction\n"), 1u);
    EXPECT_EQ(countOf(debugLog(), "CloseTradeWindow\n"), 1u);
    EXPECT_EQ(countOf(debugLog(), "SetQuitTrade\n"), 1u);
    EXPECT_TRUE(trade()->IsClosed());
    g_iPendingAction = 0;
    trade()->Quit();
    EXPECT_EQ(g_iPendingAction, 0);
    EXPECT_EQ(countOf(debugLog(), "Setting QuitTradeAction\n"), 1u);
    EXPECT_EQ(countOf(debugLog(), "SetQuitTrade\n"), 2u);
}

// An own offered thing shows its statistics (it lies in the offer, not in the backpack); a partner's
// thing shows none. A double click takes an own thing back while composing; a partner's does nothing.
TEST_F(TradeTest, OfferedThingsAreShownAndTakenBack) {
    emptyPlayer();
    PresetFile heavy;
    heavy.category = 0;
    heavy.text = "@Hammer";
    heavy.weight = 9;
    heavy.slot = -1;
    heavy.altSlot = -1;
    carry(preset(heavy), 720);
    pageOpen();
    Transaction* open = openTrade(1);
    ASSERT_EQ(open->OfferThing(720), Transaction::kOk);
    open->m_PartnerOffer.Insert(new Thing(preset(heavy), 7002));
    trade()->Update();
    CItemIcon* own = listIcons(trade()->GetOwnList())[0];
    CItemIcon* partner = listIcons(trade()->GetPartnerList())[0];
    trade()->OnItemSelect(own, trade()->GetOwnList());
    EXPECT_TRUE(trade()->GetStatsView()->IsVisible());
    EXPECT_NE(std::string(trade()->GetStatsView()->GetStats()->GetText()).find("WEIGHT: 9\n"),
              std::string::npos);
    trade()->OnItemSelect(partner, trade()->GetPartnerList());
    EXPECT_STREQ(trade()->GetStatsView()->GetStats()->GetText(),
                 "WEAPON: N/A\nARMOR: N/A\nWEIGHT: 0\nDURABILITY: 0\n");
    trade()->OnItemActivate(partner);
    EXPECT_EQ(open->PartnerCount(), 1);
    open->m_uState = 2;
    trade()->OnItemActivate(own);
    EXPECT_EQ(open->OwnCount(), 1);
    open->m_uState = 1;
    trade()->OnItemActivate(own);
    EXPECT_EQ(open->OwnCount(), 0);
    EXPECT_NE(findThing(g_pPlayer->m_Backpack, 720), nullptr);
    EXPECT_TRUE(listIds(trade()->GetOwnList()).empty());
    inventory()->OnPress(inventory()->GetCategoryButton(1));
    EXPECT_EQ(listIds(inventory()->GetBackpackList()), std::vector<int32_t>{720});
}

// The page buttons turn their own list's pages.
TEST_F(TradeTest, ThePageButtonsTurnTheirListsPages) {
    emptyPlayer();
    ThingPreset& stone = preset(2, "@Stone");
    pageOpen();
    Transaction* open = openTrade(1);
    for (int32_t id = 730; id < 750; ++id) {
        carry(stone, id);
        ASSERT_EQ(open->OfferThing(id), Transaction::kOk);
    }
    trade()->Update();
    CListView* own = trade()->GetOwnList();
    ASSERT_GT(own->GetPageCount(), 1);
    EXPECT_EQ(own->GetCurrentPage(), 0);
    trade()->OnClick(trade()->GetPageButton(true, true));
    EXPECT_EQ(own->GetCurrentPage(), 1);
    trade()->OnClick(trade()->GetPageButton(false, true));
    EXPECT_EQ(own->GetCurrentPage(), 1);
    trade()->OnClick(trade()->GetPageButton(true, false));
    EXPECT_EQ(own->GetCurrentPage(), 0);
}

// The computer screen's side: a proposal opens the page for composing (Propose shown, Withdraw hidden,
// the own box editable, both boxes "0", the frames titled with both names); the accepted request opens
// it waiting (Propose hidden, the own box read only); a refusal marks it closed.
TEST_F(TradeTest, TheComputerScreenPreparesThePage) {
    std::strcpy(g_pPlayer->m_szName, "Tessaly");
    ASSERT_NE(g_pPlayerLogic->m_pCharacterNames, nullptr);
    g_pPlayerLogic->m_pCharacterNames->Add(4102, "Bessa", "of the cast");
    openTrade(1, 1);
    computer()->ShowTradeProposal();
    frameFor(600);
    CTradeModule* page = trade();
    EXPECT_TRUE(mainPanel()->IsVisible());
    EXPECT_TRUE(page->GetRootWindow()->IsVisible());
    EXPECT_FALSE(page->IsClosed());
    EXPECT_TRUE(page->IsQuitPending());
    EXPECT_EQ(captionOf(page->GetProposeButton()), "Propose");
    EXPECT_TRUE(page->GetProposeButton()->IsVisible());
    EXPECT_FALSE(page->GetWithdrawButton()->IsVisible());
    EXPECT_TRUE(page->GetOwnCashBox()->IsEditable());
    EXPECT_EQ(textOf(page->GetOwnCashBox()), "0");
    EXPECT_EQ(textOf(page->GetPartnerCashBox()), "0");
    EXPECT_EQ(titleOf(page->GetPartnerFrame()), "Bessa");
    EXPECT_EQ(titleOf(page->GetOwnFrame()), "Tessaly");
    page->Close();
    endTrade();
    EXPECT_TRUE(page->IsClosed());

    computer()->GetTradeOfferView()->SetTargetId(4102);
    computer()->OnClick(computer()->GetTradeOfferView()->GetFirstButton());
    EXPECT_EQ(g_iPendingAction, 0x1CA0);
    EXPECT_EQ(g_aPendingActionParams[0], 1);
    g_iPendingAction = 0;
    frameFor(600);
    EXPECT_FALSE(page->IsClosed());
    EXPECT_TRUE(page->GetRootWindow()->IsVisible());
    EXPECT_FALSE(page->GetProposeButton()->IsVisible());
    EXPECT_FALSE(page->GetOwnCashBox()->IsEditable());
    EXPECT_EQ(titleOf(page->GetPartnerFrame()), "Bessa");
    page->Close();
    frameFor(600);

    computer()->OnClick(computer()->GetTradeOfferView()->GetSecondButton());
    EXPECT_TRUE(page->IsClosed());
    EXPECT_EQ(g_iPendingAction, 0x1CA0);
    EXPECT_EQ(g_aPendingActionParams[0], 0);
}

// The own cash box gives up the keyboard focus once it cannot be typed into (the partner's offer waits)
// and when the page hides: else the game's keys stay dead after the trade.
TEST_F(TradeTest, TheCashBoxGivesUpTheFocusWhenItCannotBeTyped) {
    pageOpen();
    Transaction* open = openTrade(1);
    trade()->GetOwnCashBox()->Activate();
    ASSERT_EQ(ui->GetFocusWindow(), trade()->GetOwnCashBox());
    trade()->Update();
    EXPECT_EQ(ui->GetFocusWindow(), trade()->GetOwnCashBox());
    open->m_uState = 2;
    trade()->Update();
    EXPECT_EQ(ui->GetFocusWindow(), nullptr);
    open->m_uState = 1;
    trade()->Update();
    trade()->GetOwnCashBox()->Activate();
    trade()->Close();
    EXPECT_EQ(ui->GetFocusWindow(), nullptr);
}

// Closing the panel while another page shows leaves the target view's Trade button as it was; hiding
// the shown trade page gives it back.
TEST_F(TradeTest, OnlyTheShownPageGivesTheTradeButtonBack) {
    CTargetStatsView* target = computer()->GetTargetView();
    target->SetSecondAllowed(false);
    mainPanel()->ShowLastPage(true);
    mainPanel()->Show(false);
    EXPECT_FALSE(target->IsSecondAllowed());
    pageOpen();
    openTrade(1);
    trade()->Close();
    EXPECT_TRUE(target->IsSecondAllowed());
}

} // namespace
