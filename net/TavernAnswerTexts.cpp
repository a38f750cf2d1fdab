/*
 * Turns a tavern answer into one chat line. tellTavernAnswer drops the answers that get no line,
 * maps the type to a deal, lets factsOf collect what the client knows from the player and the last
 * offer, and has tavernAnswerText word it. The wording depends on the deal and the facts alone, so
 * it needs no game state. The collecting reads the request slot, so the answered request's
 * parameter must still be there.
 */
#include "net/TavernAnswerTexts.h"

#include "engine/LittleEndian.h"
#include "logic/Model.h"
#include "logic/Tavern.h"
#include "logic/TavernActions.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"
#include "net/ChatOutput.h"

#include <cstdio>
#include <cstring>

namespace {

// The tavern's name where the offer gave none, inside a line and at its start.
constexpr const char* kUnknownTavern = "the tavern";
constexpr const char* kUnknownTavernFirst = "The tavern";
constexpr const char* kUnknownStoredThing = "that";
constexpr int kFirstTavernAnswer = 87;
constexpr int kLastTavernAnswer = 92;
constexpr int kRetried = 5;
// The parameter of the request in the own player's request slot.
constexpr size_t kRequestParameter = 7;

std::string withName(const char* format, const char* name) {
    char line[192];
    std::snprintf(line, sizeof(line), format, name);
    return line;
}

// A format that prints the price alone leaves the purse unused, which printf allows. The arguments
// keep the order price, purse.
std::string withPrice(const char* format, int32_t price, int32_t purse = 0) {
    char line[192];
    std::snprintf(line, sizeof(line), format, static_cast<int>(price), static_cast<int>(purse));
    return line;
}

const char* known(const char* name, const char* otherwise) {
    return name != nullptr && name[0] != 0 ? name : otherwise;
}

// An unknown price (-1) must never reach a format: a room made then gets the line without a price,
// and a refusal skips the comparison with the purse. A refused room at price 50 with a purse of 30
// is told as unaffordable; at 50 with 50 the plain refusal is used.
std::string roomText(TavernDeal deal, bool made, const TavernDealFacts& facts) {
    const bool rent = deal == TavernDeal::Rent;
    if (made && facts.price == kUnknownRoomPrice) {
        return rent ? "You rented a room.\n" : "Your room was upgraded.\n";
    }
    if (made) {
        return withPrice(rent ? "You rented a room for %d credits.\n"
                              : "Your room was upgraded for %d credits.\n",
                         facts.price);
    }
    if (facts.price != kUnknownRoomPrice && facts.price > facts.purse) {
        return withPrice(rent ? "You cannot afford that room: it costs %d credits and you have %d.\n"
                              : "You cannot afford the better room: it costs %d credits and you have %d.\n",
                         facts.price, facts.purse);
    }
    return rent ? "The tavern would not rent you that room.\n" : "The tavern would not upgrade your room.\n";
}

// Only a refused store looks for a reason, and a missing room is named before a full one. A
// refused take has one wording.
std::string thingText(TavernDeal deal, bool made, const TavernDealFacts& facts) {
    const char* thing = known(facts.thing, kUnknownStoredThing);
    if (deal == TavernDeal::Take) {
        return withName(
            made ? "You took %s out of your room.\n" : "You could not take %s out of your room.\n", thing);
    }
    if (made) {
        return withName("You stored %s in your room.\n", thing);
    }
    if (facts.noRoom) {
        return withName("You rent no room here to store %s in.\n", thing);
    }
    return withName(facts.roomFull ? "Your room has no space left for %s.\n"
                                   : "You could not store %s in your room.\n",
                    thing);
}

// The type indexes the table directly, 87 giving Leave and 92 giving Store, so the caller must
// have checked the range. The table must follow the order of the answer numbers.
TavernDeal dealOf(int type) {
    constexpr TavernDeal kDeals[] = {TavernDeal::Leave,   TavernDeal::Rent, TavernDeal::Enter,
                                     TavernDeal::Upgrade, TavernDeal::Take, TavernDeal::Store};
    return kDeals[type - kFirstTavernAnswer];
}

const char* tavernThingName(const Thing* thing) {
    return thing != nullptr && thing->m_pPreset != nullptr ? thing->m_pPreset->m_szName : nullptr;
}

// Searches the goods lists first, then the lost ones, skipping nodes without a thing; null when no
// list holds the id.
Thing* tavernThing(const Tavern& tavern, int32_t id) {
    for (const auto* lists : {tavern.m_aGoods, tavern.m_aLost}) {
        for (int list = 0; list < Tavern::kLists; ++list) {
            for (auto* node = lists[list].Head(); node != nullptr; node = node->next) {
                if (node->value != nullptr && node->value->m_iId == id) {
                    return node->value;
                }
            }
        }
    }
    return nullptr;
}

// The offer's price of the room quality, when the offer named that quality.
int32_t roomPrice(const TavernOffer& offer, int32_t quality) {
    // The range is tested before the shift, as a negative shift count is undefined, and before the
    // price array is indexed. With mask 5 (binary 101) qualities 0 and 2 have a price and quality
    // 1 is unknown.
    if (quality < 0 || quality >= kTavernRoomKinds || (offer.uRoomMask & (1u << quality)) == 0) {
        return kUnknownRoomPrice;
    }
    return offer.aiPrices[quality];
}

// The facts borrow their names: the tavern's points into the string passed in, which must outlive
// them, and the thing's into its preset.
TavernDealFacts factsOf(TavernDeal deal, bool made, Model& player, const TavernOffer& offer,
                        const std::string& tavern) {
    TavernDealFacts facts;
    facts.tavern = tavern.empty() ? nullptr : tavern.c_str();
    facts.purse = player.m_aiCash[0];
    // The same parameter is read as a room quality for a rent or an upgrade, and as a thing id for
    // a take or a store.
    const int32_t asked = readLeI32(player.m_abRequest + kRequestParameter);
    const Tavern* room = player.m_pTavern;
    if (deal == TavernDeal::Rent || deal == TavernDeal::Upgrade) {
        // A room made is the tavern's now; a refused one is the one asked for.
        const int32_t quality = made && room != nullptr ? room->m_uRoomQuality : asked;
        facts.price = roomPrice(offer, quality);
    } else if (deal == TavernDeal::Take || deal == TavernDeal::Store) {
        // Both places are searched because the answer has already been applied: a thing just
        // stored is in the room, one just taken in the backpack, and a refused one where it was.
        const Thing* thing = findThing(player.m_Backpack, asked);
        if (thing == nullptr && room != nullptr) {
            thing = tavernThing(*room, asked);
        }
        facts.thing = tavernThingName(thing);
        // A tavern with capacity 0 counts as no room rented. The test also guards the next step,
        // which reads the room's lists.
        facts.noRoom = room == nullptr || room->Capacity() == 0;
        if (!facts.noRoom && thing != nullptr && thing->m_pPreset != nullptr) {
            // Fullness is judged for the one list of the thing's category: with capacity 10, a
            // tenth thing there fills it, whatever the other lists hold.
            facts.roomFull = room->m_aGoods[Tavern::ListOfCategory(thing->m_pPreset->m_iCategory)].Count() >=
                             room->Capacity();
        }
    }
    return facts;
}

} // namespace

