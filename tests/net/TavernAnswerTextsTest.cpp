// The lines of the tavern's answers: each deal made and refused, with the reason the client can tell
// (a price above the purse, no room, the room's list full) or the tavern's plain refusal, and names it
// does not know; then the facts gathered from the own player for a store refused by a full room, and
// the answers that say nothing (a retried entry or leave, an answer cut short).

#include "tests/net/NetTextsFixture.h"

#include "logic/StepProtocol.h"
#include "logic/Tavern.h"
#include "logic/TavernActions.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"
#include "net/TavernAnswerTexts.h"

#include <cstring>

namespace {

TEST(TavernAnswerTexts, EachDealMadeAndRefused) {
    TavernDealFacts named;
    named.tavern = "The Grey Hearth";
    named.thing = "Dagger";
    named.price = 45;
    named.purse = 120;
    TavernDealFacts poor = named;
    poor.price = 160;
    poor.purse = 75;
    TavernDealFacts unknown;
    TavernDealFacts exact = named;
    exact.purse = 45;
    TavernDealFacts full = named;
    full.roomFull = true;
    TavernDealFacts noRoom = named;
    noRoom.noRoom = true;
    noRoom.roomFull = true;
    const struct {
        TavernDeal deal;
        bool made;
        const TavernDealFacts& facts;
        const char* line;
    } cases[] = {
        {TavernDeal::Enter, true, named, "You entered The Grey Hearth.\n"},
        {TavernDeal::Enter, false, named, "The Grey Hearth would not let you in.\n"},
        {TavernDeal::Enter, true, unknown, "You entered the tavern.\n"},
        {TavernDeal::Enter, false, unknown, "The tavern would not let you in.\n"},
        {TavernDeal::Leave, true, named, "You left The Grey Hearth.\n"},
        {TavernDeal::Leave, false, unknown, "The tavern would not let you leave.\n"},
        {TavernDeal::Rent, true, named, "You rented a room for 45 credits.\n"},
        {TavernDeal::Rent, true, unknown, "You rented a room.\n"},
        {TavernDeal::Rent, false, poor,
         "You cannot afford that room: it costs 160 credits and you have 75.\n"},
        {TavernDeal::Rent, false, exact, "The tavern would not rent you that room.\n"},
        {TavernDeal::Rent, false, unknown, "The tavern would not rent you that room.\n"},
        {TavernDeal::Upgrade, true, named, "Your room was upgraded for 45 credits.\n"},
        {TavernDeal::Upgrade, true, unknown, "Your room was upgraded.\n"},
        {TavernDeal::Upgrade, false, poor,
         "You cannot afford the better room: it costs 160 credits and you have 75.\n"},
        {TavernDeal::Upgrade, false, named, "The tavern would not upgrade your room.\n"},
        {TavernDeal::Take, true, named, "You took Dagger out of your room.\n"},
        {TavernDeal::Take, false, unknown, "You could not take that out of your room.\n"},
        {TavernDeal::Store, true, named, "You stored Dagger in your room.\n"},
        {TavernDeal::Store, false, named, "You could not store Dagger in your room.\n"},
        {TavernDeal::Store, false, full, "Your room has no space left for Dagger.\n"},
        {TavernDeal::Store, false, noRoom, "You rent no room here to store Dagger in.\n"},
        {TavernDeal::Store, true, unknown, "You stored that in your room.\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tavernAnswerText(c.deal, c.made, c.facts), c.line);
    }
}

class TavernAnswerTellTest : public NetTextsTest {
protected:
    static constexpr int32_t kDagger = 7001;
    static constexpr int kPutRequest = 491;

    void TearDown() override {
        Model& player = *world->Local();
        delete player.m_pTavern;
        player.m_pTavern = nullptr;
        if (Thing* dagger = findThing(player.m_Backpack, kDagger)) {
            eraseThing(player.m_Backpack, dagger);
            delete dagger;
        }
        NetTextsTest::TearDown();
    }

    ThingPreset weapon{960};
};

// A dagger refused by a room whose weapons list holds its nine: the line names it and says why, in the
// refusals' style; a room of quality 0 is no room. A retried entry or leave and an answer cut short say
// nothing.
TEST_F(TavernAnswerTellTest, AFullRoomRefusesTheDaggerByName) {
    Model& player = *world->Local();
    std::strcpy(weapon.m_szName, "Dagger");
    weapon.m_iCategory = 0;
    player.m_Backpack.Insert(new Thing(weapon, kDagger));
    player.m_pTavern = new Tavern(&player);
    player.m_pTavern->m_uRoomQuality = 1;
    for (int i = 0; i < Tavern::kPerQuality; ++i) {
        player.m_pTavern->m_aGoods[0].Append(new Thing(weapon, 7100 + i));
    }
    leaveRequest(player, kPutRequest, kDagger);
    const TavernOffer offer;
    tellTavernAnswer(92, 1, player, offer);
    player.m_pTavern->m_uRoomQuality = 0;
    tellTavernAnswer(92, 1, player, offer);
    EXPECT_EQ(Calls(), (std::vector<ChatCall>{{"Your room has no space left for Dagger.\n", 0, 0},
                                              {"You rent no room here to store Dagger in.\n", 0, 0}}));
    Calls().clear();
    tellTavernAnswer(87, 5, player, offer);
    tellTavernAnswer(89, 5, player, offer);
    tellTavernAnswer(91, -1, player, offer);
    tellTavernAnswer(86, 0, player, offer);
    tellTavernAnswer(93, 0, player, offer);
    EXPECT_TRUE(Calls().empty());
}

} // namespace
