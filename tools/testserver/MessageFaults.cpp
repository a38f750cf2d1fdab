/*
 * Damages a world message by percent chances, in a fixed order: first its count, then its length,
 * then its type byte. A chance of 0 takes no draw, so a fault that is off leaves the seeded
 * schedule where it was.
 */
#include "tools/testserver/MessageFaults.h"

namespace testserver {

namespace {

constexpr size_t kTypeAt = 4;
constexpr size_t kCountAt = kTypeAt + 1;
constexpr size_t kCountBytes = 4;
constexpr uint8_t kUnknownType = 0xF3;
constexpr uint8_t kUnknownRecord = 0xC8;

} // namespace

Bytes unknownRecord() {
    return Bytes{kUnknownRecord, 1, 2};
}

Bytes applyMessageFaults(Bytes message, const MessageFaults& faults, const std::function<int()>& draw) {
    if (message.size() <= kTypeAt) {
        return message;
    }
    if (faults.badCountPercent > 0 && draw() < faults.badCountPercent &&
        message.size() >= kCountAt + kCountBytes) {
        message[kCountAt] = 0xFF;
        message[kCountAt + 1] = 0xFF;
        message[kCountAt + 2] = 0xFF;
        message[kCountAt + 3] = 0x7F;
    }
    if (faults.truncatePercent > 0 && draw() < faults.truncatePercent) {
        // A cut takes a second draw. With a 50-byte body and a draw of 30, keep is 30 * 50 / 100 =
        // 15 and the message ends at 20 bytes; the type byte stays, so the step below can still
        // replace it.
        const size_t body = message.size() - kCountAt;
        const size_t keep = body > 0 ? static_cast<size_t>(draw()) * body / 100 : 0;
        message.resize(kCountAt + keep);
    }
    if (faults.unknownPercent > 0 && draw() < faults.unknownPercent) {
        message[kTypeAt] = kUnknownType;
    }
    return message;
}

} // namespace testserver
