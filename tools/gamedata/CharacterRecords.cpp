/*
 * Builds server records by appending fields to a byte vector in wire order, and reads the client's
 * new-character record back through a bounds-tested cursor. The records 93, 94 and 95 begin with a
 * shared five-byte header, while 111 and 120 have the type byte alone. Counts can be overridden in
 * some records, so that tests can announce a number that differs from the entries written.
 */
#include "tools/gamedata/CharacterRecords.h"

#include "tools/gamedata/RecordBytes.h"

#include <algorithm>
#include <cstring>

namespace character {

namespace {

constexpr size_t kCharacterNameSize = 16;
constexpr size_t kCharacterTitleSize = 32;

std::vector<uint8_t> startupHeader(uint8_t type) {
    // Four zero bytes follow the type byte, so the first field of these records is at offset 5.
    return {type, 0, 0, 0, 0};
}

void appendPosition(std::vector<uint8_t>& out, const std::array<float, 3>& position) {
    for (float value : position) {
        appendFloat(out, value);
    }
}

void appendField(std::vector<uint8_t>& out, const std::string& text, size_t size) {
    // Grows the record first and then fills the new tail in place; the pointer is taken after the
    // resize, since that may move the buffer.
    out.resize(out.size() + size, 0);
    putField(out.data() + out.size() - size, text, size);
}

void appendThings(std::vector<uint8_t>& out, const std::vector<ThingEntry>& things,
                  std::optional<int32_t> count) {
    // Only the announced number changes with count; the loop below still writes every entry, at
    // eight bytes each.
    appendInt32(out, count.value_or(static_cast<int32_t>(things.size())));
    for (const ThingEntry& thing : things) {
        appendU16(out, thing.presetId);
        appendInt32(out, thing.id);
        appendU16(out, thing.condition);
    }
}

// A little-endian cursor over the new-character record.
class Cursor {
public:
    // Keeps a reference, so the vector must outlive the cursor and stay unchanged while it is
    // read.
    explicit Cursor(const std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}
    bool Has(size_t n) const { return m_At + n <= m_Bytes.size(); }
    // Does no bounds test itself: callers ask Has for the whole stretch before taking from it.
    const uint8_t* Take(size_t n) {
        const uint8_t* at = m_Bytes.data() + m_At;
        m_At += n;
        return at;
    }
    uint32_t U32() { return readLeU32(Take(4)); }
    float F32() { return readLeF32(Take(4)); }
    bool AtEnd() const { return m_At == m_Bytes.size(); }

private:
    const std::vector<uint8_t>& m_Bytes;
    size_t m_At = 0;
};

std::string fieldText(const uint8_t* at, size_t size) {
    // A name that fills its field has no terminator, so the search stops at size and the whole
    // field becomes the text.
    const void* end = std::memchr(at, 0, size);
    return {reinterpret_cast<const char*>(at),
            end != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(end) - at) : size};
}

// A length byte, the text and its terminator; false when the record ends first or the terminator is
// missing.
bool readFreeText(Cursor& cursor, std::string& text) {
    if (!cursor.Has(1)) {
        return false;
    }
    const size_t length = *cursor.Take(1);
    // The extra byte is the terminator, which the length byte does not count: a length of 3 needs
    // four more bytes.
    if (!cursor.Has(length + 1)) {
        return false;
    }
    const uint8_t* at = cursor.Take(length + 1);
    text.assign(reinterpret_cast<const char*>(at), length);
    // The text is already assigned when a missing terminator makes this false.
    return at[length] == 0;
}

} // namespace

std::vector<uint8_t> ownCharacter(const OwnCharacter& record) {
    std::vector<uint8_t> out = startupHeader(95);
    appendPosition(out, record.position);
    out.push_back(static_cast<uint8_t>(record.type));
    appendInt32(out, record.credits);
    appendThings(out, record.worn, record.wornCount);
    appendThings(out, record.backpack, record.backpackCount);
    return out;
}

