/*
 * Plays the server's side of a shop, a tavern, trades and parties for one current character, all
 * from state held in memory. answer() sorts client packets by kind: values fetch goods pages or
 * open a trade, two commands drop things or set the trade offer, and requests go through
 * answerRequest() to the handler of their step. Direct replies go into answers, while other
 * records wait in m_Records until recordsForTick() or takeReportRecords() empties it. The handlers
 * share one purse and move things by id between maps of goods, carried, worn and stored things.
 * m_Last remembers the last answered request, so that a resend does not act twice.
 */
#include "tools/testserver/TradingPost.h"

#include "engine/LittleEndian.h"
#include "tools/gamedata/DemoCharacters.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoItems.h"
#include "tools/gamedata/DemoStructures.h"
#include "tools/gamedata/ShopRecords.h"
#include "tools/gamedata/StructureRecords.h"
#include "tools/gamedata/TradeRecords.h"
#include "tools/testserver/BasicScenario.h"
#include "tools/testserver/ReportRecords.h"
#include "tools/testserver/SocialRecords.h"

#include <algorithm>
#include <cmath>

namespace testserver {

namespace {

// Request steps (the action of the request shifted by four).
constexpr int32_t kEnterStep = 7456;
// Matched only against Value packets; a Request with this step falls to the default of
// answerRequest() and gets no reply.
constexpr int32_t kShopPageStep = 768;
constexpr int32_t kBuyStep = 784;
constexpr int32_t kSellStep = 800;
constexpr int32_t kRepairStep = 816;
constexpr int32_t kLeaveShopStep = 832;
constexpr int32_t kPutOnStep = 848;
constexpr int32_t kTakeOffStep = 864;
constexpr int32_t kPickUpStep = 896;
constexpr int32_t kHolderBackStep = 912;
// Arrives as a Command listing the things put down; answer() handles it without sending a reply.
constexpr int32_t kHolderContentsSent = 8160;
constexpr int32_t kTavernEnterStep = 7696;
constexpr int32_t kTavernQuitStep = 7728;
constexpr int32_t kTavernReserveStep = 7760;
constexpr int32_t kTavernUpgradeStep = 7792;
constexpr int32_t kTavernGetStep = 7824;
constexpr int32_t kTavernPutStep = 7856;
// Like the shop page step, this is looked for in Value packets, not in the switch of
// answerRequest().
constexpr int32_t kTradeOpenStep = 7472;
constexpr int32_t kTradeAnswerStep = 7344;
constexpr int32_t kTradeOfferStep = 7376;
// Arrives as a Command carrying the player's things and cash. It gets no reply; kTradeOfferStep is
// the request that is confirmed.
constexpr int32_t kTradeOfferSent = 7360;
constexpr int32_t kTradeAcceptStep = 7408;
constexpr int32_t kTradeQuitStep = 7440;
constexpr int32_t kPartyLeaveStep = 7904;
constexpr int32_t kPartyRemoveStep = 7952;

// A thing entry's condition in 8192ths.
constexpr float kFullCondition = 8192.0f;
constexpr float kInfamyFree = 1.1f;
constexpr uint8_t kPartyJoined = 1;
constexpr uint8_t kPartyRemoved = 2;
constexpr uint8_t kTradeCancelled = 3;
// The results of the answer to the player's own answer to a trade request (102): trading, or not.
constexpr uint8_t kAnswerTrading = 0;
constexpr uint8_t kAnswerNotTrading = 1;
constexpr uint8_t kPartyDisbanded = 3;
constexpr uint8_t kJoinedCode = 0;  // the server's answer 126: joined
constexpr uint8_t kInvitedCode = 0; // the server's answer 125: invited
constexpr uint8_t kAnswerYes = 0;   // record 118: the invited character agrees
// The player counts towards this number, because m_Party holds the player's id beside those of the
// cast.
constexpr size_t kMostPartyMembers = 7;
constexpr int kThingsPileKind = 1;

const KnownCharacter kTraderName{TradingPost::kTrader, "Bessa", "of the cast"};
const KnownCharacter kLeaderName{TradingPost::kLeader, "Arvel", "of the cast"};
const KnownCharacter kMateName{TradingPost::kPartyMate, "Corrin", "of the cast"};

// Null means that the id is none of the three cast members. A found pointer refers to a constant
// of this namespace, so callers may keep it.
const KnownCharacter* castName(int32_t id) {
    for (const KnownCharacter* cast : {&kTraderName, &kLeaderName, &kMateName}) {
        if (cast->id == id) {
            return cast;
        }
    }
    return nullptr;
}

// A party member as the party list shows it: the cast in their conditions, the player unhurt.
PartyListMember partyMember(int32_t id) {
    switch (id) {
    case TradingPost::kLeader:
        return {id, 1.5f, 100};
    case TradingPost::kPartyMate:
        return {id, 1.2f, 85};
    case TradingPost::kTrader:
        return {id, 1.1f, 95};
    default:
        return {id, 1.0f, 100};
    }
}

const PresetFile* presetOf(int32_t id) {
    // Built on the first call and constant afterwards, so the pointers handed out stay valid.
    static const std::vector<PresetFile> presets = demoPresets();
    for (const PresetFile& preset : presets) {
        if (preset.id == id) {
            return &preset;
        }
    }
    return nullptr;
}

// A thing's value as the client works it out: the preset's price times the condition, truncated.
int32_t valueOf(const TradingPost::Thing& thing) {
    // Buying, selling and repairing all price through here. A price of 25 at condition 0.5 gives
    // 12.5, hence 12; a thing whose preset is unknown is worth 0.
    const PresetFile* preset = presetOf(thing.presetId);
    return preset != nullptr ? static_cast<int32_t>(std::trunc(double(preset->price * thing.condition))) : 0;
}

// The goods list of a preset's category, as the client files a sold thing.
int listOfCategory(int32_t category) {
    // The result is 0 to 3 whatever the category, so it can index m_Goods directly. Category 4
    // goes to list 0, and an unknown category to list 3.
    switch (category) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 4:
        return 0;
    default:
        return 3;
    }
}

// The purse after a change, kept within the int32 range (the client's offers are outside input).
int32_t changed(int32_t purse, int64_t amount) {
    // The sum is formed in 64 bits and clamped before narrowing: 2147483000 plus 1000 becomes
    // 2147483647 instead of wrapping to a negative purse.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{purse} + amount, INT32_MIN, INT32_MAX));
}

// Removes the thing and hands it over in out. When the id is not there, out is left as it was, so
// check the result before using it.
bool take(std::map<int32_t, TradingPost::Thing>& from, int32_t id, TradingPost::Thing& out) {
    auto found = from.find(id);
    if (found == from.end()) {
        return false;
    }
    // Copied before the erase, which invalidates the iterator.
    out = found->second;
    from.erase(found);
    return true;
}

Bytes message(const std::vector<uint8_t>& typeAndBody) {
    return serverMessage(typeAndBody);
}

// A trade answer, whose writer puts the body right after the type byte, with the body at T+5.
Bytes tradeMessage(const std::vector<uint8_t>& typeAndBody) {
    // Four zero bytes go between the type and the body: {T, a, b} becomes {T, 0, 0, 0, 0, a, b}.
    // The input needs at least its type byte, since that is read unconditionally.
    Bytes moved(typeAndBody.size() + 4, 0);
    moved[0] = typeAndBody[0];
    for (size_t i = 1; i < typeAndBody.size(); ++i) {
        moved[i + 4] = typeAndBody[i];
    }
    return serverMessage(moved);
}

// A character's things as the post keeps them.
std::map<int32_t, TradingPost::Thing> thingsOf(const std::vector<character::ThingEntry>& entries) {
    std::map<int32_t, TradingPost::Thing> things;
    for (const character::ThingEntry& entry : entries) {
        // A condition of 4096 becomes 0.5. If two entries share an id, the later one replaces the
        // earlier.
        things[entry.id] = {entry.id, entry.presetId, static_cast<float>(entry.condition) / kFullCondition};
    }
    return things;
}

// The post's things as a record's entries, in id order.
std::vector<character::ThingEntry> entriesOf(const std::map<int32_t, TradingPost::Thing>& things) {
    std::vector<character::ThingEntry> entries;
    for (const auto& [id, thing] : things) {
        // Rounds instead of truncating, so a condition of 0.9 (7372.8) is written as 7373 and
        // values that came from 8192ths return unchanged.
        entries.push_back({static_cast<uint16_t>(thing.presetId), id,
                           static_cast<uint16_t>(std::lround(thing.condition * kFullCondition))});
    }
    return entries;
}

} // namespace

