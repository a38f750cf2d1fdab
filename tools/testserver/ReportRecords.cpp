/*
 * Builds report records as plain byte vectors: a builder starts from record(), which lays down the
 * type byte, and appends its fields in wire order, multi-byte ones little-endian. extendedReport()
 * joins finished records into one report. The records carry no length of their own, so a reader
 * must know the size of each type. The same character entry serves the introduction, the
 * known-character record and the list.
 */
#include "tools/testserver/ReportRecords.h"

#include "tools/testserver/PutBytes.h"

namespace testserver {

namespace {

constexpr size_t kNameField = 16;
constexpr size_t kTitleField = 32;
constexpr int32_t kListEnd = 1;

void putField(Bytes& out, const std::string& text, size_t size) {
    // Short text is filled up with zeros. A name of exactly 16 bytes leaves no zero after it, so a
    // reader must stop at the field's width.
    for (size_t i = 0; i < size; ++i) {
        out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
}

Bytes record(uint8_t type) {
    // The braces make a vector of one element; Bytes(type) would make as many zero bytes as the
    // type's number.
    return Bytes{type};
}

} // namespace

Bytes knownCharacterEntry(const KnownCharacter& character) {
    Bytes out;
    put32(out, character.id);
    putField(out, character.name, kNameField);
    putField(out, character.title, kTitleField);
    return out;
}

Bytes damageTakenRecord(int32_t attacker, int8_t damage, int8_t bodyPart) {
    Bytes out = record(1);
    put32(out, attacker);
    put8(out, static_cast<uint8_t>(damage));
    put8(out, static_cast<uint8_t>(bodyPart));
    return out;
}

Bytes damageDealtRecord(int32_t target, int8_t damage) {
    Bytes out = record(2);
    put32(out, target);
    put8(out, static_cast<uint8_t>(damage));
    // A zero stands where record 1 holds the body part, so both records span 1 + 4 + 1 + 1 = 7
    // bytes.
    put8(out, 0);
    return out;
}

Bytes damageOtherRecord(int32_t attacker, int32_t victim, int8_t damage, int8_t bodyPart) {
    Bytes out = record(3);
    put32(out, attacker);
    put32(out, victim);
    put8(out, static_cast<uint8_t>(damage));
    put8(out, static_cast<uint8_t>(bodyPart));
    return out;
}

Bytes ownPartBrokenRecord(int8_t part) {
    Bytes out = record(4);
    put8(out, static_cast<uint8_t>(part));
    return out;
}

Bytes partBrokenRecord(uint16_t creature, int8_t part) {
    Bytes out = record(5);
    put16(out, creature);
    put8(out, static_cast<uint8_t>(part));
    return out;
}

Bytes killedTargetRecord(int32_t victim) {
    Bytes out = record(7);
    put32(out, victim);
    return out;
}

Bytes killedByRecord(int32_t killer) {
    Bytes out = record(8);
    put32(out, killer);
    return out;
}

Bytes killedOtherRecord(int32_t killer, int32_t victim) {
    Bytes out = record(9);
    put32(out, killer);
    put32(out, victim);
    return out;
}

Bytes shotRecord(int32_t shooter, int32_t target, uint8_t damage, uint8_t quality) {
    Bytes out = record(10);
    put32(out, shooter);
    put32(out, target);
    put8(out, damage);
    put8(out, quality);
    return out;
}

Bytes introductionRecord(const KnownCharacter& character) {
    Bytes out = record(34);
    const Bytes entry = knownCharacterEntry(character);
    out.insert(out.end(), entry.begin(), entry.end());
    return out;
}

Bytes gameMessageRecord(int16_t code) {
    Bytes out = record(94);
    put16(out, static_cast<uint16_t>(code));
    return out;
}

Bytes weatherRecord(int8_t a, int8_t b, int8_t c, int8_t d) {
    Bytes out = record(16);
    for (int8_t value : {a, b, c, d}) {
        put8(out, static_cast<uint8_t>(value));
    }
    return out;
}

Bytes thingForBackpackRecord(int32_t preset, int32_t thing, uint16_t extra) {
    Bytes out = record(48);
    put32(out, preset);
    put32(out, thing);
    put16(out, extra);
    return out;
}

Bytes thingLostRecord(uint16_t thing) {
    Bytes out = record(53);
    put16(out, thing);
    return out;
}

Bytes skillLevelRecord(int16_t skill, int16_t level) {
    Bytes out = record(95);
    put16(out, static_cast<uint16_t>(skill));
    put16(out, static_cast<uint16_t>(level));
    return out;
}

Bytes extendedReport(uint32_t sequence, const std::vector<Bytes>& records) {
    Bytes out;
    put32(out, static_cast<int32_t>(sequence));
    for (const Bytes& one : records) {
        out.insert(out.end(), one.begin(), one.end());
    }
    // The zero sits where the next record's type byte would be, so a report without records is
    // five bytes: the sequence number and this zero.
    put8(out, 0);
    return out;
}

Bytes knownCharacterRecord(const KnownCharacter& character) {
    Bytes out = record(99);
    const Bytes entry = knownCharacterEntry(character);
    out.insert(out.end(), entry.begin(), entry.end());
    return out;
}

Bytes knownCharactersList(const std::vector<KnownCharacter>& characters, bool ended) {
    Bytes out;
    for (const KnownCharacter& character : characters) {
        const Bytes entry = knownCharacterEntry(character);
        out.insert(out.end(), entry.begin(), entry.end());
    }
    if (ended) {
        // The end is a bare 4-byte id and not a whole entry: two characters and the end take 2 *
        // 52 + 4 = 108 bytes, and an empty ended list takes 4.
        put32(out, kListEnd);
    }
    return out;
}

} // namespace testserver
