// The item, shop, tavern and party answers: only while the own request is pending, each clearing it;
// the shop's prices by fame, the shop steps, putting on and taking off, the holder's things (packet 70)
// with its refusals, the shop's lists (packet 80), the chat's lines of the shop entered and left,
// messages cut short, and the answers over UDP.

#include "logic/ItemHolder.h"
#include "logic/Structure.h"
#include "logic/Tavern.h"
#include "logic/Thing.h"
#include "logic/ThingLimit.h"
#include "logic/ThingPresetCache.h"
#include "net/Party.h"
#include "tests/net/PlayerLogicFixture.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/ItemRecords.h"
#include "tools/gamedata/ShopRecords.h"
#include "tools/gamedata/StructureRecords.h"
#include "tools/testserver/BasicScenario.h"
#include "tools/testserver/ReportRecords.h"
#include "tools/testserver/WorldUpdates.h"

#include <algorithm>

using testserver::Bytes;
using testserver::ClientPacket;
using testserver::serverMessage;

namespace {

class ItemAnswersTest : public PlayerLogicTest {
protected:
    void SetUp() override {
        PlayerLogicTest::SetUp();
        player = logic->Player();
        player->m_aiCash[0] = 1000;
    }

    void Dispatch(const Bytes& message) { logic->Dispatch(message.data(), static_cast<int>(message.size())); }
    void Answer(const std::vector<uint8_t>& typeAndBody) { Dispatch(serverMessage(typeAndBody)); }

    ThingPreset& Preset(int32_t id) { return *logic->m_pThingPresetCache->Get(id); }
    Thing* MakeThing(int32_t id, int32_t preset, float condition = 1.0f) {
        Thing* thing = new Thing(Preset(preset), id);
        thing->m_fCondition = condition;
        thing->UpdateValue();
        return thing;
    }
    Thing* Carry(int32_t id, int32_t preset, float condition = 1.0f) {
        Thing* thing = MakeThing(id, preset, condition);
        player->m_Backpack.Insert(thing);
        return thing;
    }
    int Count(ThingMap& map) const { return map.Count(); }
    // The request a handler leaves for the action (the parameter does not matter to the answers).
    void Pending(int action) { leaveRequest(*player, action, 0); }
    // The request an answer of this type answers: the one its step's handler leaves (taking off and
    // putting on, the shop's steps, leaving the structure, the holder's pick-up and contents, the
    // tavern's steps, leaving the party and removing a member).
    void PendingFor(uint8_t type) {
        static constexpr int kRequestOf[][2] = {{64, 53},  {65, 54},  {66, 49},   {67, 50},  {68, 51},
                                                {69, 52},  {70, 56},  {71, 57},   {88, 485}, {90, 487},
                                                {91, 489}, {92, 491}, {124, 494}, {127, 497}};
        for (const auto& [answer, action] : kRequestOf) {
            if (answer == type) {
                Pending(action);
                return;
            }
        }
        FAIL() << "no request for answer " << static_cast<int>(type);
    }

