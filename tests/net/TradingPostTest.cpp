// The shop, the tavern, trade and parties against the test server's scenario basic on loopback: the
// client arms its requests as the game model's handlers do, the frames send them and read the answers,
// and the purse and things are checked on both sides; with drops and duplicates both ways every
// exchange completes once. The server's trade and party records reach the client in the reports of
// the world's ticks.

#include "logic/ItemHolder.h"
#include "logic/RecordReader.h"
#include "logic/StepProtocol.h"
#include "logic/Structure.h"
#include "logic/TradeActions.h"
#include "logic/Transaction.h"
#include "net/Party.h"
#include "tests/net/PlayerLogicFixture.h"
#include "tools/gamedata/DemoCharacters.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/TradeRecords.h"
#include "tools/testserver/BasicScenario.h"

#include <algorithm>
#include <functional>
#include <set>

using testserver::BasicScenario;
using testserver::Bytes;
using testserver::TradingPost;

namespace {

class TradingPostTest : public PlayerLogicTest {
protected:
    void SetUp() override {
        PlayerLogicTest::SetUp();
        player = logic->Player();
    }

    // Logs in, reads the demo character's record (its purse and things, as the server keeps them) and
    // enters the world.
    void EnterWorld() {
        LogIn("basic");
        DetachSectorGrid();
        g_iStartInforamtionsStatus = 2;
        const Bytes own = testserver::serverMessage(demoOwnCharacter());
        logic->Dispatch(own.data(), static_cast<int>(own.size()));
        ASSERT_EQ(g_iStartInforamtionsStatus, 1);
        g_iStartInforamtionsStatus = 0;
        ASSERT_EQ(player->m_aiCash[0], 120);
        Ask(PlayerLogic::kEntryStep >> 4, 2);
    }

    // Arms the request as a handler does and runs frames until the answer clears it.
    void Ask(int action, int32_t parameter) {
        leaveRequest(*player, action, parameter);
        ASSERT_TRUE(StepUntil([&] { return player->m_bRequestPending == 0; }, 0.05f)) << "action " << action;
    }

    // Frames without logic time (nothing is resent) until the answers to resends still on their way
    // have come: neither side has read anything new for 50 frames.
    void Quiet() {
        size_t packets = Packets().size();
        int32_t bytes = logic->BytesIn();
        for (int frame = 0, still = 0; frame < 2000 && still < 50; ++frame) {
            ASSERT_TRUE(StepUntil([] { return true; }));
            server->waitUntil([] { return false; }, 2);
            const bool quiet = Packets().size() == packets && logic->BytesIn() == bytes;
            still = quiet ? still + 1 : 0;
            packets = Packets().size();
            bytes = logic->BytesIn();
        }
    }

