/*
 * Turns the server's party list into the member array that the lookups search; the count and the
 * remaining bytes are both checked before a member changes.
 */
#include "net/Party.h"

#include "engine/Log.h"
#include "logic/RecordReader.h"

void CParty::LoadState(RecordReader& reader) {
    const int count = reader.U8();
    if (reader.Failed()) {
        return;
    }
    if (count == 0 || count > kMaxMembers) {
        logDebug("Invalid group size (%d)\n", count);
        // The bad list is still passed over, 9 members as 81 bytes, so the caller reads on behind
        // it.
        reader.Skip(static_cast<size_t>(count) * kMemberBytes);
        return;
    }
    if (!reader.CheckCount(static_cast<uint32_t>(count), kMemberBytes)) {
        return;
    }
    m_iCount = count;
    for (PartyMember& member : m_aMembers) {
        member = {};
    }
    for (int i = 0; i < count; ++i) {
        m_aMembers[i].id = reader.I32();
        m_aMembers[i].experience = reader.F32();
        m_aMembers[i].health = reader.U8();
    }
}

int CParty::FindMember(int32_t id) const {
    for (int i = 0; i < m_iCount && i < kMaxMembers; ++i) {
        if (m_aMembers[i].id == id) {
            return i;
        }
    }
    return -1;
}

int CParty::IsLeader(int32_t id) const {
    return m_aMembers[0].id == id ? 1 : 0;
}