TradingPost::TradingPost()
    : m_Own{kDemoCharacterId, kDemoCharacterName, kDemoCharacterTitle}, m_iPurse(kDemoStartingPurse) {
    m_Carried = thingsOf(demoCarriedThings());
    m_Worn = thingsOf(demoWornThings());
    // Each key repeats the id inside its thing. The moves between maps rely on the two being equal
    // and keep them so.
    m_Goods[0] = {{601, {601, demo::kPresetHealthPotion, 1.0f}},
                  {602, {602, demo::kPresetHealthPotion, 1.0f}}};
    m_Goods[1] = {{611, {611, demo::kPresetSword, 1.0f}},
                  {612, {612, demo::kPresetDagger, 1.0f}},
                  {613, {613, demo::kPresetBow, 0.8f}}};
    m_Goods[2] = {{621, {621, demo::kPresetHelmet, 1.0f}}, {622, {622, demo::kPresetShield, 0.6f}}};
    m_Goods[3] = {{631, {631, demo::kPresetArrows, 1.0f}}};
    m_Stored = {{801, {801, demo::kPresetHealthPotion, 1.0f}}};
}

// Switches the played character. Purse, carried and worn things are kept per character, and start
// counts only for one not played before. Goods, stored things, the rented room and the dropped
// pile are not switched.
void TradingPost::play(const KnownCharacter& who, const Holdings& start) {
    // The same character again only has its name and title renewed; its holdings, trade and party
    // go on.
    if (who.id == m_Own.id) {
        m_Own = who;
        return;
    }
    // Must come before m_Own is overwritten, because the old id is the key.
    m_Kept[m_Own.id] = {m_iPurse, m_Carried, m_Worn};
    m_Own = who;
    const auto kept = m_Kept.find(who.id);
    if (kept != m_Kept.end()) {
        m_iPurse = kept->second.purse;
        m_Carried = kept->second.carried;
        m_Worn = kept->second.worn;
    } else {
        m_iPurse = start.purse;
        m_Carried = thingsOf(start.carried);
        m_Worn = thingsOf(start.worn);
    }
    // The other character's deal and party end with its play.
    m_iTradePartner = 0;
    m_OwnOffer.clear();
    m_iOwnCash = 0;
    m_Party.clear();
    // Without this, the new character's first request could match the former character's last one
    // and receive that reply.
    m_Last = {};
}

