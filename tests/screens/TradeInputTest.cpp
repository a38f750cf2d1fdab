// The trade page in the world, driven through the window procedure against the test server: Bessa's
// request answered Yes shows her offer, a double click in the inventory offers the dagger, typed cash,
// Propose sends the offer, Accept completes the deal.

#include "tests/screens/ChatFixture.h"
#include "tests/screens/ItemsFixture.h"

#include "logic/LogicServices.h"
#include "logic/Transaction.h"
#include "screens/TradeModule.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/TradeRecords.h"
#include "ui/EditBox.h"
#include "ui/TextButton.h"

#include <string>
#include <vector>

namespace {

using Kind = testserver::ClientPacket::Kind;

class TradeInputTest : public ChatFixtureOf<ItemsFixtureOf<ScreenTest>> {
protected:
    CTradeModule* trade() const { return module<CTradeModule>(UIModuleKind::Trade); }
    // The command's payload as the server read it (empty when none came).
    testserver::Bytes commandPayload(int32_t step) const {
        for (const testserver::ClientPacket& packet : receivedPackets()) {
            if (packet.kind == Kind::Command && packet.stepId == step) {
                return packet.payload;
            }
        }
        return {};
    }
    static std::string caption(const CTextButton* button) {
        char text[64] = {};
        button->GetText(text, sizeof(text));
        return text;
    }
};

TEST_F(TradeInputTest, BessasTradeIsAnsweredOfferedProposedAndAccepted) {
    ASSERT_NO_FATAL_FAILURE(enterWorldWithCreatures());
    // The game model's texts go to the chat window, as the client wires them.
    LogicServices services = logicServices();
    services.chatOutput = showGameText;
    setLogicServices(services);
    ASSERT_TRUE(tickUntil([&] { return computer()->GetTradeOfferView()->IsVisible(); }, 15));
    frameFor(600);
    click(computer()->GetTradeOfferView()->GetFirstButton());
    CTradeModule* page = trade();
    EXPECT_TRUE(page->GetRootWindow()->IsVisible());
    // Her offer: the potion 701 and 10 credits; the player composes.
    ASSERT_TRUE(tickUntil([&] { return listIds(page->GetPartnerList()) == std::vector<int32_t>{701}; }, 20));
    EXPECT_STREQ(page->GetPartnerCashBox()->Text(), "10");
    ASSERT_NE(g_pPlayer->m_pTransaction, nullptr);
    EXPECT_EQ(g_pPlayer->m_pTransaction->m_uState, 1);
    EXPECT_EQ(caption(page->GetProposeButton()), "Propose");
    // The inventory slid in beside the page: the dagger offered by a double click.
    ASSERT_NO_FATAL_FAILURE(slideEnds());
    click("Weapons");
    frameFor(600);
    const std::vector<CItemIcon*> weapons = listIcons(inventory()->GetBackpackList());
    ASSERT_EQ(listIds(inventory()->GetBackpackList()), std::vector<int32_t>{506});
    doubleClick(weapons[0]);
    frameFor(600);
    EXPECT_EQ(listIds(page->GetOwnList()), std::vector<int32_t>{506});
    EXPECT_TRUE(listIds(inventory()->GetBackpackList()).empty());
    // Five credits typed into the own box, then Propose: command 7360 with the dagger and the cash.
    click(page->GetOwnCashBox());
    type("5");
    frame();
    EXPECT_STREQ(page->GetOwnCashBox()->Text(), "5");
    frameFor(600);
    click(page->GetProposeButton());
    ASSERT_TRUE(frameUntil([&] { return !commandPayload(CTradeModule::kOfferStep).empty(); }));
    trade::OutgoingOffer offer;
    ASSERT_TRUE(trade::readOutgoingOffer(commandPayload(CTradeModule::kOfferStep), offer));
    EXPECT_EQ(offer.ids, std::vector<int32_t>{506});
    EXPECT_EQ(offer.cash[0], 5);
    // Her answer waits for acceptance: Accept ends the deal.
    ASSERT_TRUE(tickUntil([&] { return caption(page->GetProposeButton()) == "Accept"; }, 20));
    frameFor(600);
    click(page->GetProposeButton());
    ASSERT_TRUE(tickUntil([] { return findThing(g_pPlayer->m_Backpack, 701) != nullptr; }, 20));
    EXPECT_TRUE(chatShows("The deal is done !\n")) << ::testing::PrintToString(chatLines());
    EXPECT_EQ(findThing(g_pPlayer->m_Backpack, 506), nullptr);
    EXPECT_TRUE(page->IsClosed());
}

} // namespace
