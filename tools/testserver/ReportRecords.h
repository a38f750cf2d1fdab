#pragma once
// The test server's builders of extended-report records (the type byte, then the body) for hits, kills,
// shots, introductions and game messages, and of the known-characters list of message 96. Written
// apart from the client's readers, from the records' layouts.

#include "tools/testserver/ServerFraming.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testserver {

// A character as the lists and introductions carry it: id, name (16 bytes) and title (32 bytes).
struct KnownCharacter {
    int32_t id = 0;
    std::string name;
    std::string title;
};

Bytes damageTakenRecord(int32_t attacker, int8_t damage, int8_t bodyPart);                 // 1
Bytes damageDealtRecord(int32_t target, int8_t damage);                                    // 2
Bytes damageOtherRecord(int32_t attacker, int32_t victim, int8_t damage, int8_t bodyPart); // 3
Bytes ownPartBrokenRecord(int8_t part);                                                    // 4
Bytes partBrokenRecord(uint16_t creature, int8_t part);                                    // 5
Bytes killedTargetRecord(int32_t victim);                                                  // 7
Bytes killedByRecord(int32_t killer);                                                      // 8
Bytes killedOtherRecord(int32_t killer, int32_t victim);                                   // 9
Bytes shotRecord(int32_t shooter, int32_t target, uint8_t damage, uint8_t quality);        // 10
Bytes introductionRecord(const KnownCharacter& character);                                 // 34
Bytes weatherRecord(int8_t a, int8_t b, int8_t c, int8_t d);                               // 16
Bytes gameMessageRecord(int16_t code);                                                     // 94
Bytes thingForBackpackRecord(int32_t preset, int32_t thing, uint16_t extra);               // 48
Bytes thingLostRecord(uint16_t thing);                                                     // 53
Bytes skillLevelRecord(int16_t skill, int16_t level);                                      // 95
// A report: the sequence number, the records, the closing 0.
Bytes extendedReport(uint32_t sequence, const std::vector<Bytes>& records);
Bytes knownCharacterRecord(const KnownCharacter& character); // 99
// The entries of message 96, ended by the id 1 when asked (the last chunk of a list).
Bytes knownCharactersList(const std::vector<KnownCharacter>& characters, bool ended);
// One 52-byte entry: a name longer than 16 bytes or a title longer than 32 is cut to the field.
Bytes knownCharacterEntry(const KnownCharacter& character);

} // namespace testserver