    static constexpr uint8_t kHolderThings = 70;
    static constexpr int kBuy = 49;
    static constexpr int kSell = 50;
    static constexpr int kRepair = 51;
    static constexpr int kEnter = 466;
    PlayerClient* player = nullptr;
};

// What an answer may change, to compare before and after.
struct Snapshot {
    int32_t purse;
    int carried, worn, held, shop;
    bool hasTavern;
    uint8_t pending;
    bool operator==(const Snapshot&) const = default;
};

TEST_F(ItemAnswersTest, EveryAnswerOnlyWhileTheRequestIsPending) {
    const std::vector<std::vector<uint8_t>> answers = [] {
        std::vector<std::vector<uint8_t>> all;
        for (uint8_t result : {0, 1, 2}) {
            for (uint8_t type :
                 {shop::kTakeOffAnswer, shop::kPutOnAnswer, shop::kSellAnswer, shop::kRepairAnswer}) {
                all.push_back(shop::thingAnswer(type, 9001, result));
            }
            all.push_back(shop::buyAnswer(9100, result, 1.0f, demo::kPresetSword));
            all.push_back(shop::resultAnswer(shop::kLeaveShopAnswer, result));
            all.push_back(shop::resultAnswer(shop::kHolderEmptied, result));
            all.push_back(structure::tavernReserveAnswer(result, 2, {500, 0, 0}));
            all.push_back(structure::tavernUpgradeAnswer(result, {400, 0, 0}, 3));
            all.push_back(structure::tavernGetAnswer(result));
            all.push_back(structure::tavernPutAnswer(result));
            all.push_back(shop::partyLeft(result));
        }
        all.push_back(shop::memberRemoved(4101));
        return all;
    }();
    auto snapshot = [&] {
        return Snapshot{player->m_aiCash[0],        Count(player->m_Backpack),
                        Count(player->m_Worn),      Count(player->m_pHolder->m_Things),
                        Count(logic->m_pShop->m_B), player->m_pTavern != nullptr,
                        player->m_bRequestPending};
    };
    for (const std::vector<uint8_t>& answer : answers) {
        SCOPED_TRACE("type " + std::to_string(answer[0]) + " result " +
                     std::to_string(answer.size() > 9 ? answer[9] : answer.back()));
        Carry(9001, demo::kPresetHelmet, 0.5f);
        player->m_pHolder->m_Things.Insert(MakeThing(9002, demo::kPresetDagger));
        player->m_bRequestPending = 0;
        Screens().clear();
        Chat().clear();
        const Snapshot before = snapshot();
        Answer(answer);
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(Screens().empty());
        EXPECT_TRUE(Chat().empty());
        // Pending: handled, and the request is cleared whatever the result.
        PendingFor(answer[0]);
        Answer(answer);
        EXPECT_EQ(player->m_bRequestPending, 0);
    }
    EXPECT_EQ(DebugLog().find("cut short"), std::string::npos);
    EXPECT_EQ(DebugLog().find("Bad ExtendedPacket"), std::string::npos);
}

// A late copy of the answer to an earlier shop request (the answer to a resend, a duplicated datagram)
// must not pass for the answer to the request now pending: that request would be cleared unsent.
TEST_F(ItemAnswersTest, AShopAnswerToAnotherRequestLeavesThePendingOneAlone) {
    constexpr int kEnterStructure = 44;
    const struct {
        int pending;
        std::vector<uint8_t> answer;
    } cases[] = {
        {kRepair, shop::thingAnswer(shop::kSellAnswer, 9001, 1)},
        {kRepair, shop::buyAnswer(9100, 1, 1.0f, demo::kPresetSword)},
        {kSell, shop::thingAnswer(shop::kRepairAnswer, 9001, 1)},
        {kSell, shop::buyAnswer(9100, 1, 1.0f, demo::kPresetSword)},
        {kBuy, shop::thingAnswer(shop::kSellAnswer, 9001, 0)},
        {kEnterStructure, shop::thingAnswer(shop::kRepairAnswer, 9001, 1)},
    };
    Thing* helmet = Carry(9001, demo::kPresetHelmet, 0.5f);
    for (const auto& c : cases) {
        SCOPED_TRACE("pending action " + std::to_string(c.pending) + ", answer " +
                     std::to_string(c.answer[0]));
        Pending(c.pending);
        Answer(c.answer);
        EXPECT_EQ(player->m_bRequestPending, 1);
        EXPECT_EQ(player->m_aiCash[0], 1000);
        EXPECT_EQ(findThing(player->m_Backpack, 9001), helmet);
        EXPECT_FLOAT_EQ(helmet->m_fCondition, 0.5f);
        EXPECT_EQ(findThing(player->m_Backpack, 9100), nullptr);
    }
    EXPECT_NE(DebugLog().find("Answer 67 to another request: ignored\n"), std::string::npos);
    // The repair's own answer still repairs.
    Pending(kRepair);
    Answer(shop::thingAnswer(shop::kRepairAnswer, 9001, 1));
    EXPECT_EQ(player->m_bRequestPending, 0);
    EXPECT_FLOAT_EQ(helmet->m_fCondition, 1.0f);
}

TEST_F(ItemAnswersTest, BuyingCostsByFame) {
    const struct {
        int32_t fame;
        int32_t preset;
        float condition;
        int32_t cost;
    } cases[] = {
        {-101, demo::kPresetHelmet, 1.0f, 48}, // 35 x 1.39999998 = 48.99...
        {-100, demo::kPresetHelmet, 1.0f, 38}, // 35 x 1.10000002 = 38.5
        {0, demo::kPresetSword, 1.0f, 132},
        {5000, demo::kPresetDagger, 0.5f, 22}, // value 20
    };
    int32_t id = 9200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fame);
        player->m_iFame = c.fame;
        player->m_aiCash[0] = 1000;
        Pending(kBuy);
        Screens().clear();
        Answer(shop::buyAnswer(++id, 1, c.condition, c.preset));
        Thing* bought = findThing(player->m_Backpack, id);
        ASSERT_NE(bought, nullptr);
        EXPECT_EQ(bought->m_iPresetId, c.preset);
        EXPECT_FLOAT_EQ(bought->m_fCondition, c.condition);
        EXPECT_EQ(player->m_aiCash[0], 1000 - c.cost);
        EXPECT_EQ(Screens(), (std::vector<std::string>{"shop refresh", "inventory refresh"}));
    }
    // An id the player carries already is not bought again.
    Pending(kBuy);
    const int32_t purse = player->m_aiCash[0];
    Answer(shop::buyAnswer(id, 1, 1.0f, demo::kPresetAxe));
    EXPECT_EQ(player->m_aiCash[0], purse);
    EXPECT_EQ(Count(player->m_Backpack), 4);
    EXPECT_EQ(findThing(player->m_Backpack, id)->m_iPresetId, demo::kPresetDagger);
    // A price beyond the purse's range leaves the purse at its lowest.
    Preset(demo::kPresetAxe).m_fPrice = 2.0e9f;
    player->m_aiCash[0] = -2000000000;
    Pending(kBuy);
    Answer(shop::buyAnswer(9300, 1, 1.0f, demo::kPresetAxe));
    EXPECT_EQ(player->m_aiCash[0], INT32_MIN);
}