    int32_t ServerPurse() {
        int32_t purse = 0;
        server->withScenario([&](BasicScenario& scenario) { purse = scenario.post().purse(); });
        return purse;
    }
    std::vector<Bytes> ServerRecords() {
        std::vector<Bytes> records;
        server->withScenario([&](BasicScenario& scenario) { records = scenario.post().takeReportRecords(); });
        return records;
    }
    // Ticks the world, frames after each, until the condition holds (at most `ticks` ticks).
    bool TickUntil(const std::function<bool()>& condition, int ticks = 40) {
        for (int i = 0; i < ticks; ++i) {
            server->stepWorld();
            if (StepUntil(condition, 0.02f, 10)) {
                return true;
            }
        }
        return false;
    }
    bool InChat(const std::string& text) const {
        return std::any_of(Chat().begin(), Chat().end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    bool Said(const std::string& text) const {
        return std::any_of(fakes.chat.begin(), fakes.chat.end(),
                           [&](const auto& line) { return line.text == text; });
    }
    void Shopping() {
        Ask(466, demo::kStructureShop);
        ASSERT_TRUE(std::find(Screens().begin(), Screens().end(), "shop open") != Screens().end());
        // The pages are value packets, which nothing resends: asked again until all four arrived.
        ItemListStructure& shop = *logic->m_pShop;
        const int sizes[4] = {2, 3, 2, 1};
        int frames = 0;
        ASSERT_TRUE(StepUntil([&] {
            bool all = true;
            for (int32_t list = 0; list < 4; ++list) {
                if (shop.List(list)->Count() != sizes[list]) {
                    all = false;
                    if (frames % 20 == 0) {
                        logic->SendValue(PlayerLogic::kShopContentsStep, list << 16); // page 0
                    }
                }
            }
            ++frames;
            return all;
        }));
        // Page 1 of the weapons (things 8 to 15) is empty; page 0 brings the three again.
        ListedAfter((1 << 16) | 1, 1, 0);
        ListedAfter(1 << 16, 1, 3);
        Ask(49, 612); // a dagger: 40 x 1.1
        EXPECT_NE(findThing(player->m_Backpack, 612), nullptr);
        EXPECT_EQ(player->m_aiCash[0], 76);
        EXPECT_EQ(ServerPurse(), 76);
        Ask(50, 505); // the potion: 15
        EXPECT_EQ(findThing(player->m_Backpack, 505), nullptr);
        EXPECT_NE(findThing(*shop.List(0), 505), nullptr);
        EXPECT_EQ(player->m_aiCash[0], 91);
        EXPECT_EQ(ServerPurse(), 91);
        Ask(51, 506); // the worn-out dagger: 20 more
        EXPECT_FLOAT_EQ(findThing(player->m_Backpack, 506)->m_fCondition, 1.0f);
        EXPECT_EQ(player->m_aiCash[0], 71);
        EXPECT_EQ(ServerPurse(), 71);
    }

    // The page request asked (again, as value packets are not resent) until the list holds `count`.
    void ListedAfter(int32_t parameter, int32_t list, int count) {
        int frames = 0;
        ASSERT_TRUE(StepUntil([&] {
            if (frames++ % 20 == 0) {
                logic->SendValue(PlayerLogic::kShopContentsStep, parameter);
            }
            return logic->m_pShop->List(list)->Count() == count;
        })) << parameter;
    }

    PlayerClient* player = nullptr;
};

TEST_F(TradingPostTest, ShopAndTavern) {
    EnterWorld();
    Shopping();
    // Putting on and taking off the bought dagger.
    Ask(53, 612);
    server->withScenario([](BasicScenario& scenario) { EXPECT_EQ(scenario.post().worn().count(612), 1u); });
    Ask(54, 612);
    server->withScenario(
        [](BasicScenario& scenario) { EXPECT_EQ(scenario.post().carried().count(612), 1u); });
    // A room of the tavern (20 credits) and a thing stored there.
    Ask(481, demo::kStructureTavern);
    EXPECT_TRUE(std::find(Screens().begin(), Screens().end(), "offer 0") != Screens().end());
    Screens().clear();
    Ask(485, 1);
    EXPECT_EQ(player->m_aiCash[0], 51);
    EXPECT_EQ(ServerPurse(), 51);
    ASSERT_NE(player->m_pTavern, nullptr);
    EXPECT_EQ(Screens(), (std::vector<std::string>{"offer 2", "inventory refresh"}));
    Ask(491, 612);
    server->withScenario(
        [](BasicScenario& scenario) { EXPECT_EQ(scenario.post().carried().count(612), 0u); });
    // Leaving the shop; the pile's things after two refusals.
    Ask(52, demo::kStructureShop);
    server->withScenario([](BasicScenario& scenario) { scenario.post().setPickUpRefusals(2); });
    leaveRequest(*player, 56, TradingPost::kPileId);
    player->m_iHolderRefusals = 0;
    ASSERT_TRUE(StepUntil([&] { return player->m_bRequestPending == 0; }, 0.5f));
    EXPECT_EQ(player->m_iHolderRefusals, 2);
    EXPECT_EQ(player->m_pHolder->m_Things.Count(), 2);
    Ask(57, 910);
    EXPECT_EQ(player->m_pHolder->m_Things.Count(), 0);
}

TEST_F(TradingPostTest, TradeBothWaysAndParties) {
    EnterWorld();
    // A second of world ticks after the entry, the cast's party invitation and trade request ride in a
    // report: the player joins the party, agrees to trade, offers and accepts.
    ASSERT_TRUE(TickUntil([&] {
        return player->m_iInvitingId == TradingPost::kLeader &&
               player->m_iTradePartner == TradingPost::kTrader;
    }));
    EXPECT_TRUE(InChat("Arvel"));
    Chat().clear();
    Ask(496, 0);
    EXPECT_EQ(Chat(), std::vector<std::string>{"1You have joined Arvel`s party.\n"});
    ASSERT_TRUE(TickUntil([&] { return player->m_pParty != nullptr; }));
    // The party's state names the one who joined: the player, by the name record it carries.
    EXPECT_TRUE(InChat(std::string("1") + kDemoCharacterName + " has joined a party.\n"));
    EXPECT_FALSE(InChat("Somebody"));
    int32_t yes[3] = {1, 0, 0};
    ASSERT_EQ(TransactionAnswerAction(player, nullptr, yes, nullptr), 0);
    ASSERT_TRUE(StepUntil([&] { return player->m_bRequestPending == 0; }, 0.05f));
    // The cast member's offer (record 98) opens the offer state.
    ASSERT_TRUE(TickUntil([&] {
        return player->m_pTransaction != nullptr && player->m_pTransaction->m_uState == 1 &&
               player->m_iTradePartner == 0;
    }));
    yes[0] = 1;
    ASSERT_EQ(SendTradeOfferAction(player, nullptr, yes, nullptr), 0);
    ASSERT_TRUE(StepUntil([&] { return player->m_bRequestPending == 0; }, 0.05f));
    ASSERT_EQ(player->m_pTransaction->m_uState, 2);
    yes[0] = 1;
    ASSERT_EQ(TransactionAcceptAction(player, nullptr, yes, nullptr), 0);
    ASSERT_TRUE(StepUntil([&] { return player->m_bRequestPending == 0; }, 0.05f));
    EXPECT_TRUE(Said("The deal is done !\n"));
    server->withScenario(
        [](BasicScenario& scenario) { EXPECT_EQ(scenario.post().carried().count(701), 1u); });
    // The player asks; the cast member agrees; the player quits.
    TickUntil([] { return false; }, 2); // the acceptance's record
    int32_t partner[3] = {TradingPost::kTrader, 0, 0};
    ASSERT_EQ(OpenTransactionAction(player, nullptr, partner, nullptr), 0);
    logic->SendValue(7472, TradingPost::kTrader);
    ASSERT_TRUE(StepUntil([&] { return player->m_iTradePartner == 0; }, 0.05f));
    ASSERT_TRUE(TickUntil([&] { return player->m_pTransaction != nullptr; }));
    int32_t reason[3] = {0, 0, 0};
    Screens().clear();
    ASSERT_EQ(QuitTradeAction(player, nullptr, reason, nullptr), 0);
    ASSERT_TRUE(StepUntil([&] { return player->m_bRequestPending == 0; }, 0.05f));
    EXPECT_TRUE(std::find(Screens().begin(), Screens().end(), "trade close") != Screens().end());
    server->withScenario([](BasicScenario& scenario) { scenario.post().cancelTrade(); });
    const std::vector<Bytes> cancel = ServerRecords();
    ASSERT_EQ(cancel.size(), 1u);
    EXPECT_EQ(cancel[0][0], 107);
    // The party: a member removed (known by the party's state), left; disbanded by the server.
    Chat().clear();
    Ask(497, TradingPost::kPartyMate);
    Ask(494, 0);
    EXPECT_EQ(Chat(), (std::vector<std::string>{"1You have removed Corrin from your party.\n",
                                                "1You have left the party.\n"}));
    EXPECT_EQ(player->m_pParty, nullptr);
    std::vector<Bytes> records = ServerRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0][0], 122);
    server->withScenario([](BasicScenario& scenario) { scenario.post().disbandParty(); });
    records = ServerRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], (Bytes{123, 3}));
}

