/*
 * Builds each answer by appending its body to the common five-byte header. The answers about one
 * thing are layered: thingAnswer writes id and result, buyAnswer extends it, and resultAnswer
 * reuses it with id 0. The two lists share one writer for their entries.
 */
#include "tools/gamedata/ShopRecords.h"

#include "tools/gamedata/RecordBytes.h"

namespace shop {

namespace {

// An entry takes 10 bytes, or 12 with the value; only the low 16 bits of the preset id are
// written.
void appendListedThing(std::vector<uint8_t>& out, const ListedThing& thing, bool withValue) {
    appendU16(out, static_cast<uint16_t>(thing.presetId));
    appendInt32(out, thing.id);
    appendFloat(out, thing.condition);
    if (withValue) {
        appendU16(out, thing.value);
    }
}

} // namespace

std::vector<uint8_t> thingAnswer(uint8_t type, int32_t id, uint8_t result) {
    std::vector<uint8_t> out = messageHeader(type);
    appendInt32(out, id);
    out.push_back(result);
    return out;
}

std::vector<uint8_t> buyAnswer(int32_t id, uint8_t result, float condition, int32_t presetId) {
    std::vector<uint8_t> out = thingAnswer(kBuyAnswer, id, result);
    appendFloat(out, condition);
    appendU16(out, static_cast<uint16_t>(presetId));
    return out;
}

std::vector<uint8_t> resultAnswer(uint8_t type, uint8_t result) {
    // The zero id holds the four bytes before the result, which keeps the result at offset 9.
    return thingAnswer(type, 0, result);
}

std::vector<uint8_t> holderThings(uint8_t result, const std::vector<ListedThing>& things, int count) {
    std::vector<uint8_t> out = resultAnswer(kHolderThings, result);
    // For any other result the packet ends here at 10 bytes, without a count, and the things
    // passed in are ignored.
    if (result != 1) {
        return out;
    }
    // An override, 0 included, changes only the announced number; every thing in the list is still
    // written.
    appendInt32(out, count >= 0 ? count : static_cast<int32_t>(things.size()));
    for (const ListedThing& thing : things) {
        appendListedThing(out, thing, false);
    }
    return out;
}

std::vector<uint8_t> shopList(uint16_t list, const std::vector<ListedThing>& things, int count) {
    std::vector<uint8_t> out = messageHeader(kShopList);
    appendU16(out, list);
    // The count takes 16 bits here, against 32 in holderThings.
    appendU16(out, static_cast<uint16_t>(count >= 0 ? count : static_cast<int>(things.size())));
    for (const ListedThing& thing : things) {
        appendListedThing(out, thing, true);
    }
    return out;
}

std::vector<uint8_t> partyLeft(uint8_t result) {
    std::vector<uint8_t> out = messageHeader(kPartyLeftAnswer);
    // No thing id comes first, so the result stands at offset 5.
    out.push_back(result);
    return out;
}

std::vector<uint8_t> memberRemoved(int32_t value) {
    std::vector<uint8_t> out = messageHeader(kMemberRemovedAnswer);
    appendInt32(out, value);
    return out;
}

} // namespace shop
