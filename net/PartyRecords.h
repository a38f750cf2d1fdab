#pragma once
// The party and private-chat code's part in the world updates and the extended report: the party's
// state bytes of update type 1, the tells and party lines (records 117 and 119), the party answer
// (118), the invitation (121), the party state (122) and the leaving (123). The party code fills the
// table when it exists. Until then the state bytes are passed over, and a record without its reader
// ends the report with a log line (its length is only known to its reader).

#include <cstdint>

class CParty;
class PlayerLogic;
class RecordReader;

struct PartyRecordReaders {
    // Byte i becomes the state of member i of the party, for the members it has.
    void (*setMemberStates)(CParty* party, const uint8_t* states, int count) = nullptr;
    // A record of the report, the reader after its type byte; false when it was cut short.
    bool (*readRecord)(PlayerLogic& logic, int type, RecordReader& reader) = nullptr;
};

void setPartyRecordReaders(const PartyRecordReaders& readers);
const PartyRecordReaders& partyRecordReaders();
