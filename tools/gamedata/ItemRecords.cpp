/*
 * Each record is built by appending to a vector that already holds its type byte, so the order of
 * the append calls is the layout.
 */
#include "tools/gamedata/ItemRecords.h"

#include "tools/gamedata/RecordBytes.h"

namespace items {

std::vector<uint8_t> earnings(int32_t report, uint8_t kind, int32_t earned,
                              const std::array<int32_t, 3>& cash) {
    std::vector<uint8_t> out{kEarningsRecord};
    appendInt32(out, report);
    out.push_back(kind);
    appendInt32(out, earned);
    // Counting the type byte, the amounts start at offsets 10, 14 and 18.
    for (int32_t amount : cash) {
        appendInt32(out, amount);
    }
    return out;
}

std::vector<uint8_t> thingReceived(int32_t id, int32_t presetId, float condition) {
    std::vector<uint8_t> out{kThingReceivedRecord};
    appendInt32(out, id);
    appendInt32(out, presetId);
    appendFloat(out, condition);
    return out;
}

} // namespace items
