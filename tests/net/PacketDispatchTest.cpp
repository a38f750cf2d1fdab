// The received-message dispatch: each type to its reader and screen calls, bad types logged, messages
// cut short dropped, the chat delivery answer.

#include "EMFShops/EMFShops.h"
#include "engine/InputStep.h"
#include "engine/NearShopList.h"
#include "logic/ItemHolder.h"
#include "logic/SnapshotWindow.h"
#include "logic/Thing.h"
#include "logic/ThingPresetCache.h"
#include "logic/TradeActions.h"
#include "net/ChatSystem.h"
#include "platform/sys/CrtRand.h"
#include "tests/net/PlayerLogicFixture.h"
#include "tools/gamedata/DemoCharacters.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoStructures.h"
#include "tools/gamedata/ShopRecords.h"
#include "tools/gamedata/StructureRecords.h"
#include "tools/gamedata/TradeRecords.h"
#include "tools/testserver/BasicScenario.h"
#include "tools/testserver/SocialRecords.h"
#include "tools/testserver/WorldUpdates.h"
#include "world/MapBoxes.h"
#include "world/Plants.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using testserver::Bytes;
using testserver::ClientPacket;
using testserver::serverMessage;

namespace {

// The request the tavern's leaving step leaves, which answer 87 answers.
constexpr int kTavernClearRequest = 483;

// A message whose writer puts the body right after the type byte, moved to T+5.
Bytes bodyAtFive(const std::vector<uint8_t>& typeAndBody) {
    Bytes out(typeAndBody.size() + 4, 0);
    out[0] = typeAndBody[0];
    for (size_t i = 1; i < typeAndBody.size(); ++i) {
        out[i + 4] = typeAndBody[i];
    }
    return serverMessage(out);
}

Bytes positionMessage(uint8_t type, float x, float y, float z) {
    Bytes body = {type};
    for (float value : {x, y, z}) {
        uint8_t bytes[4];
        std::memcpy(bytes, &value, 4);
        body.insert(body.end(), bytes, bytes + 4);
    }
    return serverMessage(body);
}

class PacketDispatchTest : public PlayerLogicTest {
protected:
    void Dispatch(const Bytes& message) { logic->Dispatch(message.data(), static_cast<int>(message.size())); }
    bool Called(const std::string& call) const {
        return std::find(Screens().begin(), Screens().end(), call) != Screens().end();
    }
};

TEST_F(PacketDispatchTest, BadTypeIsLoggedAndTheNextMessageIsStillHandled) {
    LogIn();
    ASSERT_TRUE(server->sendData(serverMessage({200, 1, 2, 3})));
    ASSERT_TRUE(server->sendOwnPosition(321.0f, 4.0f, 123.0f));
    // Both messages wait in the ring before the frame that reads them.
    ASSERT_TRUE(StepUntil([&] { return logic->Player()->m_vPos.x == 321.0f; }));
    const std::string log = DebugLog();
    EXPECT_NE(log.find("Bad ExtendedPacket\n"), std::string::npos);
    EXPECT_NE(log.find("Size packet 8\n"), std::string::npos);
    EXPECT_GT(logic->BytesIn(), 0);
}

TEST_F(PacketDispatchTest, OwnPositionAndDeath) {
    Dispatch(positionMessage(111, 250.0f, 2.0f, 260.0f));
    EXPECT_EQ(logic->Player()->m_vPos, D3DXVECTOR3(250.0f, 2.0f, 260.0f));
    EXPECT_EQ(DebugLog().find("Bad ExtendedPacket"), std::string::npos);
    Dispatch(positionMessage(15, 210.0f, 1.0f, 220.0f));
    EXPECT_EQ(logic->Player()->m_vDeathPos, D3DXVECTOR3(210.0f, 1.0f, 220.0f));
    EXPECT_NE(DebugLog().find("SMierc\n"), std::string::npos);
    const D3DXVECTOR3 dead = logic->Player()->m_vPos;
    // Cut short: logged, nothing moves.
    Bytes cut = positionMessage(111, 1.0f, 1.0f, 1.0f);
    cut.resize(cut.size() - 2);
    Dispatch(cut);
    EXPECT_EQ(logic->Player()->m_vPos, dead);
    EXPECT_NE(DebugLog().find("Message 111 cut short"), std::string::npos);
}

// A place that is not a number or lies off the map, wherever a message names the own player's place
// (111, the own death 15, an update's origin), is refused with one log line and the player stays where it
// stood, so the frame's look-ups around the player (the shops near it, the plants in view) get a place on
// the map. A NaN place through 111 reached the shops' cell clamp as NaN and crashed the next frame; a
// place of 1e12 overflowed the plants' sector.
TEST_F(PacketDispatchTest, PlacesOffTheMapAreRefused) {
    LogIn();
    CEMFShops shops;
    shops.CreateGrid(10300.0f, 10300.0f);
    CMapBoxes ground;
    CPlants plants(&ground);
    const auto frame = [&] {
        const D3DXVECTOR3 at = logic->Player()->m_vPos;
        NearShopList near;
        shops.CollectNear(at.x, at.z, 500.0f, near);
        int count = -1;
        plants.GetVisible(at, &count);
        return count;
    };
    ASSERT_TRUE(server->sendOwnPosition(321.0f, 4.0f, 123.0f));
    ASSERT_TRUE(StepUntil([&] { return logic->Player()->m_vPos.x == 321.0f; }));
    EXPECT_EQ(frame(), 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const D3DXVECTOR3 places[] = {{nan, 4.0f, 123.0f},      {321.0f, nan, 123.0f},  {321.0f, 4.0f, nan},
                                  {inf, 4.0f, 123.0f},      {-inf, 4.0f, 123.0f},   {321.0f, 4.0f, -inf},
                                  {1e12f, 4.0f, 123.0f},    {321.0f, 4.0f, -1e12f}, {3e38f, 3e38f, 3e38f},
                                  {321.0f, 512.0f, 123.0f}, {9.5f, 4.0f, 123.0f},   {321.0f, 4.0f, 10251.0f}};
    int received = DebugLogCount("Size packet ");
    int refused = 0;
    for (const D3DXVECTOR3& place : places) {
        SCOPED_TRACE(testing::Message() << place.x << " " << place.y << " " << place.z);
        ASSERT_TRUE(server->sendOwnPosition(place.x, place.y, place.z));
        ++received;
        ++refused;
        ASSERT_TRUE(StepUntil([&] { return DebugLogCount("Size packet ") == received; }));
        EXPECT_EQ(frame(), 0);
        const D3DXVECTOR3 at = logic->Player()->m_vPos;
        EXPECT_EQ(at.x, 321.0f);
        EXPECT_EQ(at.z, 123.0f);
        EXPECT_TRUE(std::isfinite(at.y));
        EXPECT_EQ(DebugLogCount("Position message: the place ("), refused);
    }
    EXPECT_EQ(DebugLogCount("Position message: the place (nan, 4, 123) lies off the map: refused\n"), 1);
    EXPECT_EQ(DebugLogCount("Position message: the place (1e+12, 4, 123) lies off the map: refused\n"), 1);
    // The own death at such a place: the player dies where it stands.
    ASSERT_TRUE(server->sendOwnDeath(-inf, 4.0f, 123.0f));
    ASSERT_TRUE(StepUntil([&] { return DebugLogCount("SMierc\n") == 1; }));
    EXPECT_EQ(DebugLogCount("Own death: the place (-inf, 4, 123) lies off the map: refused\n"), 1);
    EXPECT_EQ(logic->Player()->m_vDeathPos.x, 321.0f);
    EXPECT_EQ(logic->Player()->m_vDeathPos.z, 123.0f);
    // An update coded against an origin off the map is refused whole: its creature is not made. One coded
    // against the map's corner is read as ever.
    const float origins[][3] = {{inf, 20.0f, 400.0f},
                                {300.0f, nan, 400.0f},
                                {1e12f, 20.0f, 400.0f},
                                {300.0f, 20.0f, -3e38f},
                                {0.0f, 0.0f, 0.0f}};
    int32_t id = 7001;
    for (const auto& origin : origins) {
        testserver::WorldUpdate body;
        std::copy(std::begin(origin), std::end(origin), body.origin);
        testserver::CreatureRecord creature;
        creature.id = id++;
        body.creatures = {creature};
        ASSERT_TRUE(server->sendData(testserver::worldUpdateMessage(body)));
    }
    ASSERT_TRUE(StepUntil([&] { return logic->Appearing().Count() > 0; }));
    ASSERT_EQ(logic->Appearing().Count(), 1);
    EXPECT_EQ(logic->Appearing().Head()->value->m_iId, 7005);
    EXPECT_EQ(DebugLogCount("Update 0: the origin ("), 4);
    EXPECT_EQ(DebugLogCount("Update 0: the origin (inf, 20, 400) lies off the map: refused\n"), 1);
    EXPECT_EQ(frame(), 0);
}

TEST_F(PacketDispatchTest, ShopAnswerByResult) {
    LogIn();
    Dispatch(serverMessage(structure::enterAnswer(0, "Shop", "Goods")));
    EXPECT_TRUE(Called("shop open"));
    EXPECT_TRUE(Called("shop refresh"));
    Screens().clear();
    Dispatch(serverMessage(structure::enterAnswer(1)));
    EXPECT_EQ(Screens(), std::vector<std::string>{"shop closed"});
    Screens().clear();
    Dispatch(serverMessage(structure::enterAnswer(2)));
    EXPECT_TRUE(Screens().empty());
    // The infamous hear one of three texts; the shop's pending contents request goes out at once.
    logic->Player()->m_iFame = -500;
    g_iPendingAction = PlayerLogic::kShopContentsStep;
    g_aPendingActionParams[0] = 3;
    fakes.chat.clear();
    crtSrand(1);
    Dispatch(serverMessage(structure::enterAnswer(0, "Shop", "Goods")));
    ASSERT_EQ(fakes.chat.size(), 1u);
    crtSrand(1);
    const int choice = crtRand() % 3;
    const char* const starts[] = {"Your infameous", "You are too suspicious", "Your negative fame"};
    EXPECT_EQ(fakes.chat[0].text.rfind(starts[choice], 0), 0u) << fakes.chat[0].text;
    EXPECT_EQ(fakes.chat[0].style, choice == 0 ? 5 : 2);
    EXPECT_EQ(g_iPendingAction, 0);
    EXPECT_EQ(g_aPendingActionParams[0], 0);
    ASSERT_TRUE(WaitForPackets(1));
    const auto packets = Packets();
    EXPECT_EQ(packets.back().kind, ClientPacket::Kind::Value);
    EXPECT_EQ(packets.back().stepId, PlayerLogic::kShopContentsStep);
    EXPECT_EQ(packets.back().value, 3);
}

TEST_F(PacketDispatchTest, TavernAnswers) {
    Dispatch(serverMessage(structure::tavernInsertAnswer(0, demoTavernOffer())));
    EXPECT_EQ(Screens(), (std::vector<std::string>{"leave button on", "offer 0"}));
    Screens().clear();
    Dispatch(serverMessage(structure::tavernInsertAnswer(1)));
    EXPECT_EQ(Screens(), std::vector<std::string>{"leave button off"});
    leaveRequest(*logic->Player(), kTavernClearRequest, 0);
    g_iStartInforamtionsStatus = 0;
    Dispatch(serverMessage(structure::tavernClearAnswer(0)));
    EXPECT_EQ(logic->Player()->m_bRequestPending, 0);
    EXPECT_EQ(DebugLog().find("Bad ExtendedPacket"), std::string::npos);
}

TEST_F(PacketDispatchTest, TradeConfirmations) {
    leaveRequest(*logic->Player(), kSendTradeOfferEntry + 1, 0);
    Dispatch(bodyAtFive(trade::offerConfirm(0, 1)));
    EXPECT_EQ(Screens(), std::vector<std::string>{"trade update"});
    EXPECT_EQ(logic->Player()->m_bRequestPending, 0);
    Screens().clear();
    Dispatch(bodyAtFive(trade::acceptConfirm(0, 1, 0)));
    EXPECT_EQ(Screens(), std::vector<std::string>{"trade close"});
    Screens().clear();
    Dispatch(bodyAtFive(trade::acceptConfirm(0, 0, 0)));
    EXPECT_EQ(Screens(), std::vector<std::string>{"trade update"});
    Screens().clear();
    Dispatch(bodyAtFive(trade::quitConfirm(7)));
    EXPECT_TRUE(Screens().empty());
    Dispatch(bodyAtFive(trade::quitConfirm(0)));
    EXPECT_EQ(Screens(), (std::vector<std::string>{"trade close", "inventory refresh"}));
    Screens().clear();
    leaveRequest(*logic->Player(), kTransactionAnswerEntry + 1, 0);
    Dispatch(bodyAtFive(trade::openConfirm(3)));
    Dispatch(bodyAtFive(trade::answerConfirm(3)));
    EXPECT_TRUE(Screens().empty());
    EXPECT_EQ(DebugLog().find("Bad ExtendedPacket"), std::string::npos);
    // 104 is no type of the dispatch.
    Dispatch(serverMessage({104, 0, 0, 0, 0, 0}));
    EXPECT_NE(DebugLog().find("Bad ExtendedPacket"), std::string::npos);
}

// Each answer against a request of another step, or of its step about another thing (thing 0 too): a
// late, duplicated, unsolicited or changed answer must not clear it. The request stays, is resent, and its
// own answer still clears it. An answer the server may send unasked does its work all the same. A late chat
// delivery answer, after the delivery request went out and was replaced, no longer sends the last tell
// again.
TEST_F(PacketDispatchTest, EveryAnswerLeavesARequestOfAnotherStepWaiting) {
    LogIn();
    DetachSectorGrid();
    g_iStartInforamtionsStatus = 0;
    PlayerClient* player = logic->Player();
    player->m_bEntered = 0;
    auto* helmet = new Thing(*logic->m_pThingPresetCache->Get(demo::kPresetHelmet), 9001);
    helmet->m_fCondition = 0.5f;
    player->m_Backpack.Insert(helmet);
    ChatSystem* chat = logic->Chat();
    std::strcpy(chat->PlainText(), "MEET AT THE GATE");
    chat->Encode();
    // Requests to wait with their own answers: the repair, the tavern's put for the repair's answer,
    // and the taking off, the purchase and the sale of 9001 for an answer about another thing (the
    // purchase and the sale refused, which changes nothing).
    struct Waiting {
        int action;
        Bytes answer;
    };
    const Waiting repair{51, serverMessage(shop::thingAnswer(shop::kRepairAnswer, 9001, 1))};
    const Waiting tavernPut{491, serverMessage(structure::tavernPutAnswer(0))};
    const Waiting takeOff{54, serverMessage(shop::thingAnswer(shop::kTakeOffAnswer, 9001, 0))};
    const Waiting buy{49, serverMessage(shop::buyAnswer(9001, 0, 1.0f, 0))};
    const Waiting sell{50, serverMessage(shop::thingAnswer(shop::kSellAnswer, 9001, 0))};
    const struct {
        int type;
        Bytes message;
        bool unasked;
        // The request that waits: the repair (the tavern's put for 68) unless given.
        const Waiting* waiting = nullptr;
    } rows[] = {
        {64, serverMessage(shop::thingAnswer(shop::kTakeOffAnswer, 9001, 0)), false},
        {65, serverMessage(shop::thingAnswer(shop::kPutOnAnswer, 9001, 0)), false},
        {66, serverMessage(shop::buyAnswer(9100, 1, 1.0f, demo::kPresetSword)), false},
        {67, serverMessage(shop::thingAnswer(shop::kSellAnswer, 9001, 1)), false},
        {68, serverMessage(shop::thingAnswer(shop::kRepairAnswer, 9001, 1)), false},
        {69, serverMessage(shop::resultAnswer(shop::kLeaveShopAnswer, 1)), false},
        {70, serverMessage(shop::holderThings(1, {{9300, demo::kPresetDagger, 1.0f}})), true},
        {71, serverMessage(shop::resultAnswer(shop::kHolderEmptied, 1)), false},
        {73, serverMessage(structure::enterAnswer(0, "Shop", "Goods.")), false},
        {87, serverMessage(structure::tavernClearAnswer(0)), false},
        {88, serverMessage(structure::tavernReserveAnswer(0, 2, {500, 0, 0})), false},
        {89, serverMessage(structure::tavernInsertAnswer(0, demoTavernOffer())), false},
        {90, serverMessage(structure::tavernUpgradeAnswer(0, {400, 0, 0}, 3)), false},
        {91, serverMessage(structure::tavernGetAnswer(0)), false},
        {92, serverMessage(structure::tavernPutAnswer(0)), false},
        {101, bodyAtFive(trade::openConfirm(0)), true},
        {102, bodyAtFive(trade::answerConfirm(0)), false},
        {103, bodyAtFive(trade::offerConfirm(0, 1)), false},
        {105, bodyAtFive(trade::acceptConfirm(0, 1, 0)), false},
        {106, bodyAtFive(trade::quitConfirm(0)), false},
        {110, serverMessage({110}), true},
        {124, serverMessage(shop::partyLeft(0)), false},
        {125, testserver::partyInviteResultMessage(4101, 0), true},
        {126, testserver::partyJoinAnswerMessage(0), false},
        {127, serverMessage(shop::memberRemoved(4101)), false},
        // A refused delivery of a tell whose delivery request was replaced.
        {112, testserver::resultMessage(112, 0), false},
        // Answers about 9002 to a request about 9001 of their step.
        {64, serverMessage(shop::thingAnswer(shop::kTakeOffAnswer, 9002, 0)), false, &takeOff},
        {65, serverMessage(shop::thingAnswer(shop::kPutOnAnswer, 9002, 0)), false, &takeOff},
        {68, serverMessage(shop::thingAnswer(shop::kRepairAnswer, 9002, 1)), false, &repair},
        // Answers naming thing 0, accepted or refused, to a request about 9001 of their step: every
        // answer about a thing names it.
        {64, serverMessage(shop::thingAnswer(shop::kTakeOffAnswer, 0, 0)), false, &takeOff},
        {65, serverMessage(shop::thingAnswer(shop::kPutOnAnswer, 0, 1)), false, &takeOff},
        {66, serverMessage(shop::buyAnswer(0, 1, 1.0f, demo::kPresetSword)), false, &buy},
        {66, serverMessage(shop::buyAnswer(0, 0, 1.0f, 0)), false, &buy},
        {67, serverMessage(shop::thingAnswer(shop::kSellAnswer, 0, 0)), false, &sell},
        {68, serverMessage(shop::thingAnswer(shop::kRepairAnswer, 0, 1)), false, &repair},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("answer " + std::to_string(row.type) + (row.waiting ? " about another thing" : ""));
        ASSERT_EQ(row.message[4], row.type);
        const Waiting& waiting = row.waiting ? *row.waiting : row.type == 68 ? tavernPut : repair;
        if (row.type == 112) {
            // A tell, and its delivery request sent, which the request below replaces.
            chat->SetTargetId(77);
            logic->SendChat(PlayerLogic::kTellStep);
            logic->Step(1.1f, 0, 0, 0, 0, 0, 0);
            const int32_t token = player->m_iChatToken;
            ASSERT_TRUE(server->waitUntil([&] {
                const auto packets = Packets();
                return std::any_of(packets.begin(), packets.end(), [&](const ClientPacket& packet) {
                    return packet.kind == ClientPacket::Kind::Request &&
                           packet.stepId == PlayerLogic::kChatDeliveryStep && packet.value == token;
                });
            }));
        }
        leaveRequest(*player, waiting.action, 9001);
        const int ignored =
            DebugLogCount("Answer " + std::to_string(row.type) + " to another request: ignored\n");
        Dispatch(row.message);
        EXPECT_EQ(player->m_bRequestPending, 1);
        EXPECT_EQ(DebugLogCount("Answer " + std::to_string(row.type) + " to another request: ignored\n"),
                  ignored + (row.unasked ? 0 : 1));
        // Still resent.
        const size_t before = Packets().size();
        logic->Step(1.1f, 0, 0, 0, 0, 0, 0);
        const int32_t step = waiting.action << 4;
        ASSERT_TRUE(server->waitUntil([&] {
            const auto packets = Packets();
            return std::any_of(packets.begin() + static_cast<ptrdiff_t>(before), packets.end(),
                               [&](const ClientPacket& packet) {
                                   return packet.kind == ClientPacket::Kind::Request && packet.stepId == step;
                               });
        }));
        // Its own answer clears it.
        Dispatch(waiting.answer);
        EXPECT_EQ(player->m_bRequestPending, 0);
    }
    // The holder's things came unasked and are kept.
    EXPECT_NE(findThing(player->m_pHolder->m_Things, 9300), nullptr);
}

TEST_F(PacketDispatchTest, SectorContentsReachTheSectorGrid) {
    for (const std::vector<uint8_t>& packet : demoSectorPackets()) {
        Dispatch(bodyAtFive(packet));
    }
    EXPECT_EQ(DebugLog().find("cut short"), std::string::npos);
    EXPECT_EQ(DebugLog().find("Bad ExtendedPacket"), std::string::npos);
}

TEST_F(PacketDispatchTest, EntryConfirmedClearsTheFlagAndTheRequest) {
    logic->Player()->m_bEntered = 1;
    leaveRequest(*logic->Player(), PlayerLogic::kEntryStep >> 4, 2);
    Dispatch(serverMessage({110}));
    EXPECT_EQ(logic->Player()->m_bEntered, 0);
    EXPECT_EQ(logic->Player()->m_bRequestPending, 0);
}

TEST_F(PacketDispatchTest, ChatDeliveryAnswer) {
    LogIn();
    DetachSectorGrid();
    // In the world, where lines are typed: no start-up request replaces the delivery request.
    g_iStartInforamtionsStatus = 0;
    logic->Player()->m_bEntered = 0;
    ChatSystem* chat = logic->Chat();
    std::strcpy(chat->PlainText(), "MEET AT THE GATE");
    chat->Encode();
    const Bytes coded(chat->CodedMessage(), chat->CodedMessage() + chat->CodedLength());
    for (int32_t mode : {PlayerLogic::kTellStep, PlayerLogic::kPartyStep}) {
        server->waitUntil([] { return false; }, 30);
        const size_t before = Packets().size();
        chat->SetTargetId(77);
        logic->SendChat(mode);
        // An answer before the delivery request went out is not taken.
        Dispatch(testserver::resultMessage(112, 1));
        EXPECT_EQ(logic->Player()->m_bRequestPending, 1);
        logic->Step(1.5f, 0, 0, 0, 0, 0, 0);
        // Refused: the same line again, to the same target, in the same channel, with a new token; a
        // duplicate of the answer is not taken again.
        std::strcpy(chat->PlainText(), "SOMETHING ELSE");
        chat->Encode();
        Dispatch(testserver::resultMessage(112, 0));
        Dispatch(testserver::resultMessage(112, 0));
        ASSERT_TRUE(WaitForPackets(before + 3));
        server->waitUntil([] { return false; }, 20);
        auto packets = Packets();
        ASSERT_EQ(packets.size(), before + 3);
        const ClientPacket& again = packets[before + 2];
        EXPECT_EQ(again.stepId, mode);
        EXPECT_EQ(again.chatTarget, 77);
        EXPECT_EQ(again.chatText, coded);
        EXPECT_EQ(again.chatToken & 1, mode == PlayerLogic::kPartyStep ? 1 : 0);
        EXPECT_EQ(again.chatToken, logic->Player()->m_iChatToken);
        EXPECT_EQ(logic->Player()->m_bRequestPending, 1);
        // Accepted: the request and the token are cleared.
        logic->Step(1.5f, 0, 0, 0, 0, 0, 0);
        Dispatch(testserver::resultMessage(112, 1));
        EXPECT_EQ(logic->Player()->m_bRequestPending, 0);
        EXPECT_EQ(logic->Player()->m_iChatToken, 0);
        std::strcpy(chat->PlainText(), "MEET AT THE GATE");
        chat->Encode();
    }
    // A late refusal after a leave for the character choice sends nothing again.
    const auto chatLines = [&] {
        const auto packets = Packets();
        return std::count_if(packets.begin(), packets.end(), [](const ClientPacket& packet) {
            return packet.kind == ClientPacket::Kind::Chat;
        });
    };
    chat->SetTargetId(77);
    logic->SendChat(PlayerLogic::kTellStep);
    logic->Step(1.5f, 0, 0, 0, 0, 0, 0);
    const int32_t token = logic->Player()->m_iChatToken;
    ASSERT_TRUE(server->waitUntil([&] {
        const auto packets = Packets();
        return std::any_of(packets.begin(), packets.end(), [&](const ClientPacket& packet) {
            return packet.kind == ClientPacket::Kind::Request && packet.value == token;
        });
    }));
    const auto lines = chatLines();
    logic->LeaveWorld();
    const int ignored = DebugLogCount("Chat delivery answer without a request: ignored\n");
    Dispatch(testserver::resultMessage(112, 0));
    server->waitUntil([] { return false; }, 50);
    EXPECT_EQ(chatLines(), lines);
    EXPECT_EQ(DebugLogCount("Chat delivery answer without a request: ignored\n"), ignored + 1);
}

TEST_F(PacketDispatchTest, ShortMessagesAndScrubbing) {
    Dispatch(Bytes{1, 2, 3});
    Dispatch(Bytes{});
    logic->Dispatch(nullptr, 0);
    EXPECT_NE(DebugLog().find("without a type"), std::string::npos);
    GameClient client;
    client.ScrubReceived(MAX_MESSAGE_SIZE);
    client.ScrubReceived(-100);
}

} // namespace