// The player's answer to the cast member's trade request, as the request view's Yes and No send it
// (step 7328, its low bit the answer, the client's random bits above): the server confirms a yes with 0
// and a no with 1, and the client prints the line of each and opens a trade only on a yes.
TEST_F(TradingPostTest, TheAnswerToATradeRequestIsConfirmedAsGiven) {
    EnterWorld();
    const struct {
        int32_t answer;
        const char* line;
        bool trading;
    } rows[] = {{0, "You don\140t want to trade with Bessa.\n", false},
                {1, "You are trading with Bessa.\n", true}};
    bool first = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        // The first request is the cast member's own, a second of ticks after the entry; then, once the
        // answers to the resends of the last answer have come, the server sends another.
        if (!first) {
            Quiet();
            server->addWorldRecords({trade::opened(TradingPost::kTrader, "Bessa", "of the cast")});
        }
        first = false;
        ASSERT_TRUE(TickUntil([&] { return player->m_iTradePartner == TradingPost::kTrader; }));
        fakes.chat.clear();
        int32_t answer[3] = {row.answer, 0, 0};
        ASSERT_EQ(TransactionAnswerAction(player, nullptr, answer, nullptr), 0);
        ASSERT_TRUE(StepUntil([&] { return player->m_bRequestPending == 0; }, 0.05f));
        ASSERT_EQ(fakes.chat.size(), 1u);
        EXPECT_EQ(fakes.chat[0].text, row.line);
        EXPECT_EQ(player->m_pTransaction != nullptr, row.trading);
        EXPECT_EQ(player->m_iTradePartner, 0);
        server->withScenario([&](BasicScenario& scenario) {
            EXPECT_EQ(scenario.post().tradePartner(), row.trading ? TradingPost::kTrader : 0);
        });
    }
}