TEST_F(ItemAnswersTest, SellingAndRepairing) {
    const struct {
        int32_t fame;
        int32_t gain;
    } sales[] = {{-101, 24}, {-100, 35}, {0, 35}}; // the helmet's value 35, x 0.7 below -100
    int32_t id = 9300;
    for (const auto& c : sales) {
        SCOPED_TRACE(c.fame);
        player->m_iFame = c.fame;
        player->m_aiCash[0] = 1000;
        Thing* helmet = Carry(++id, demo::kPresetHelmet);
        helmet->m_iValue = 0; // the answer works the value out again
        Pending(kSell);
        Answer(shop::thingAnswer(shop::kSellAnswer, id, 1));
        EXPECT_EQ(player->m_aiCash[0], 1000 + c.gain);
        EXPECT_EQ(findThing(player->m_Backpack, id), nullptr);
        // The helmet's category files it in the shop's list 2.
        EXPECT_EQ(findThing(*logic->m_pShop->List(2), id), helmet);
    }
    // Repairing costs the difference of the values.
    player->m_aiCash[0] = 1000;
    Thing* armour = Carry(9400, demo::kPresetLeatherArmour, 0.25f); // value 20 of 80
    Pending(kRepair);
    Screens().clear();
    Answer(shop::thingAnswer(shop::kRepairAnswer, 9400, 1));
    EXPECT_FLOAT_EQ(armour->m_fCondition, 1.0f);
    EXPECT_EQ(armour->m_iValue, 80);
    EXPECT_EQ(player->m_aiCash[0], 940);
    EXPECT_EQ(Screens(), std::vector<std::string>{"equipment refresh"});
    // Result 0 or a thing the player does not carry: nothing.
    for (const auto& answer :
         {shop::thingAnswer(shop::kRepairAnswer, 9400, 0), shop::thingAnswer(shop::kSellAnswer, 9999, 1)}) {
        PendingFor(answer[0]);
        Answer(answer);
        EXPECT_EQ(player->m_aiCash[0], 940);
    }
}