TradingPost::Holdings TradingPost::holdings() const {
    // A snapshot in the form that play() accepts as a start, with conditions turned back into
    // 8192ths.
    return {m_iPurse, entriesOf(m_Worn), entriesOf(m_Carried)};
}

// Returns true when the packet was dealt with, which for the two commands means that nothing is
// added to answers.
bool TradingPost::answer(const ClientPacket& packet, std::vector<Bytes>& answers) {
    if (packet.kind == ClientPacket::Kind::Value) {
        // A page of a list: the list number above the page's 16 bits.
        const auto list = static_cast<int>(static_cast<uint32_t>(packet.value) >> 16);
        if (packet.stepId == kShopPageStep && list < kGoodsLists) {
            answers.push_back(goodsList(list, static_cast<int>(packet.value & 0xffff)));
            return true;
        }
        // Only the trader can be asked, and only while no trade is on; otherwise the packet is
        // reported as not handled.
        if (packet.stepId == kTradeOpenStep && packet.value == kTrader && m_iTradePartner == 0) {
            m_Last = {};
            m_iTradePartner = kTrader;
            answers.push_back(tradeMessage(trade::openConfirm(0)));
            m_Records.push_back(trade::answer(kTrader, true, kTraderName.name, kTraderName.title));
            return true;
        }
        return false;
    }
    if (packet.kind == ClientPacket::Kind::Command && packet.stepId == kHolderContentsSent) {
        // Dropping refills the pile. If the last request was a pick-up of that pile, the next
        // identical one must be carried out, not answered from memory.
        m_Last = {};
        dropHolderThings(packet);
        return true;
    }
    if (packet.kind == ClientPacket::Kind::Command && packet.stepId == kTradeOfferSent) {
        m_Last = {};
        trade::OutgoingOffer offer;
        // A payload that cannot be read leaves the former offer standing, yet the packet still
        // counts as handled.
        if (trade::readOutgoingOffer(packet.payload, offer)) {
            m_OwnOffer = offer.ids;
            // Offered cash is limited to what the purse holds: 80 offered from a purse of 50
            // counts as 50. The inner max keeps the upper bound from falling below 0, which
            // std::clamp does not allow.
            m_iOwnCash = std::clamp(offer.cash[0], 0, std::max(m_iPurse, 0));
        }
        return true;
    }
    if (packet.kind != ClientPacket::Kind::Request) {
        return false;
    }
    // The client resends a request under a new counter until an answer arrives: the same step and
    // parameter as the last request answered is that request again, whatever its counter.
    if (packet.stepId == m_Last.step && packet.value == m_Last.parameter && !m_Last.answer.empty()) {
        answers.push_back(m_Last.answer); // the same answer, nothing done again
        return true;
    }
    std::vector<Bytes> records;
    // Reset for each request; the pick-up step sets it when it refuses.
    m_bRefused = false;
    Bytes reply = answerRequest(packet.stepId, packet.value, records);
    if (reply.empty()) {
        m_Last = {}; // another request came between: what follows is asked afresh
        return false;
    }
    // A refusal changes nothing: the resent request is asked afresh.
    m_Last = m_bRefused ? Asked{} : Asked{packet.stepId, packet.value, reply, records};
    m_Records.insert(m_Records.end(), records.begin(), records.end());
    answers.push_back(std::move(reply));
    return true;
}