std::string tavernAnswerText(TavernDeal deal, bool made, const TavernDealFacts& facts) {
    const char* tavern = known(facts.tavern, made ? kUnknownTavern : kUnknownTavernFirst);
    switch (deal) {
    case TavernDeal::Enter:
        return withName(made ? "You entered %s.\n" : "%s would not let you in.\n", tavern);
    case TavernDeal::Leave:
        return withName(made ? "You left %s.\n" : "%s would not let you leave.\n", tavern);
    case TavernDeal::Rent:
    case TavernDeal::Upgrade:
        return roomText(deal, made, facts);
    case TavernDeal::Take:
    case TavernDeal::Store:
        return thingText(deal, made, facts);
    }
    return {};
}

void tellTavernAnswer(int type, int result, Model& player, const TavernOffer& offer) {
    if (type < kFirstTavernAnswer || type > kLastTavernAnswer || result < 0) {
        return;
    }
    const TavernDeal deal = dealOf(type);
    // Result 5 is silent for an entry or a leave only; for the other deals it is told as a
    // refusal, like every result above 0.
    if (result == kRetried && (deal == TavernDeal::Enter || deal == TavernDeal::Leave)) {
        return;
    }
    const bool made = result == 0;
    // The length is bounded by the array, so a name that fills it without a closing zero is still
    // read correctly. This copy lives until the line is made, as the facts point into it.
    const std::string tavern(offer.text.szName, strnlen(offer.text.szName, sizeof(offer.text.szName)));
    const std::string line = tavernAnswerText(deal, made, factsOf(deal, made, player, offer, tavern));
    netChatAddText(line.c_str(), made ? kTavernDealMadeStyle : kTavernDealRefusedStyle, 0);
}
