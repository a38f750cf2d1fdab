#pragma once
// Our writers of the server's extended-report records of earnings (75) and of a new thing (76), each
// with its type byte first.

#include <array>
#include <cstdint>
#include <vector>

namespace items {

constexpr uint8_t kEarningsRecord = 75;
constexpr uint8_t kThingReceivedRecord = 76;

// 21 bytes after the type: report id, kind, earned and the three cash amounts.
std::vector<uint8_t> earnings(int32_t report, uint8_t kind, int32_t earned,
                              const std::array<int32_t, 3>& cash);
// 12 bytes after the type: thing id, preset id and condition.
std::vector<uint8_t> thingReceived(int32_t id, int32_t presetId, float condition);

} // namespace items