// Carries out one request and returns its reply; an empty result tells answer() that the step is
// not known. Records that should follow go into records, not straight into m_Records.
Bytes TradingPost::answerRequest(int32_t step, int32_t parameter, std::vector<Bytes>& records) {
    switch (step) {
    case kEnterStep:
        return message(parameter == demo::kStructureShop
                           ? structure::enterAnswer(0, demo::kShopName, demo::kShopDescription)
                           : structure::enterAnswer(1));
    case kBuyStep:
    case kSellStep:
    case kRepairStep:
        return shopAnswer(step, parameter);
    case kLeaveShopStep:
        return message(shop::resultAnswer(shop::kLeaveShopAnswer, 1));
    case kPutOnStep:
    case kTakeOffStep:
        return wearAnswer(step, parameter);
    case kPickUpStep: {
        // Counts down the refusals still to give: with 2, the first two requests are refused and
        // the third succeeds. Setting m_bRefused keeps the refusal out of m_Last, so that each
        // resend is counted.
        if (m_iPickUpRefusals > 0) {
            --m_iPickUpRefusals;
            m_bRefused = true;
            return message(shop::holderThings(0));
        }
        if (parameter == kDroppedPile) {
            const std::vector<Thing> lying = std::move(m_Dropped);
            // A moved-from vector has no guaranteed content, so it is cleared to make sure that
            // the pile is empty.
            m_Dropped.clear();
            return lying.empty() ? message(shop::holderThings(0)) : givePileThings(lying);
        }
        // Any other pile yields the same two things. Their ids are fixed, so taking them again
        // overwrites the carried entries instead of adding more.
        return givePileThings({{910, demo::kPresetArrows, 1.0f}, {911, demo::kPresetHelmet, 0.9f}});
    }
    case kHolderBackStep:
        return message(shop::resultAnswer(shop::kHolderEmptied, 1));
    case kTavernEnterStep:
    case kTavernQuitStep:
    case kTavernReserveStep:
    case kTavernUpgradeStep:
    case kTavernGetStep:
    case kTavernPutStep:
        return tavernAnswer(step, parameter);
    case kTradeAnswerStep:
    case kTradeOfferStep:
    case kTradeAcceptStep:
    case kTradeQuitStep:
        return tradeAnswer(step, parameter, records);
    case kPartyLeaveStep:
    case kPartyRemoveStep:
        return partyAnswer(step, parameter, records);
    default:
        return {};
    }
}