TEST_F(ItemAnswersTest, TheShopStepSendsThePendingPageRequest) {
    LogIn();
    DetachSectorGrid();
    const size_t before = Packets().size();
    g_iPendingAction = PlayerLogic::kShopContentsStep;
    g_aPendingActionParams[0] = 2;
    Pending(kBuy);
    Answer(shop::buyAnswer(9500, 1, 1.0f, demo::kPresetDagger));
    EXPECT_EQ(g_iPendingAction, 0);
    EXPECT_EQ(g_aPendingActionParams[0], 0);
    ASSERT_TRUE(WaitForPackets(before + 1));
    const ClientPacket sent = Packets().back();
    EXPECT_EQ(sent.kind, ClientPacket::Kind::Value);
    EXPECT_EQ(sent.stepId, PlayerLogic::kShopContentsStep);
    EXPECT_EQ(sent.value, 2);
}

TEST_F(ItemAnswersTest, PuttingOnAndTakingOff) {
    // The potion has no requirements: it goes onto the belt.
    Thing* potion = Carry(9600, demo::kPresetHealthPotion);
    PendingFor(shop::kPutOnAnswer);
    Answer(shop::thingAnswer(shop::kPutOnAnswer, 9600, 0));
    EXPECT_EQ(findThing(player->m_Backpack, 9600), nullptr);
    EXPECT_EQ(findThing(player->m_Worn, 9600), potion);
    EXPECT_EQ(player->m_pThingBeingEquipped, nullptr);
    EXPECT_EQ(Screens(), (std::vector<std::string>{"inventory refresh", "equipment refresh"}));
    // Taking it off.
    PendingFor(shop::kTakeOffAnswer);
    player->m_pThingBeingEquipped = potion;
    Answer(shop::thingAnswer(shop::kTakeOffAnswer, 9600, 0));
    EXPECT_EQ(player->m_pThingBeingEquipped, nullptr);
    EXPECT_NE(player->m_Slots.At(12), potion);
    // A level beyond the player's: the requirements fail, the thing leaves the carried things.
    Preset(demo::kPresetLeatherArmour).m_iRequiredLevel = 1000;
    Carry(9601, demo::kPresetLeatherArmour);
    PendingFor(shop::kPutOnAnswer);
    Answer(shop::thingAnswer(shop::kPutOnAnswer, 9601, 0));
    EXPECT_NE(DebugLog().find("Baza sie rozjechala"), std::string::npos);
    EXPECT_EQ(player->m_pThingBeingEquipped, nullptr);
    EXPECT_EQ(findThing(player->m_Backpack, 9601), nullptr);
    EXPECT_EQ(findThing(player->m_Worn, 9601), nullptr);
}

TEST_F(ItemAnswersTest, LeavingTheShopAndEmptyingTheHolder) {
    ActionInstance* leave = player->m_Steps.Find(640);
    ASSERT_NE(leave, nullptr);
    ASSERT_EQ(leave->m_iStepId, 640);
    Structure shop(logic.get());
    player->m_pStructureInUse = &shop;
    PendingFor(shop::kLeaveShopAnswer);
    Answer(shop::resultAnswer(shop::kLeaveShopAnswer, 0));
    EXPECT_EQ(player->m_pStructureInUse, &shop);
    PendingFor(shop::kLeaveShopAnswer);
    logic->m_dGameTime = 100.0; // past the step's cooldown
    Answer(shop::resultAnswer(shop::kLeaveShopAnswer, 1));
    EXPECT_EQ(player->m_pStructureInUse, nullptr);
    // 71 empties the own holder.
    player->m_pHolder->m_Things.Insert(MakeThing(9700, demo::kPresetDagger));
    PendingFor(shop::kHolderEmptied);
    Screens().clear();
    Answer(shop::resultAnswer(shop::kHolderEmptied, 1));
    EXPECT_EQ(Count(player->m_pHolder->m_Things), 0);
    EXPECT_EQ(Screens(), std::vector<std::string>{"inventory refresh"});
}