// The cast's invitation refused (the answer's low byte 1, the rest the client's random bits): the server
// answers that nothing was joined and keeps the player out of the party; no party state follows.
TEST_F(TradingPostTest, ARefusedInvitationLeavesThePlayerOutOfTheParty) {
    EnterWorld();
    ASSERT_TRUE(TickUntil([&] { return player->m_iInvitingId == TradingPost::kLeader; }));
    Chat().clear();
    Ask(496, 1 | 0x12345600);
    EXPECT_FALSE(InChat("You have joined"));
    EXPECT_EQ(player->m_iInvitingId, 0);
    TickUntil([] { return false; }, 12);
    EXPECT_EQ(player->m_pParty, nullptr);
    EXPECT_FALSE(InChat("has joined a party"));
    for (const Bytes& record : ServerRecords()) {
        EXPECT_NE(record.at(0), 122) << "a party state";
    }
}

TEST_F(TradingPostTest, AnInvitedCastMemberJoinsThePlayersPartyUntilRemoved) {
    EnterWorld();
    Chat().clear();
    logic->SendValue(7968, TradingPost::kTrader);
    ASSERT_TRUE(TickUntil([&] { return player->m_pParty != nullptr; }));
    ASSERT_EQ(player->m_pParty->m_iCount, 2);
    EXPECT_EQ(player->m_pParty->m_aMembers[0].id, kDemoCharacterId);
    EXPECT_EQ(player->m_pParty->m_aMembers[1].id, TradingPost::kTrader);
    EXPECT_EQ(player->m_pParty->IsLeader(kDemoCharacterId), 1);
    EXPECT_TRUE(InChat("1Bessa has joined a party.\n"));
    EXPECT_FALSE(InChat("refused"));
    server->withScenario([](BasicScenario& scenario) {
        EXPECT_EQ(scenario.post().partyMembers(),
                  (std::vector<int32_t>{kDemoCharacterId, TradingPost::kTrader}));
    });
    // The last member removed: the player is alone and the party ends.
    Chat().clear();
    Ask(497, TradingPost::kTrader);
    ASSERT_TRUE(TickUntil([&] { return player->m_pParty == nullptr; }));
    EXPECT_TRUE(InChat("You have removed Bessa from your party.\n"));
    EXPECT_TRUE(InChat("disbanded"));
    server->withScenario([](BasicScenario& scenario) { EXPECT_FALSE(scenario.post().inParty()); });
    // A creature of another kind, or a refused invitation, brings nobody.
    logic->SendValue(7968, 5001);
    TickUntil([] { return false; }, 3);
    EXPECT_EQ(player->m_pParty, nullptr);
}

