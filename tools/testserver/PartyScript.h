#pragma once
// The test server's scripted answers to the party requests of a client: the invitation step 7968 (a
// value packet with the invited id) is answered with message 125, the invited id and the next code of
// the invitation script (0 invited, 2 busy, 3 member already, 4 in another party, 7 party full, 8 too
// far); the answer request 7936 with message 126 and the next code of the join script (0 joined, 1
// refused, 12 ask again) when the player accepted (the parameter's low byte 0), with 8 when the
// invitation lapsed (the low byte 8: the leader went out of the player's reach while it showed), else
// with 1 (refused). An empty script answers 0. A resent request gets the answer it got before.

#include "tools/testserver/ClientPackets.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace testserver {

class PartyScript {
public:
    static constexpr int32_t kInviteStep = 7968;
    static constexpr int32_t kAnswerStep = 7936;
    static constexpr int32_t kAnswerByte = 0xFF;
    static constexpr int32_t kAccepted = 0;
    static constexpr uint8_t kLapsed = 8;
    static constexpr uint8_t kRefused = 1;

    void scriptInvites(std::deque<uint8_t> codes) { m_InviteCodes = std::move(codes); }
    void scriptJoins(std::deque<uint8_t> codes) { m_JoinCodes = std::move(codes); }

    // The messages that answer the packet (none for packets of other steps).
    std::vector<Bytes> answer(const ClientPacket& packet);
    // The code of the last answer to a join request, and to an invitation.
    uint8_t lastJoin() const { return m_uLastJoin; }
    uint8_t lastInvite() const { return m_uLastInvite; }

private:
    static uint8_t next(std::deque<uint8_t>& codes);

    std::deque<uint8_t> m_InviteCodes;
    std::deque<uint8_t> m_JoinCodes;
    bool m_bAnswered = false;
    int32_t m_iLastRequest = 0;
    uint8_t m_uLastJoin = 0;
    uint8_t m_uLastInvite = 0;
};

} // namespace testserver