// Buys, sells or repairs one thing. In these answers 1 reports success and 0 that nothing was
// changed.
Bytes TradingPost::shopAnswer(int32_t step, int32_t id) {
    Thing thing;
    if (step == kBuyStep) {
        for (auto& list : m_Goods) {
            auto found = list.find(id);
            if (found == list.end()) {
                continue;
            }
            // The value is already truncated, and the marked-up price is truncated again: a value
            // of 15 gives 16.5, so the price is 16.
            const int32_t price =
                static_cast<int32_t>(std::trunc(valueOf(found->second) * double(kInfamyFree)));
            if (price > m_iPurse) {
                // Too dear: falls through to the common refusal after the loop, with goods and
                // purse untouched.
                break;
            }
            // This erases the entry that found points to, so the price has to be worked out
            // beforehand.
            take(list, id, thing);
            m_iPurse = changed(m_iPurse, -int64_t{price});
            m_Carried[id] = thing;
            // Counts purchases by thing id, so a thing sold and bought back counts twice.
            ++m_Purchases[id];
            return message(shop::buyAnswer(id, 1, thing.condition, thing.presetId));
        }
        return message(shop::buyAnswer(id, 0, 1.0f, 0));
    }
    // Selling and repairing look only among carried things; a worn one has to be taken off first.
    auto carried = m_Carried.find(id);
    if (carried == m_Carried.end()) {
        return message(shop::thingAnswer(step == kSellStep ? shop::kSellAnswer : shop::kRepairAnswer, id, 0));
    }
    if (step == kSellStep) {
        take(m_Carried, id, thing);
        // The shop pays the plain value without the buying factor, so the thing bought for 16
        // above brings 15.
        m_iPurse = changed(m_iPurse, valueOf(thing));
        const PresetFile* preset = presetOf(thing.presetId);
        // Without a preset, category 2 is assumed, which leads to list 3. The thing keeps its id
        // and can be bought back under it.
        m_Goods[static_cast<size_t>(listOfCategory(preset != nullptr ? preset->category : 2))][id] = thing;
        return message(shop::thingAnswer(shop::kSellAnswer, id, 1));
    }
    // Has to be read before the condition is reset, since the cost is the rise in value: at a
    // price of 100, going from 0.5 to 1.0 costs 50.
    const int32_t before = valueOf(carried->second);
    carried->second.condition = 1.0f;
    m_iPurse = changed(m_iPurse, int64_t{before} - valueOf(carried->second));
    return message(shop::thingAnswer(shop::kRepairAnswer, id, 1));
}

Bytes TradingPost::wearAnswer(int32_t step, int32_t id) {
    Thing thing;
    const bool putOn = step == kPutOnStep;
    const bool moved = putOn ? take(m_Carried, id, thing) : take(m_Worn, id, thing);
    if (moved) {
        (putOn ? m_Worn : m_Carried)[id] = thing;
    }
    // Here 0 means moved and 1 means not found, the reverse of the shop's sell and repair answers.
    return message(shop::thingAnswer(putOn ? shop::kPutOnAnswer : shop::kTakeOffAnswer, id, moved ? 0 : 1));
}

