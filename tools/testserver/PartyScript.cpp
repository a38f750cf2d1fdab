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
            // The player's own answer is the parameter's low byte: anything but a yes is a refusal,
            // which joins nothing and leaves the script's codes for the next invitation.
            const bool accepted = (packet.value & kAnswerByte) == kAccepted;
            m_uLastJoin = accepted ? next(m_JoinCodes) : kRefused;
            m_iLastRequest = packet.value;
            m_bAnswered = true;
        }
        return {partyJoinAnswerMessage(m_uLastJoin)};
    }
    return {};
}

} // namespace testserver