// The chat tells the shop entered (73) and left (69), as it does the tavern's, each by the shop's name
// once an entry gave it; a refused entry or leave says so, a retried entry (2) says nothing yet.
TEST_F(ItemAnswersTest, TheChatTellsTheShopEnteredAndLeft) {
    const struct {
        const char* doing;
        std::vector<uint8_t> answer;
        const char* line; // with its style in front; null: nothing said
    } answers[] = {
        {"a leave before any entry", shop::resultAnswer(shop::kLeaveShopAnswer, 1), "2You left the shop.\n"},
        {"an entry", structure::enterAnswer(0, "Wolfsbane Outfitters", "Goods"),
         "2You entered Wolfsbane Outfitters.\n"},
        {"a retried entry", structure::enterAnswer(2), nullptr},
        {"a refused entry", structure::enterAnswer(1), "0The shop would not let you in.\n"},
        {"a refused leave", shop::resultAnswer(shop::kLeaveShopAnswer, 0),
         "0Wolfsbane Outfitters would not let you leave.\n"},
        {"the leave", shop::resultAnswer(shop::kLeaveShopAnswer, 1), "2You left Wolfsbane Outfitters.\n"},
    };
    Structure building(logic.get());
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.doing);
        player->m_pStructureInUse = &building;
        if (answer.answer[0] == shop::kLeaveShopAnswer) {
            PendingFor(shop::kLeaveShopAnswer);
        } else {
            Pending(kEnter);
        }
        logic->m_dGameTime += 100.0; // past the leave step's cooldown
        Chat().clear();
        Answer(answer.answer);
        EXPECT_EQ(Chat(), answer.line ? std::vector<std::string>{answer.line} : std::vector<std::string>{});
    }
    player->m_pStructureInUse = nullptr;
}

TEST_F(ItemAnswersTest, TavernModes) {
    const struct {
        std::vector<uint8_t> answer;
        std::vector<std::string> screens;
    } cases[] = {
        {structure::tavernReserveAnswer(0, 2, {300, 0, 0}), {"offer 2", "inventory refresh"}},
        {structure::tavernUpgradeAnswer(0, {200, 0, 0}, 3), {"offer 3", "inventory refresh"}},
        {structure::tavernGetAnswer(0), {"offer 1"}},
        {structure::tavernPutAnswer(0), {"offer 1"}},
        {structure::tavernReserveAnswer(1), {}},
        {structure::tavernUpgradeAnswer(4), {}},
        {structure::tavernGetAnswer(3), {}},
        {structure::tavernPutAnswer(3), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer[0]));
        PendingFor(c.answer[0]);
        Screens().clear();
        Answer(c.answer);
        EXPECT_EQ(Screens(), c.screens);
        EXPECT_EQ(player->m_bRequestPending, 0);
    }
    ASSERT_NE(player->m_pTavern, nullptr);
    EXPECT_EQ(player->m_aiCash[0], 200);
}

