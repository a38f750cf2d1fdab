/*
 * Builds each structure, shop and tavern message as a byte vector by appending fields in wire
 * order, so the order of the statements is the layout. A message starts from messageHeader with
 * its type number, and the body follows. Answers that carry a payload append it when the result is
 * 0 and otherwise end after the result byte. Counts and description lengths can be overridden by
 * the caller, so a message may announce something other than what it holds.
 */
#include "tools/gamedata/StructureRecords.h"

#include "tools/gamedata/RecordBytes.h"

#include <algorithm>

namespace structure {

namespace {

// Names take 32 bytes in structure records, shop answers and tavern offers alike, so changing this
// moves every field behind a name.
constexpr size_t kRecordNameSize = 32;

void appendCashAmounts(std::vector<uint8_t>& out, const Cash& cash) {
    for (int32_t amount : cash) {
        appendInt32(out, amount);
    }
}

// The vector grows by 32 zero bytes first and the text is then put into them. The pointer is taken
// after the resize because growing may move the storage.
void appendNameField(std::vector<uint8_t>& out, const std::string& name) {
    out.resize(out.size() + kRecordNameSize, 0);
    putText(out.data() + out.size() - kRecordNameSize, name, kRecordNameSize);
}

} // namespace

// Five int32 values and the name field make 5 * 4 + 32 = 52 bytes.
std::vector<uint8_t> record(const Record& structure) {
    std::vector<uint8_t> out;
    for (int32_t value :
         {structure.id, structure.type, structure.icon, structure.texture1, structure.texture2}) {
        appendInt32(out, value);
    }
    appendNameField(out, structure.name);
    return out;
}

std::vector<uint8_t> sectorContents(uint16_t column, uint16_t row, const std::vector<Record>& structures,
                                    const std::vector<Assignment>& assignments) {
    std::vector<uint8_t> out = messageHeader(108);
    appendU16(out, column);
    appendU16(out, row);
    // The count is one byte, so a list must keep to 255 entries for the count to match the records
    // behind it.
    out.push_back(static_cast<uint8_t>(structures.size()));
    for (const Record& structure : structures) {
        const std::vector<uint8_t> bytes = record(structure);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    out.push_back(static_cast<uint8_t>(assignments.size()));
    for (const Assignment& assignment : assignments) {
        appendInt32(out, assignment.ball);
        appendInt32(out, assignment.structure);
    }
    return out;
}

void appendDescription(std::vector<uint8_t>& out, const std::string& text, int length) {
    // A negative length means the text and its terminator. "abc" gives 4 by default; length 2
    // writes "ab" without a terminator, and length 6 writes "abc" and three zeros.
    const size_t n = length >= 0 ? static_cast<size_t>(length) : text.size() + 1;
    appendU16(out, static_cast<uint16_t>(n));
    const size_t at = out.size();
    out.resize(at + n, 0);
    // The copy stops at the shorter of field and text; the zeros from the resize serve as
    // terminator and padding.
    std::copy_n(text.begin(), std::min(n, text.size()), out.begin() + static_cast<std::ptrdiff_t>(at));
}

std::vector<uint8_t> enterAnswer(uint8_t result, const std::string& name, const std::string& description,
                                 int descriptionLength) {
    std::vector<uint8_t> out = messageHeader(73);
    out.push_back(result);
    if (result == 0) {
        appendNameField(out, name);
        appendDescription(out, description, descriptionLength);
    }
    return out;
}

std::vector<uint8_t> tavernInsertAnswer(uint8_t result, const Offer& offer) {
    std::vector<uint8_t> out = messageHeader(89);
    out.push_back(result);
    if (result != 0) {
        return out;
    }
    appendNameField(out, offer.name);
    appendDescription(out, offer.description, offer.descriptionLength);
    out.push_back(offer.rented);
    // This zero byte and the three zero int32s below are 13 fixed bytes that keep the room mask at
    // its place.
    out.push_back(0);
    for (int i = 0; i < 3; ++i) {
        appendInt32(out, 0);
    }
    out.push_back(offer.roomMask);
    for (int32_t price : offer.prices) {
        appendInt32(out, price);
    }
    out.push_back(static_cast<uint8_t>(offer.hasQuality));
    out.push_back(offer.quality);
    return out;
}

std::vector<uint8_t> tavernReserveAnswer(uint8_t result, uint8_t quality, const Cash& cash) {
    std::vector<uint8_t> out = messageHeader(88);
    out.push_back(result);
    if (result == 0) {
        out.push_back(quality);
        appendCashAmounts(out, cash);
    }
    return out;
}

// The cash comes before the quality here, while tavernReserveAnswer writes the quality first.
std::vector<uint8_t> tavernUpgradeAnswer(uint8_t result, const Cash& cash, uint8_t quality) {
    std::vector<uint8_t> out = messageHeader(90);
    out.push_back(result);
    if (result == 0) {
        appendCashAmounts(out, cash);
        out.push_back(quality);
    }
    return out;
}

std::vector<uint8_t> tavernGetAnswer(uint8_t result) {
    std::vector<uint8_t> out = messageHeader(91);
    // Four zero bytes follow the result whether or not it is 0.
    out.insert(out.end(), {result, 0, 0, 0, 0});
    return out;
}

std::vector<uint8_t> tavernPutAnswer(uint8_t result) {
    std::vector<uint8_t> out = messageHeader(92);
    out.insert(out.end(), {result, 0, 0, 0, 0});
    return out;
}

std::vector<uint8_t> tavernClearAnswer(uint8_t result) {
    std::vector<uint8_t> out = messageHeader(87);
    out.push_back(result);
    return out;
}

std::vector<uint8_t> tavernContents(uint8_t quality, uint8_t list, uint16_t continuation,
                                    const std::vector<StoredThing>& things, int count) {
    std::vector<uint8_t> out = messageHeader(86);
    out.push_back(quality);
    out.push_back(list);
    appendU16(out, continuation);
    // A count of 0 or more is announced as given, while the loop still writes each thing in the
    // list.
    out.push_back(static_cast<uint8_t>(count >= 0 ? count : static_cast<int>(things.size())));
    for (const StoredThing& thing : things) {
        appendInt32(out, thing.id);
        appendInt32(out, thing.presetId);
        appendFloat(out, thing.condition);
    }
    return out;
}

} // namespace structure