Bytes TradingPost::tavernAnswer(int32_t step, int32_t parameter) {
    Thing thing;
    switch (step) {
    case kTavernEnterStep: {
        if (parameter != demo::kStructureTavern) {
            return message(structure::tavernInsertAnswer(1));
        }
        // A player who rents a room here is offered the better rooms, from the room's own.
        structure::Offer offer = demoTavernOffer();
        // A zero m_uRoom is read as no room rented, both here and in the upgrade check.
        if (m_uRoom != 0) {
            offer.rented = 1;
            offer.hasQuality = 1;
            offer.quality = m_uRoom;
        }
        return message(structure::tavernInsertAnswer(0, offer));
    }
    case kTavernQuitStep:
        return message(structure::tavernClearAnswer(0));
    case kTavernReserveStep:
    case kTavernUpgradeStep: {
        // The room asked for: one on offer, and for an upgrade better than the one rented.
        const structure::Offer offer = demoTavernOffer();
        const bool reserve = step == kTavernReserveStep;
        const int room = parameter;
        // The range test comes first because the shift and the price lookup depend on it. With a
        // mask of 6 (binary 110), rooms 1 and 2 are on offer and room 0 is not.
        const bool offered =
            room >= 0 && room < static_cast<int>(offer.prices.size()) && (offer.roomMask & (1u << room)) != 0;
        // Rooms are ranked by number: with room 1 rented, 2 is an upgrade and 1 is not.
        const bool fits = reserve || (m_uRoom != 0 && room > m_uRoom);
        // The 0 only avoids indexing out of range; a room not on offer is refused below whatever
        // its price.
        const int32_t price = offered ? offer.prices[static_cast<size_t>(room)] : 0;
        if (!offered || !fits || price > m_iPurse) {
            return message(reserve ? structure::tavernReserveAnswer(1) : structure::tavernUpgradeAnswer(1));
        }
        // An upgrade costs the full price of the new room; nothing is credited for the old one.
        m_iPurse = changed(m_iPurse, -int64_t{price});
        m_uRoom = static_cast<uint8_t>(room);
        // The two answers take room and purse in opposite order. Both report the purse after
        // payment.
        return message(reserve ? structure::tavernReserveAnswer(0, m_uRoom, {m_iPurse, 0, 0})
                               : structure::tavernUpgradeAnswer(0, {m_iPurse, 0, 0}, m_uRoom));
    }
    case kTavernGetStep: {
        const bool moved = take(m_Stored, parameter, thing);
        if (moved) {
            m_Carried[parameter] = thing;
        }
        return message(structure::tavernGetAnswer(moved ? 0 : 1));
    }
    // Only kTavernPutStep is left here, as answerRequest() passes on nothing but tavern steps.
    // Things go into storage from the carried ones, not from the worn.
    default: {
        const bool moved = take(m_Carried, parameter, thing);
        if (moved) {
            m_Stored[parameter] = thing;
        }
        return message(structure::tavernPutAnswer(moved ? 0 : 1));
    }
    }
}

Bytes TradingPost::tradeAnswer(int32_t step, int32_t parameter, std::vector<Bytes>& records) {
    // Only the lowest bit counts: 3 is a yes, 2 a no.
    const bool yes = (parameter & 1) != 0;
    switch (step) {
    case kTradeAnswerStep:
        if (yes) {
            m_iTradePartner = kTrader;
            // The trader's side of the deal. exchange() hands over the same id, preset and ten
            // credits, so change both places together.
            records.push_back(trade::offer(1, {{701, demo::kPresetHealthPotion, 1.0f}}, {10, 0, 0}));
            return tradeMessage(trade::answerConfirm(kAnswerTrading));
        }
        m_iTradePartner = 0;
        return tradeMessage(trade::answerConfirm(kAnswerNotTrading));
    case kTradeOfferStep:
        // The offered ids and cash came earlier with the kTradeOfferSent command; nothing is
        // stored here.
        return tradeMessage(trade::offerConfirm(0, 2));
    case kTradeAcceptStep:
        // Without a yes nothing changes hands, and the trade stays open.
        if (!yes) {
            return tradeMessage(trade::acceptConfirm(0, 0, 1));
        }
        // Runs once per accepted deal: a resent accept is answered from m_Last and does not get
        // this far.
        exchange();
        records.push_back(trade::accepted(1, 0));
        return tradeMessage(trade::acceptConfirm(0, 1, 0));
    default:
        m_iTradePartner = 0;
        m_OwnOffer.clear();
        return tradeMessage(trade::quitConfirm(0));
    }
}