TEST_F(ItemAnswersTest, PartyAnswersEndThePartyAndShowTheirTexts) {
    logic->m_pCharacterNames->Add(4102, "Bessa", "of the cast");
    const struct {
        std::vector<uint8_t> answer;
        const char* text; // "" for none
        bool partyEnds;
    } cases[] = {
        {shop::partyLeft(0), "1You have left the party.\n", true},
        {shop::partyLeft(1), "", false},
        {shop::memberRemoved(4102), "1You have removed Bessa from your party.\n", false},
        {shop::memberRemoved(4177), "1You have removed a member from your party.\n", false},
        {shop::memberRemoved(static_cast<int32_t>(0x81001006u)), "", false},
        {shop::memberRemoved(0), "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        player->m_pParty = new CParty;
        PendingFor(c.answer[0]);
        Chat().clear();
        Screens().clear();
        Answer(c.answer);
        EXPECT_EQ(player->m_bRequestPending, 0);
        if (c.text[0] == 0) {
            EXPECT_TRUE(Chat().empty());
        } else {
            EXPECT_EQ(Chat(), std::vector<std::string>{c.text});
        }
        EXPECT_EQ(player->m_pParty == nullptr, c.partyEnds);
        EXPECT_EQ(Screens(),
                  c.partyEnds ? std::vector<std::string>{"party refresh"} : std::vector<std::string>{});
        delete player->m_pParty;
        player->m_pParty = nullptr;
    }
}

TEST_F(ItemAnswersTest, HolderThingsAreNeverDuplicated) {
    Carry(9801, demo::kPresetDagger);
    Thing* worn = MakeThing(9802, demo::kPresetHealthPotion);
    ASSERT_EQ(worn->Place(*player), 0);
    player->m_pHolder->m_Things.Insert(MakeThing(9803, demo::kPresetSword));
    const int daggers = Preset(demo::kPresetDagger).m_iInstanceCounter;
    const int axes = Preset(demo::kPresetAxe).m_iInstanceCounter;
    PendingFor(kHolderThings);
    Answer(shop::holderThings(1, {{9801, demo::kPresetDagger, 1.0f},
                                  {9802, demo::kPresetHealthPotion, 1.0f},
                                  {9803, demo::kPresetSword, 1.0f},
                                  {9804, demo::kPresetAxe, 0.5f},
                                  {9804, demo::kPresetAxe, 0.5f},
                                  {9805, demo::kPresetDagger, 1.0f}}));
    ThingMap& held = player->m_pHolder->m_Things;
    EXPECT_EQ(Count(held), 3);
    ASSERT_NE(findThing(held, 9804), nullptr);
    EXPECT_FLOAT_EQ(findThing(held, 9804)->m_fCondition, 0.5f);
    EXPECT_NE(findThing(held, 9805), nullptr);
    EXPECT_EQ(Count(player->m_Backpack), 1);
    EXPECT_EQ(Count(player->m_Worn), 1);
    // The dropped things are freed: one more axe and one more dagger live.
    EXPECT_EQ(Preset(demo::kPresetAxe).m_iInstanceCounter, axes - 1);
    EXPECT_EQ(Preset(demo::kPresetDagger).m_iInstanceCounter, daggers - 1);
    EXPECT_EQ(player->m_bRequestPending, 0);
    EXPECT_EQ(Screens(), std::vector<std::string>{"inventory show"});
}

TEST_F(ItemAnswersTest, HolderRefusalsAndMessagesCutShort) {
    PendingFor(kHolderThings);
    player->m_iHolderRefusals = 0;
    for (int refusal = 1; refusal <= 5; ++refusal) {
        Answer(shop::holderThings(0));
        EXPECT_EQ(player->m_bRequestPending, refusal < 5 ? 1 : 0) << refusal;
    }
    // Handled in any state; a count beyond the records keeps the records before.
    Bytes cut = serverMessage(shop::holderThings(1, {{9901, demo::kPresetDagger, 1.0f},
                                                     {9902, demo::kPresetDagger, 1.0f},
                                                     {9903, demo::kPresetDagger, 1.0f}}));
    cut.resize(cut.size() - 5);
    Dispatch(cut);
    EXPECT_EQ(Count(player->m_pHolder->m_Things), 2);
    EXPECT_NE(DebugLog().find("Message 70 cut short"), std::string::npos);
    Answer(shop::holderThings(1, {{9904, demo::kPresetDagger, 1.0f}}, 1000000));
    EXPECT_EQ(Count(player->m_pHolder->m_Things), 3);
    // An item answer cut short changes nothing and keeps the request.
    player->m_aiCash[0] = 1000;
    Pending(kBuy);
    Bytes buy = serverMessage(shop::buyAnswer(9905, 1, 1.0f, demo::kPresetSword));
    buy.pop_back();
    Dispatch(buy);
    EXPECT_EQ(player->m_bRequestPending, 1);
    EXPECT_EQ(player->m_aiCash[0], 1000);
    EXPECT_NE(DebugLog().find("Message 66 cut short"), std::string::npos);
}

TEST_F(ItemAnswersTest, ShopLists) {
    ItemListStructure& shop = *logic->m_pShop;
    for (uint16_t list = 0; list < 4; ++list) {
        Answer(shop::shopList(list, {{9000 + list * 10, demo::kPresetSword, 1.0f, 7},
                                     {9001 + list * 10, demo::kPresetDagger, 0.5f, 8}}));
        EXPECT_EQ(Count(*shop.List(list)), 2);
    }
    EXPECT_EQ(findThing(*shop.List(1), 9011)->m_iValue, 20);
    EXPECT_EQ(Screens().back(), "shop list refresh");
    // Category 2 with no things empties category 2 only.
    Answer(shop::shopList(2, {}));
    EXPECT_EQ(Count(*shop.List(2)), 0);
    for (int list : {0, 1, 3}) {
        EXPECT_EQ(Count(*shop.List(list)), 2);
    }
    // A category beyond the four is read and dropped.
    const int swords = Preset(demo::kPresetSword).m_iInstanceCounter;
    Answer(shop::shopList(7, {{9100, demo::kPresetSword, 1.0f}}));
    EXPECT_EQ(Preset(demo::kPresetSword).m_iInstanceCounter, swords);
    EXPECT_EQ(DebugLog().find("cut short"), std::string::npos);
    // Cut inside the second record: the first is kept.
    Bytes cut = serverMessage(
        shop::shopList(3, {{9200, demo::kPresetSword, 1.0f}, {9201, demo::kPresetSword, 1.0f}}));
    cut.resize(cut.size() - 3);
    Dispatch(cut);
    EXPECT_EQ(Count(*shop.List(3)), 1);
    EXPECT_NE(findThing(*shop.List(3), 9200), nullptr);
    EXPECT_NE(DebugLog().find("Message 80 cut short"), std::string::npos);
}

// A preset id that the game data does not hold (the server's records name it as a 16-bit number) is
// refused with a log line: no thing, and no empty preset kept for it.
TEST_F(ItemAnswersTest, ThingsOfPresetsTheGameDataLacksAreRefused) {
    constexpr int32_t kMissing = 4321;
    ThingPresetCache& cache = *logic->m_pThingPresetCache;
    Preset(demo::kPresetSword);
    const int kept = cache.Count();
    Pending(kBuy);
    Answer(shop::buyAnswer(9501, 1, 1.0f, kMissing));
    EXPECT_EQ(findThing(player->m_Backpack, 9501), nullptr);
    EXPECT_EQ(player->m_aiCash[0], 1000);
    EXPECT_EQ(player->m_bRequestPending, 0);
    PendingFor(kHolderThings);
    Answer(shop::holderThings(1, {{9502, kMissing, 1.0f}, {9503, demo::kPresetSword, 1.0f}}));
    EXPECT_EQ(findThing(player->m_pHolder->m_Things, 9502), nullptr);
    EXPECT_NE(findThing(player->m_pHolder->m_Things, 9503), nullptr);
    Answer(shop::shopList(0, {{9504, kMissing, 1.0f, 7}, {9505, demo::kPresetSword, 1.0f, 7}}));
    EXPECT_EQ(Count(*logic->m_pShop->List(0)), 1);
    EXPECT_EQ(cache.Count(), kept);
    for (const char* line :
         {"Record 66: thing 9501 of preset 4321, which the game data does not hold: refused\n",
          "Record 70: thing 9502 of preset 4321, which the game data does not hold: refused\n",
          "Record 80: thing 9504 of preset 4321, which the game data does not hold: refused\n"}) {
        EXPECT_NE(DebugLog().find(line), std::string::npos) << line;
    }
}

// Things of fresh ids without end through the server: the holder (packet 70) and the backpack (records
// 48 and 76 of the reports) take them up to the most they hold, and every message logs its refusals in
// one line with their count (70 and 80 logged a line for each thing of a preset the game data lacks).
TEST_F(ItemAnswersTest, FloodsOfThingsStopAtTheirListsLimitWithALineAMessage) {
    constexpr int32_t kMissing = 4321;
    LogIn();
    DetachSectorGrid();
    g_iStartInforamtionsStatus = 0;
    int32_t next = 100000;
    const auto things = [&next](int count, int32_t preset) {
        std::vector<shop::ListedThing> out;
        for (int i = 0; i < count; ++i) {
            out.push_back({next++, preset, 1.0f});
        }
        return out;
    };
    for (int message = 1; message <= 4; ++message) {
        std::vector<shop::ListedThing> listed = things(30, kMissing);
        const std::vector<shop::ListedThing> good = things(300, demo::kPresetDagger);
        listed.insert(listed.end(), good.begin(), good.end());
        ASSERT_TRUE(server->sendData(serverMessage(shop::holderThings(1, listed))));
        ASSERT_TRUE(StepUntil([&] { return DebugLogCount("Record 70: 30 things of presets") == message; }));
    }
    EXPECT_EQ(Count(player->m_pHolder->m_Things), ThingLimit::kMostFound);
    EXPECT_EQ(DebugLogCount("Record 70: 200 things refused, the list holds at most 1000\n"), 1);
    EXPECT_EQ(DebugLogCount("Record 70: "), 5);
    ASSERT_TRUE(server->sendData(serverMessage(shop::shopList(2, things(290, kMissing)))));
    ASSERT_TRUE(StepUntil([&] { return DebugLogCount("Record 80: ") == 1; }));
    EXPECT_EQ(DebugLogCount("Record 80: 290 things of presets the game data does not hold refused"), 1);
    EXPECT_EQ(Count(*logic->m_pShop->List(2)), 0);

    // The reports' records 48 and 76, 300 things a report.
    uint32_t sequence = 1;
    for (int message = 1; message <= 4; ++message) {
        std::vector<Bytes> records;
        for (int i = 0; i < 200; ++i) {
            records.push_back(testserver::thingForBackpackRecord(demo::kPresetSword, next++, 0));
        }
        for (int i = 0; i < 100; ++i) {
            records.push_back(items::thingReceived(next++, demo::kPresetArrows, 1.0f));
        }
        testserver::WorldUpdate body;
        ASSERT_TRUE(server->sendData(
            testserver::worldUpdateMessage(body, testserver::extendedReport(sequence++, records))));
        ASSERT_TRUE(
            StepUntil([&] { return logic->HighestSequence() == static_cast<int32_t>(sequence - 1); }));
    }
    EXPECT_EQ(Count(player->m_Backpack), ThingLimit::kMostCarried);
    EXPECT_EQ(DebugLogCount("Report: things for the backpack: "), 1);
    EXPECT_EQ(
        DebugLogCount("Report: things for the backpack: 200 things refused, the list holds at most 1000\n"),
        1);
}

TEST_F(ItemAnswersTest, AnswersOverLoopback) {
    LogIn();
    DetachSectorGrid();
    g_iStartInforamtionsStatus = 0;
    Pending(kBuy);
    ASSERT_TRUE(server->sendData(serverMessage(shop::buyAnswer(9950, 1, 1.0f, demo::kPresetSword))));
    ASSERT_TRUE(server->sendData(serverMessage(shop::shopList(1, {{9951, demo::kPresetBow, 1.0f}}))));
    ASSERT_TRUE(StepUntil([&] { return Count(*logic->m_pShop->List(1)) == 1; }));
    EXPECT_NE(findThing(player->m_Backpack, 9950), nullptr);
    EXPECT_EQ(player->m_aiCash[0], 1000 - 132);
    EXPECT_EQ(player->m_bRequestPending, 0);
    // A duplicate that arrives after the request was cleared buys nothing.
    ASSERT_TRUE(server->sendData(serverMessage(shop::buyAnswer(9952, 1, 1.0f, demo::kPresetSword))));
    ASSERT_TRUE(server->sendData(serverMessage(shop::holderThings(1, {{9953, demo::kPresetArrows, 1.0f}}))));
    ASSERT_TRUE(StepUntil([&] { return Count(player->m_pHolder->m_Things) == 1; }));
    EXPECT_EQ(findThing(player->m_Backpack, 9952), nullptr);
    EXPECT_EQ(player->m_aiCash[0], 1000 - 132);
}

} // namespace
