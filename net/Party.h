#pragma once
// CParty: the own player's party as the server reports it, up to seven members in party order with the
// leader first. The own player's model owns it (null: no party); the server decides who belongs.

#include <cstddef>
#include <cstdint>

class RecordReader;

struct PartyMember {
    int32_t id = 0;
    uint8_t health = 0;      // percent of the maximum health
    float experience = 0.0f; // the member's experience factor
};

class CParty {
public:
    static constexpr int kMaxMembers = 7;
    static constexpr size_t kMemberBytes = 9;

    // One member in use, all zero.
    CParty() = default;

    // A party list: the count byte (1 to 7), then per member the id, the experience and the health.
    // Another count writes "Invalid group size (%d)\n" to the debug log, passes over its members and
    // leaves the party as it was; so does a list cut short, which also fails the reader.
    void LoadState(RecordReader& reader);
    // The index of the first of the count members with that id, or -1.
    int FindMember(int32_t id) const;
    // 1 when the id is the leader's (member 0), else 0.
    int IsLeader(int32_t id) const;

    PartyMember m_aMembers[kMaxMembers];
    int32_t m_iCount = 1;
};