// The own holder's things given back (step 0x1FE0: command 8160 with their ids, then request 912) lie in
// pile 6003 where the player stands, listed in the full updates; its pick-up gives them back, once; any
// other pile gives the arrows and the helmet, which the player then carries.
TEST_F(TradingPostTest, ThingsGivenBackLieInAPileOfTheirOwn) {
    EnterWorld();
    ASSERT_TRUE(
        TickUntil([&] { return logic->m_ItemHolders.Find(6001) != logic->m_ItemHolders.Sentinel(); }));
    player->m_pHolder->AddFromInventory(*player, 506);
    player->m_pHolder->AddFromInventory(*player, 505);
    logic->Step(0.05f, 0, 0, 0x1FE0, 0, 0, 0);
    ASSERT_TRUE(StepUntil([&] { return player->m_bRequestPending == 0; }, 0.05f));
    EXPECT_EQ(player->m_pHolder->m_Things.Count(), 0);
    const std::vector<testserver::ClientPacket> packets = Packets();
    const auto sent =
        std::find_if(packets.begin(), packets.end(), [](const testserver::ClientPacket& packet) {
            return packet.kind == testserver::ClientPacket::Kind::Command && packet.stepId == 8160;
        });
    ASSERT_NE(sent, packets.end());
    EXPECT_EQ(sent->payload, (Bytes{2, 0, 0, 0, 0xF9, 1, 0, 0, 0xFA, 1, 0, 0}));
    server->withScenario([](BasicScenario& scenario) {
        EXPECT_EQ(scenario.post().carried().count(505), 0u);
        EXPECT_EQ(scenario.post().carried().count(506), 0u);
        ASSERT_EQ(scenario.post().dropped().size(), 2u);
    });
    ASSERT_TRUE(
        TickUntil([&] { return logic->m_ItemHolders.Find(6003) != logic->m_ItemHolders.Sentinel(); }));
    const D3DXVECTOR3 offset = logic->m_ItemHolders.Find(6003)->m_vPos - player->m_vPos;
    EXPECT_LT(D3DXVec3Length(&offset), 0.1f);
    // The pick-up of 6003 gives back what lies there; a second finds it empty (result 0, kept).
    leaveRequest(*player, 56, TradingPost::kDroppedPile);
    ASSERT_TRUE(StepUntil([&] { return player->m_pHolder->m_Things.Count() == 2; }, 0.05f));
    EXPECT_NE(findThing(player->m_pHolder->m_Things, 505), nullptr);
    EXPECT_NE(findThing(player->m_pHolder->m_Things, 506), nullptr);
    server->withScenario([](BasicScenario& scenario) {
        EXPECT_TRUE(scenario.post().dropped().empty());
        EXPECT_TRUE(scenario.post().droppedPiles().empty());
        EXPECT_EQ(scenario.post().carried().count(506), 1u);
    });
    Ask(57, 505);
    leaveRequest(*player, 56, TradingPost::kDroppedPile);
    player->m_iHolderRefusals = 0;
    // A loaded machine may read the refusal of a resend in the same frame: at least one came.
    ASSERT_TRUE(StepUntil([&] { return player->m_iHolderRefusals >= 1; }, 0.05f));
    EXPECT_EQ(player->m_pHolder->m_Things.Count(), 0);
    // Any other pile: the arrows and the helmet, carried from then on.
    player->m_bRequestPending = 0;
    leaveRequest(*player, 56, 6001);
    ASSERT_TRUE(StepUntil([&] { return player->m_pHolder->m_Things.Count() == 2; }, 0.05f));
    EXPECT_NE(findThing(player->m_pHolder->m_Things, 910), nullptr);
    server->withScenario([](BasicScenario& scenario) {
        EXPECT_EQ(scenario.post().carried().count(910), 1u);
        EXPECT_EQ(scenario.post().carried().count(911), 1u);
    });
}

// The answer to a sale lost on its way: the client sends the sale again under a new counter, and the
// server answers it with the answer it kept instead of selling again (which it would refuse, the potion
// being sold): both sides hold the same purse and the potion is sold once.
TEST_F(TradingPostTest, AResentRequestWhoseAnswerWasLostGetsTheKeptAnswer) {
    EnterWorld();
    Quiet();
    testserver::SendFaults lost;
    lost.loseAnswerType = 67;
    lost.loseAnswers = 1;
    server->setFaults(lost);
    Ask(50, 505); // the potion: 15
    std::vector<uint32_t> counters;
    for (const testserver::ClientPacket& packet : Packets()) {
        if (packet.kind == testserver::ClientPacket::Kind::Request && packet.stepId == 800) {
            counters.push_back(packet.counter);
        }
    }
    // The sale and its resends (more than one when the kept answer is slow to come), each its own counter.
    ASSERT_GE(counters.size(), 2u);
    EXPECT_EQ(std::set<uint32_t>(counters.begin(), counters.end()).size(), counters.size());
    EXPECT_EQ(findThing(player->m_Backpack, 505), nullptr);
    EXPECT_EQ(player->m_aiCash[0], 135);
    EXPECT_EQ(ServerPurse(), 135);
    server->withScenario(
        [](BasicScenario& scenario) { EXPECT_EQ(scenario.post().carried().count(505), 0u); });
}

TEST_F(TradingPostTest, DropsAndDuplicatesBothWaysBuyOnce) {
    EnterWorld();
    testserver::SendFaults send;
    send.duplicate = true;
    send.dropPercent = 30;
    testserver::ReceiveFaults receive;
    receive.duplicate = true;
    receive.dropPercent = 30;
    server->setFaultSeed(7);
    server->setFaults(send);
    server->setReceiveFaults(receive);
    Shopping();
    server->withScenario([](BasicScenario& scenario) {
        for (const auto& [id, count] : scenario.post().purchases()) {
            EXPECT_EQ(count, 1) << id;
        }
    });
}

} // namespace