std::vector<uint8_t> playerInfo(const PlayerInfo& record) {
    std::vector<uint8_t> out = startupHeader(94);
    appendPosition(out, record.position);
    appendInt32(out, record.id);
    // The clock runs from second to hour, after the weather.
    for (int8_t value : {record.weather, record.second, record.minute, record.hour}) {
        out.push_back(static_cast<uint8_t>(value));
    }
    for (int32_t value : {record.fame, record.experienceTotal, record.experienceLeft}) {
        appendInt32(out, value);
    }
    // The deaths go out in reverse index order, unlike the kills.
    for (uint16_t value : {record.kills[0], record.kills[1], record.deaths[1], record.deaths[0]}) {
        appendU16(out, value);
    }
    for (float value : record.bases) {
        appendFloat(out, value);
    }
    out.push_back(static_cast<uint8_t>(record.type));
    for (float value : record.bonuses) {
        appendFloat(out, value);
    }
    // All seven bonuses come first, then all seven bases; the two arrays are not interleaved. The
    // gained and left values below follow the same pattern.
    for (const auto* weights : {&record.weightBonuses, &record.weightBases}) {
        for (int16_t value : *weights) {
            appendU16(out, static_cast<uint16_t>(value));
        }
    }
    for (const auto* values : {&record.gained, &record.left}) {
        for (int32_t value : *values) {
            appendInt32(out, value);
        }
    }
    appendInt32(out, record.idAgain);
    // The count is a single byte here, not the four bytes of the thing lists.
    out.push_back(
        static_cast<uint8_t>(record.skillCount.value_or(static_cast<int8_t>(record.skills.size()))));
    for (const SkillEntry& skill : record.skills) {
        appendInt32(out, skill.index);
        appendFloat(out, skill.level);
        appendInt32(out, skill.points);
        appendInt32(out, skill.left);
    }
    appendField(out, record.name, kCharacterNameSize);
    appendField(out, record.title, kCharacterTitleSize);
    out.insert(out.end(), record.pools.begin(), record.pools.end());
    out.insert(out.end(), record.appearance.begin(), record.appearance.end());
    return out;
}

std::vector<uint8_t> characterList(const std::array<float, 3>& start, const std::array<Slot, 3>& slots) {
    std::vector<uint8_t> out = startupHeader(93);
    appendPosition(out, start);
    for (const Slot& slot : slots) {
        appendInt32(out, slot.id);
        appendField(out, slot.name, kCharacterNameSize);
        appendInt32(out, slot.value);
    }
    return out;
}

std::vector<uint8_t> position(float x, float y, float z) {
    std::vector<uint8_t> out = {111};
    appendPosition(out, {x, y, z});
    return out;
}

std::vector<uint8_t> appearance(const ModelAppearance& record) {
    std::vector<uint8_t> out = {120};
    appendInt32(out, record.modelId);
    out.push_back(static_cast<uint8_t>(record.type));
    // Types from 16 up end here with a short form: preset and scale, with no held things, effects
    // or appearance bytes.
    if (record.type >= 16) {
        out.push_back(record.presetId);
        appendFloat(out, record.scale);
        return out;
    }
    for (const HeldRecord& held : record.held) {
        appendU16(out, held.meshId);
        // An empty hand is only its zero mesh id, two bytes instead of six, so a reader has to
        // test the id before going on.
        if (held.meshId != 0) {
            appendU16(out, held.values[0]);
            appendU16(out, held.values[1]);
        }
    }
    out.push_back(
        static_cast<uint8_t>(record.effectCount.value_or(static_cast<int8_t>(record.effects.size()))));
    for (const auto& effect : record.effects) {
        for (uint16_t value : effect) {
            appendU16(out, value);
        }
    }
    appendFloat(out, record.scale);
    out.insert(out.end(), record.appearance.begin(), record.appearance.end());
    appendU16(out, record.level);
    appendU16(out, record.runSpeed);
    out.push_back(record.loadPercent);
    return out;
}

// Fields are stored as they are read, so out may be partly filled when the result is false.
bool readNewCharacter(const std::vector<uint8_t>& bytes, NewCharacter& out) {
    Cursor cursor(bytes);
    // The fixed start is 4 + 1 + 4 + 4 + 16 + 32 = 61 bytes, tested once for all the takes up to
    // the title.
    if (!cursor.Has(4 + 1 + 4 + 4 + kCharacterNameSize + kCharacterTitleSize)) {
        return false;
    }
    out.modelId = cursor.U32();
    out.type = *cursor.Take(1);
    out.random = cursor.U32();
    out.scale = cursor.F32();
    out.name = fieldText(cursor.Take(kCharacterNameSize), kCharacterNameSize);
    out.title = fieldText(cursor.Take(kCharacterTitleSize), kCharacterTitleSize);
    // The order matters: each text moves the cursor, and only then can the fixed rest of 2 * 7 * 4
    // + 10 = 66 bytes be tested. With 61 bytes before and two length bytes and two terminators,
    // the shortest record has 131.
    if (!readFreeText(cursor, out.firstText) || !readFreeText(cursor, out.secondText) ||
        !cursor.Has(2 * 7 * 4 + out.appearance.size())) {
        return false;
    }
    for (auto* values : {&out.bonuses, &out.weightBonuses}) {
        for (float& value : *values) {
            value = cursor.F32();
        }
    }
    const uint8_t* appearanceBytes = cursor.Take(out.appearance.size());
    std::copy(appearanceBytes, appearanceBytes + out.appearance.size(), out.appearance.begin());
    // Bytes left over after the appearance make the record invalid.
    return cursor.AtEnd();
}

} // namespace character
