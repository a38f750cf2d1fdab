#pragma once
// Our writers of the server's answers to the own player's item requests, each whole: the type byte,
// four bytes the client does not read, then the body (the thing id at T+5, the result at T+9): taking
// off (64), putting on (65), buying (66), selling (67), repairing (68), leaving the shop (69), the
// things for the own holder (70), its emptying (71), one shop list (80), leaving the party (124) and a
// removed party member (127).

#include <cstdint>
#include <vector>

namespace shop {

constexpr uint8_t kTakeOffAnswer = 64;
constexpr uint8_t kPutOnAnswer = 65;
constexpr uint8_t kBuyAnswer = 66;
constexpr uint8_t kSellAnswer = 67;
constexpr uint8_t kRepairAnswer = 68;
constexpr uint8_t kLeaveShopAnswer = 69;
constexpr uint8_t kHolderThings = 70;
constexpr uint8_t kHolderEmptied = 71;
constexpr uint8_t kShopList = 80;
constexpr uint8_t kPartyLeftAnswer = 124;
constexpr uint8_t kMemberRemovedAnswer = 127;

// One thing of packets 70 and 80 (the value only in 80).
struct ListedThing {
    int32_t id;
    int32_t presetId;
    float condition;
    uint16_t value = 0;
};

// 64, 65, 67, 68: the thing id and the result.
std::vector<uint8_t> thingAnswer(uint8_t type, int32_t id, uint8_t result);
// 66: the thing id, the result, the bought thing's condition and preset.
std::vector<uint8_t> buyAnswer(int32_t id, uint8_t result, float condition, int32_t presetId);
// 69 and 71: the result only.
std::vector<uint8_t> resultAnswer(uint8_t type, uint8_t result);
// 70: the result and, for result 1, the count and the things (count overrides the number announced).
std::vector<uint8_t> holderThings(uint8_t result, const std::vector<ListedThing>& things = {},
                                  int count = -1);
// 80: the list number, the count and the things (count overrides the number announced).
std::vector<uint8_t> shopList(uint16_t list, const std::vector<ListedThing>& things, int count = -1);
// 124: the result byte; 127: the value (the member in its low 24 bits).
std::vector<uint8_t> partyLeft(uint8_t result);
std::vector<uint8_t> memberRemoved(int32_t value);

} // namespace shop
