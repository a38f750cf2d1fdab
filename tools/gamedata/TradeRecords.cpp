/*
 * Builds the trade messages as byte vectors that begin with their type byte, and reads back the
 * offer a client sends. Messages made of single bytes go through message(); those with ids, names
 * or cash append their fields in wire order. The reader checks the whole size before it reads the
 * ids and cash, so its later steps need no bounds checks.
 */
#include "tools/gamedata/TradeRecords.h"

#include "tools/gamedata/RecordBytes.h"

#include <algorithm>
#include <initializer_list>

namespace trade {

namespace {

constexpr size_t kNameSize = 16;
constexpr size_t kTitleSize = 32;

// One extra byte is reserved for the type, so message(103, {0, 2}) gives the three bytes 103, 0,
// 2.
std::vector<uint8_t> message(uint8_t type, std::initializer_list<uint8_t> bytes) {
    std::vector<uint8_t> out(bytes.size() + 1);
    out[0] = type;
    std::copy(bytes.begin(), bytes.end(), out.begin() + 1);
    return out;
}

// Grows the vector by a zeroed field, then writes into its end; the pointer is computed after the
// resize, which may move the storage.
void appendText(std::vector<uint8_t>& out, const std::string& text, size_t size) {
    out.resize(out.size() + size, 0);
    putText(out.data() + out.size() - size, text, size);
}

void appendCash(std::vector<uint8_t>& out, const Cash& cash) {
    for (int32_t amount : cash) {
        appendInt32(out, amount);
    }
}

} // namespace

std::vector<uint8_t> openConfirm(uint8_t result) {
    return message(101, {result});
}

std::vector<uint8_t> answerConfirm(uint8_t result) {
    return message(102, {result});
}

// With a nonzero error the message is two bytes long, type and error, and the state is dropped.
std::vector<uint8_t> offerConfirm(uint8_t error, uint8_t state) {
    return error == 0 ? message(103, {error, state}) : message(103, {error});
}

std::vector<uint8_t> acceptConfirm(uint8_t error, uint8_t done, uint8_t state) {
    return error == 0 ? message(105, {error, done, state}) : message(105, {error});
}

std::vector<uint8_t> quitConfirm(uint8_t result) {
    return message(106, {result});
}

// The record is 1 + 4 + 16 + 32 = 53 bytes; answer() has one more for the yes flag.
std::vector<uint8_t> opened(int32_t inviter, const std::string& name, const std::string& title) {
    std::vector<uint8_t> out{96};
    appendInt32(out, inviter);
    appendText(out, name, kNameSize);
    appendText(out, title, kTitleSize);
    return out;
}

std::vector<uint8_t> answer(int32_t partner, bool yes, const std::string& name, const std::string& title) {
    std::vector<uint8_t> out{97};
    appendInt32(out, partner);
    out.push_back(yes ? 1 : 0);
    appendText(out, name, kNameSize);
    appendText(out, title, kTitleSize);
    return out;
}

std::vector<uint8_t> offer(uint8_t state, const std::vector<OfferedThing>& things, const Cash& cash,
                           int count) {
    // With two things and a count of 5 the record announces 5 but holds two, followed directly by
    // the cash.
    std::vector<uint8_t> out{98, state, static_cast<uint8_t>(count < 0 ? things.size() : count)};
    for (const OfferedThing& thing : things) {
        appendInt32(out, thing.id);
        appendInt32(out, thing.presetId);
        appendFloat(out, thing.condition);
    }
    appendCash(out, cash);
    return out;
}

std::vector<uint8_t> accepted(uint8_t done, uint8_t state) {
    return message(100, {done, state});
}

std::vector<uint8_t> cancelled(uint8_t reason) {
    return message(107, {reason});
}

// A payload under 4 bytes leaves out untouched; a later failure leaves it reset, with the
// parameter and the proposed flag filled in.
bool readOutgoingOffer(const std::vector<uint8_t>& payload, OutgoingOffer& out) {
    if (payload.size() < 4) {
        return false;
    }
    out = OutgoingOffer{};
    out.parameter = readLeI32(payload.data());
    out.proposed = (out.parameter & 1) != 0;
    // Without bit 0 the parameter must be the whole payload.
    if (!out.proposed) {
        return payload.size() == 4;
    }
    // 17 is the parameter (4), the count (1) and three cash amounts (12); two ids make 25 bytes.
    // The test against 5 comes first so that payload[4] exists when it is read.
    if (payload.size() < 5 || payload.size() != 17 + 4 * static_cast<size_t>(payload[4])) {
        return false;
    }
    const uint8_t* at = payload.data() + 5;
    for (int i = 0; i < payload[4]; ++i, at += 4) {
        out.ids.push_back(readLeI32(at));
    }
    for (int32_t& amount : out.cash) {
        amount = readLeI32(at);
        at += 4;
    }
    return true;
}

} // namespace trade
