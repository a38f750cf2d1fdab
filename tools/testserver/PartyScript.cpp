#include "tools/testserver/PartyScript.h"

#include "tools/testserver/SocialRecords.h"

namespace testserver {

uint8_t PartyScript::next(std::deque<uint8_t>& codes) {
    if (codes.empty()) {
        return 0;
    }
    const uint8_t code = codes.front();
    codes.pop_front();
    return code;
}

std::vector<Bytes> PartyScript::answer(const ClientPacket& packet) {
    if (packet.kind == ClientPacket::Kind::Value && packet.stepId == kInviteStep) {
        m_uLastInvite = next(m_InviteCodes);
        return {partyInviteResultMessage(packet.value, m_uLastInvite)};
    }
    if (packet.kind == ClientPacket::Kind::Request && packet.stepId == kAnswerStep) {
        if (!m_bAnswered || packet.value != m_iLastRequest) {
            // The player's own answer is the parameter's low byte: a lapse is answered as a lapse, and
            // anything else but a yes is a refusal; neither joins, and both leave the script's codes for
            // the next invitation.
            const int32_t answer = packet.value & kAnswerByte;
            if (answer == kAccepted) {
                m_uLastJoin = next(m_JoinCodes);
            } else {
                m_uLastJoin = answer == kLapsed ? kLapsed : kRefused;
            }
            m_iLastRequest = packet.value;
            m_bAnswered = true;
        }
        return {partyJoinAnswerMessage(m_uLastJoin)};
    }
    return {};
}

} // namespace testserver
