#pragma once
// The test server's builders of the chat and party records of the extended report (the type byte, then
// the body), of the data of a heard shout or say, and of the party answers 125 and 126 (whole messages).
// Written apart from the client's readers, from the records' layouts.

#include "tools/testserver/ReportRecords.h"

#include <cstdint>
#include <vector>

namespace testserver {

// A member of a party list: id, experience factor, health in percent.
struct PartyListMember {
    int32_t id = 0;
    float experience = 1.1f;
    uint8_t health = 100;
};

Bytes partyLineRecord(int32_t sender, int32_t messageId, const Bytes& coded); // 117
Bytes partyAnswerRecord(uint8_t answer, const KnownCharacter& invited);       // 118
Bytes tellLineRecord(int32_t sender, int32_t messageId, const Bytes& coded);  // 119
Bytes partyInvitationRecord(const KnownCharacter& leader);                    // 121
// 122: the event and its subject, the party list (its count byte as given, then the members) and the
// name records.
Bytes partyStateRecord(uint8_t event, int32_t subject, uint8_t count,
                       const std::vector<PartyListMember>& members, const std::vector<KnownCharacter>& names);
Bytes partyEndRecord(uint8_t reason); // 123
// The data of a heard shout or say (steps 576 and 592): sender, length, coded text.
Bytes heardLineData(int32_t sender, const Bytes& coded);
// Message 125: the invited id in the low 24 bits, the code in the high 8, at T+5.
Bytes partyInviteResultMessage(int32_t invited, uint8_t code);
// Message 126: the answer byte at T+5.
Bytes partyJoinAnswerMessage(uint8_t answer);

} // namespace testserver