// The deal is done: the offered things and credits change hands (the cast member's potion and ten
// credits for the player's offer).
void TradingPost::exchange() {
    Thing thing;
    for (int32_t id : m_OwnOffer) {
        // The result is ignored on purpose: an id that is not carried, or is listed twice, is
        // simply passed over.
        take(m_Carried, id, thing);
    }
    // With 100 in the purse and 30 offered, the player ends up with 80. The cash was limited to
    // the purse when the offer came in.
    m_iPurse = changed(m_iPurse, int64_t{10} - m_iOwnCash);
    m_Carried[701] = {701, demo::kPresetHealthPotion, 1.0f};
    m_OwnOffer.clear();
    m_iOwnCash = 0;
    m_iTradePartner = 0;
}

Bytes TradingPost::partyAnswer(int32_t step, int32_t parameter, std::vector<Bytes>& records) {
    if (step == kPartyRemoveStep) {
        const auto member = std::find(m_Party.begin(), m_Party.end(), parameter);
        // An id outside the party, or the player's own, changes nothing, but the confirmation
        // below is still sent.
        if (member != m_Party.end() && parameter != m_Own.id) {
            m_Party.erase(member);
            // Called after the erase, because partyAfterRemoval() judges by the members who
            // remain.
            records.push_back(partyAfterRemoval(parameter));
        }
        return message(shop::memberRemoved(parameter));
    }
    // Reached for kPartyLeaveStep: the whole party is forgotten, and no record follows the reply.
    m_Party.clear();
    return message(shop::partyLeft(0));
}

// The party's state without the removed member, or its end when the player is left alone.
Bytes TradingPost::partyAfterRemoval(int32_t removed) {
    // From a party of three, the first removal leaves two and sends the new state; the second
    // leaves one and ends the party.
    if (m_Party.size() < 2) {
        m_Party.clear();
        return partyEndRecord(kPartyDisbanded);
    }
    // No names are sent, as nobody new has joined.
    return partyStateRecord(kPartyRemoved, removed, static_cast<uint8_t>(m_Party.size()), partyList(), {});
}

// Picks the first cast member in joining order, or 0 when the party has none.
int32_t TradingPost::partyLineSender() const {
    for (int32_t id : m_Party) {
        if (castName(id) != nullptr) {
            return id;
        }
    }
    return 0;
}

// Follows the order of m_Party, as partyNames() does.
std::vector<PartyListMember> TradingPost::partyList() const {
    std::vector<PartyListMember> members;
    for (int32_t id : m_Party) {
        members.push_back(partyMember(id));
    }
    return members;
}

std::vector<KnownCharacter> TradingPost::partyNames() const {
    std::vector<KnownCharacter> names;
    for (int32_t id : m_Party) {
        if (const KnownCharacter* name = castName(id)) {
            names.push_back(*name);
        } else if (id == m_Own.id) {
            names.push_back(m_Own);
        }
    }
    return names;
}

void TradingPost::joinAnswered(uint8_t code) {
    // A second join while already in a party is ignored, so the members are not reset and no
    // record is repeated.
    if (code != kJoinedCode || !m_Party.empty()) {
        return;
    }
    // Otherwise a leave request identical to an earlier one would be answered from memory and the
    // new party would stay.
    m_Last = {};
    m_Party = {kLeader, kPartyMate, m_Own.id};
    // Every member's name record, the joining character's too: the client names the one who joined by
    // the names it knows.
    m_Records.push_back(partyStateRecord(kPartyJoined, m_Own.id, static_cast<uint8_t>(m_Party.size()),
                                         partyList(), partyNames()));
}

void TradingPost::inviteAnswered(int32_t invited, uint8_t code) {
    const KnownCharacter* name = castName(invited);
    // Only cast members can be added, each once, and the size is checked before adding so that the
    // limit is not passed.
    if (code != kInvitedCode || name == nullptr ||
        std::find(m_Party.begin(), m_Party.end(), invited) != m_Party.end() ||
        m_Party.size() >= kMostPartyMembers) {
        return;
    }
    m_Last = {};
    // The player goes in first, since the size sent counts everyone: the first invitation makes a
    // party of 2.
    if (m_Party.empty()) {
        m_Party.push_back(m_Own.id);
    }
    m_Party.push_back(invited);
    m_Records.push_back(partyAnswerRecord(kAnswerYes, *name));
    m_Records.push_back(partyStateRecord(kPartyJoined, invited, static_cast<uint8_t>(m_Party.size()),
                                         partyList(), partyNames()));
}

