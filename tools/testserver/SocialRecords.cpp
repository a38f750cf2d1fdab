/*
 * Builds chat and party records, heard-line data and the two party answers. The records are bare
 * bytes for an extended report to join, while the answers go through serverMessage() and come out
 * as whole messages. Character entries are taken from knownCharacterEntry(), so their layout is
 * the same as in the other records.
 */
#include "tools/testserver/SocialRecords.h"

#include "tools/gamedata/RecordBytes.h"
#include "tools/testserver/BasicScenario.h"

namespace testserver {

namespace {

Bytes lineRecord(uint8_t type, int32_t sender, int32_t messageId, const Bytes& coded) {
    Bytes out = {type};
    appendInt32(out, sender);
    appendInt32(out, messageId);
    // The length counts coded bytes, not characters, and tells a reader where the line ends.
    appendInt32(out, static_cast<int32_t>(coded.size()));
    out.insert(out.end(), coded.begin(), coded.end());
    return out;
}

void append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// A message whose fields start five bytes after its type byte.
Bytes answerMessage(uint8_t type, const Bytes& fields) {
    Bytes body = {type, 0, 0, 0, 0};
    append(body, fields);
    return serverMessage(body);
}

} // namespace

Bytes partyLineRecord(int32_t sender, int32_t messageId, const Bytes& coded) {
    return lineRecord(117, sender, messageId, coded);
}

Bytes partyAnswerRecord(uint8_t answer, const KnownCharacter& invited) {
    Bytes out = {118, answer};
    append(out, knownCharacterEntry(invited));
    return out;
}

Bytes tellLineRecord(int32_t sender, int32_t messageId, const Bytes& coded) {
    return lineRecord(119, sender, messageId, coded);
}

Bytes partyInvitationRecord(const KnownCharacter& leader) {
    Bytes out = {121};
    append(out, knownCharacterEntry(leader));
    return out;
}

Bytes partyStateRecord(uint8_t event, int32_t subject, uint8_t count,
                       const std::vector<PartyListMember>& members,
                       const std::vector<KnownCharacter>& names) {
    Bytes out = {122, event};
    appendInt32(out, subject);
    // The caller's count is not compared with members, so a record can announce more or fewer than
    // it holds. The name count further down comes from the vector itself and has one byte, so at
    // most 255 names can be counted.
    out.push_back(count);
    for (const PartyListMember& member : members) {
        appendInt32(out, member.id);
        appendFloat(out, member.experience);
        out.push_back(member.health);
    }
    out.push_back(static_cast<uint8_t>(names.size()));
    for (const KnownCharacter& name : names) {
        append(out, knownCharacterEntry(name));
    }
    return out;
}

Bytes partyEndRecord(uint8_t reason) {
    return {123, reason};
}

Bytes heardLineData(int32_t sender, const Bytes& coded) {
    Bytes out;
    appendInt32(out, sender);
    appendInt32(out, static_cast<int32_t>(coded.size()));
    append(out, coded);
    return out;
}

Bytes partyInviteResultMessage(int32_t invited, uint8_t code) {
    Bytes fields;
    // An id of 0x012345 with code 2 gives 0x02012345. The mask keeps the id's upper bits from
    // changing the code.
    appendInt32(fields, static_cast<int32_t>((static_cast<uint32_t>(code) << 24) | (invited & 0xFFFFFF)));
    return answerMessage(125, fields);
}

Bytes partyJoinAnswerMessage(uint8_t answer) {
    return answerMessage(126, {answer});
}

} // namespace testserver