Bytes TradingPost::givePileThings(const std::vector<Thing>& things) {
    std::vector<shop::ListedThing> listed;
    for (const Thing& thing : things) {
        // Each thing is added to the carried ones as well as to the reply, so what the client is
        // told matches what the post holds.
        m_Carried[thing.id] = thing;
        listed.push_back({thing.id, thing.presetId, thing.condition});
    }
    return message(shop::holderThings(1, listed));
}

// The payload: an int32 count, then as many int32 ids (read as far as the payload goes).
void TradingPost::dropHolderThings(const ClientPacket& packet) {
    const Bytes& payload = packet.payload;
    if (payload.size() < 4) {
        return;
    }
    // The count is limited to the ids actually present: a payload of 14 bytes has room for (14 -
    // 4) / 4 = 2, so a count of 5 becomes 2. A negative count drops nothing.
    const int64_t count = std::min<int64_t>(readLeI32(payload.data()), int64_t(payload.size() - 4) / 4);
    Thing thing;
    for (int64_t i = 0; i < count; ++i) {
        // Ids that are not carried are skipped, so the pile receives only what the player really
        // had.
        if (take(m_Carried, readLeI32(payload.data() + 4 + 4 * i), thing)) {
            m_Dropped.push_back(thing);
        }
    }
    const demo::Place stood = reportedPlace(packet);
    // There is a single pile with a fixed id: a further drop adds to it and moves it to where the
    // player last stood.
    m_DroppedPlace = {kDroppedPile, kThingsPileKind, stood.x, stood.y, stood.z};
}

std::vector<PileRecord> TradingPost::droppedPiles() const {
    return m_Dropped.empty() ? std::vector<PileRecord>{} : std::vector<PileRecord>{m_DroppedPlace};
}

// Page p holds the list's things 8p to 8p + 7 in id order; a page beyond them is empty.
Bytes TradingPost::goodsList(int list, int page) const {
    std::vector<shop::ListedThing> things;
    const size_t first = static_cast<size_t>(page) * kGoodsPerPage;
    size_t index = 0;
    for (const auto& [id, thing] : m_Goods[static_cast<size_t>(list)]) {
        if (index >= first && index < first + kGoodsPerPage) {
            things.push_back({id, thing.presetId, thing.condition, static_cast<uint16_t>(valueOf(thing))});
        }
        // Counts the things before the page too, since a map offers no access by position.
        ++index;
    }
    return message(shop::shopList(static_cast<uint16_t>(list), things));
}

// Releases the waiting records and, once kApproachTicks have passed, adds the leader's invitation
// and the trader's request to them.
std::vector<Bytes> TradingPost::recordsForTick(int tick) {
    if (m_bApproachDue) {
        // A negative value means that the count has not begun, so the first call while the
        // approach is due sets its start.
        if (m_iEnteredTick < 0) {
            m_iEnteredTick = tick;
        }
        if (tick - m_iEnteredTick >= kApproachTicks) {
            // Cleared so that the approach happens once.
            m_bApproachDue = false;
            m_Records.push_back(partyInvitationRecord(kLeaderName));
            // The trade partner is not set yet; that happens when the player answers yes in
            // tradeAnswer().
            m_Records.push_back(trade::opened(kTrader, kTraderName.name, kTraderName.title));
        }
    }
    return takeReportRecords();
}

void TradingPost::cancelTrade() {
    // Forgetting the last request lets the same step and parameter be carried out anew in a later
    // trade.
    m_Last = {};
    m_iTradePartner = 0;
    m_OwnOffer.clear();
    m_Records.push_back(trade::cancelled(kTradeCancelled));
}

void TradingPost::disbandParty() {
    m_Last = {};
    m_Party.clear();
    m_Records.push_back(partyEndRecord(kPartyDisbanded));
}

std::vector<Bytes> TradingPost::takeReportRecords() {
    std::vector<Bytes> records;
    // The swap leaves m_Records empty, so each record is handed out once.
    records.swap(m_Records);
    return records;
}

} // namespace testserver
