// The commands the player logic sends: state, value, command, action and chat packets behind the
// command header, and the resend of the own player's pending request.

#include "engine/LittleEndian.h"
#include "engine/Log.h"
#include "logic/PlayerClient.h"
#include "logic/SnapshotWindow.h"
#include "logic/StepProtocol.h"
#include "net/ChatSystem.h"
#include "net/CommandHeader.h"
#include "net/GameClient.h"
#include "net/PlayerLogic.h"
#include "platform/sys/CrtRand.h"

#include <algorithm>
#include <cstring>

namespace {

// A header followed by one 32-bit value. SendState uses the same size and leaves that value zero.
constexpr int kValuePacketSize = kCommandHeaderSize + 4;
// The bytes ResendRequest puts behind a request: 3 of the snapshot sequence and 4 of the mask.
constexpr int kRequestTrailer = 7;
constexpr int kRequestSlotSize = 128;

bool isPrivateLine(int32_t mode) {
    return mode == PlayerLogic::kTellStep || mode == PlayerLogic::kPartyStep;
}

} // namespace

// Clamping keeps a ring index outside the ring from reading beyond the array. The packets that
// carry a step take their position from here, while SendState sends m_vPos itself.
D3DXVECTOR3 PlayerLogic::MotionPoint() const {
    const int index = std::clamp(m_pPlayer->m_iRingIndex, 0, Model::kPosRing - 1);
    return m_pPlayer->m_avPosRing[index];
}

// Each call uses up one number of the player's command counter, so it must run once per packet and
// only after the checks that can refuse the packet. ResendRequest draws from the same counter.
void PlayerLogic::FillHeader(uint8_t* buffer, int32_t stepId, const D3DXVECTOR3& position,
                             bool wideSequence) {
    CommandHeader header;
    header.counter = static_cast<uint32_t>(m_pPlayer->m_iCommandCounter++);
    // The heading is carried forward to the present moment of the step: heading 1.0 with turn rate
    // 0.5 and step timer 0.2 gives 1.1.
    header.heading = m_pPlayer->m_fHeading + m_pPlayer->m_fTurnRate * m_pPlayer->m_fStepTimer;
    header.stepId = stepId;
    // Without a snapshot window the sequence and mask keep the values a fresh CommandHeader has.
    if (m_pPlayer->m_pSnapshots != nullptr) {
        header.sequence = m_pPlayer->m_pSnapshots->Sequence();
        header.mask = m_pPlayer->m_pSnapshots->Mask();
    }
    header.wideSequence = wideSequence;
    header.combat = m_pPlayer->m_bCombat != 0;
    header.position = position;
    writeCommandHeader(buffer, header);
}

// There is no null test here, so callers must have checked m_pGameClient. The counted size feeds
// only the traffic total and may differ from the length sent: SendLine counts its prefix without
// the text.
void PlayerLogic::SendPacket(const uint8_t* buffer, int length, int counted) {
    m_pGameClient->Send(buffer, length, CMD_DATA);
    m_iBytesOut += counted + kSendOverhead;
}

void PlayerLogic::SendState() {
    if (m_pGameClient == nullptr) {
        return;
    }
    uint8_t buffer[kValuePacketSize] = {};
    FillHeader(buffer, 0, m_pPlayer->m_vPos, false);
    SendPacket(buffer, kValuePacketSize, kValuePacketSize);
}

void PlayerLogic::SendValue(int32_t stepId, int32_t value) {
    if (m_pGameClient == nullptr) {
        return;
    }
    // A character choice notes the answer it waits for together with the start-up stage at the
    // moment of sending. The resend of a pending choice passes through here too and notes it
    // afresh.
    if (stepId == kChooseCharacterStep) {
        m_AwaitedAnswer = {72, g_iStartInforamtionsStatus};
    }
    uint8_t buffer[kValuePacketSize] = {};
    const D3DXVECTOR3 point = MotionPoint();
    FillHeader(buffer, stepId, point, false);
    writeLeI32(buffer + kCommandHeaderSize, value);
    logDebug("Wysylana POzycja %.1f %.1f %.1f\n", point.x, point.y, point.z);
    SendPacket(buffer, kValuePacketSize, kValuePacketSize);
}

void PlayerLogic::SendCommand(int32_t stepId, int32_t, const uint8_t* payload, int32_t length) {
    if (m_pGameClient == nullptr) {
        return;
    }
    // The refusal comes before the awaited answer is noted and before the header is filled, so a
    // refused payload changes neither that note nor the command counter. A null payload is
    // accepted only with length 0.
    if (length < 0 || length > kMaxCommandPayload || (length > 0 && payload == nullptr)) {
        logDebug("Command %d: payload of %d bytes refused\n", stepId, length);
        return;
    }
    if (stepId == kNewCharacterStep) {
        m_AwaitedAnswer = {74, g_iStartInforamtionsStatus};
    }
    uint8_t buffer[kCommandBufferSize] = {};
    // The wide sequence form of the header is what sets this packet apart from the one SendAction
    // builds from the same arguments.
    FillHeader(buffer, stepId, MotionPoint(), true);
    if (length > 0) {
        std::memcpy(buffer + kCommandHeaderSize, payload, static_cast<size_t>(length));
    }
    SendPacket(buffer, kCommandHeaderSize + length, kCommandHeaderSize + length);
}

void PlayerLogic::SendAction(const uint8_t* payload, int32_t stepId, int32_t length) {
    if (m_pGameClient == nullptr) {
        return;
    }
    if (length < 0 || length > kMaxCommandPayload || (length > 0 && payload == nullptr)) {
        logDebug("Action %d: payload of %d bytes refused\n", stepId, length);
        return;
    }
    uint8_t buffer[kCommandBufferSize] = {};
    FillHeader(buffer, stepId, MotionPoint(), false);
    if (length > 0) {
        std::memcpy(buffer + kCommandHeaderSize, payload, static_cast<size_t>(length));
    }
    SendPacket(buffer, kCommandHeaderSize + length, kCommandHeaderSize + length);
}

// The line the chat system holds. A tell or party line is kept, so that a refused delivery sends the
// same line again (the chat system's target and text have moved on by then).
void PlayerLogic::SendChat(int32_t mode) {
    if (m_pGameClient == nullptr || m_pChatSystem == nullptr) {
        return;
    }
    SendKeptLine(TakeLine(mode));
}

// Taking a line also clears the chat system's target, so the next line does not inherit it. The
// caller must have checked m_pChatSystem. The clamp bounds the copy to the coded buffer whatever
// length is reported.
PlayerLogic::KeptLine PlayerLogic::TakeLine(int32_t mode) {
    KeptLine line;
    line.mode = mode;
    line.target = m_pChatSystem->TargetId();
    const int length = std::clamp(m_pChatSystem->CodedLength(), 0, ChatSystem::kCodedSize);
    line.coded.assign(m_pChatSystem->CodedMessage(), m_pChatSystem->CodedMessage() + length);
    m_pChatSystem->SetTargetId(0);
    return line;
}

void PlayerLogic::SendKeptLine(KeptLine line) {
    // Sending comes before the move, which would otherwise leave SendLine an emptied text. A line
    // that is not private leaves the previously kept one in place.
    SendLine(line);
    if (isPrivateLine(line.mode)) {
        m_LastPrivateLine = std::move(line);
    }
}

void PlayerLogic::HoldLine(int32_t mode) {
    if (m_pChatSystem == nullptr) {
        return;
    }
    // The line is taken before the limit is tested, so a dropped line has its target cleared as
    // well.
    KeptLine line = TakeLine(mode);
    if (static_cast<int>(m_HeldLines.size()) >= kHeldLinesLimit) {
        logDebug("Chat line dropped: %d lines wait already\n", kHeldLinesLimit);
        return;
    }
    m_HeldLines.push_back(std::move(line));
}

void PlayerLogic::SendHeldLines() {
    // The conditions are tested again for each line: as soon as a sent line leaves a request
    // pending, the rest stay queued, in order, for a later call.
    while (!m_HeldLines.empty() && !m_pPlayer->m_bRequestPending && m_pGameClient != nullptr) {
        KeptLine line = std::move(m_HeldLines.front());
        m_HeldLines.pop_front();
        logDebug("Action %d   Paramter %d \n", line.mode, 0);
        CopyToShadow();
        m_fSinceAction = 0.0f;
        SendKeptLine(std::move(line));
        m_dLastStateTime = m_dGameTime;
    }
}

void PlayerLogic::OweStep(int32_t stepId, int32_t parameter, ActionHandler handler) {
    // A step is owed at most once, with its newest parameter, and moves to the back: with A and B
    // owed, owing A again gives B, A.
    std::erase_if(m_OwedSteps, [stepId](const OwedStep& owed) { return owed.stepId == stepId; });
    m_OwedSteps.push_back({stepId, parameter, handler});
    SendOwedSteps();
}

void PlayerLogic::SendOwedSteps() {
    while (!m_OwedSteps.empty() && !m_pPlayer->m_bRequestPending) {
        // The entry is copied and removed before its handler runs, so the handler can owe further
        // steps without disturbing the one in hand.
        const OwedStep owed = m_OwedSteps.front();
        m_OwedSteps.pop_front();
        int32_t params[3] = {owed.parameter, 0, 0};
        // Only a handler returning 0 lets the step go out; otherwise the entry is dropped, not
        // queued again. The value is read from params[0] after the call, so whatever the handler
        // leaves there is sent.
        if (owed.handler != nullptr && owed.handler(m_pPlayer, nullptr, params, nullptr) == 0) {
            SendValue(owed.stepId, params[0]);
        }
    }
}

void PlayerLogic::SendLine(const KeptLine& line) {
    const bool isPrivate = isPrivateLine(line.mode);
    // The bytes before the text: the header, then target and token (4 bytes each) for a private
    // line, then the 2-byte text length.
    const int prefix = kCommandHeaderSize + (isPrivate ? 8 : 0) + 2;
    const int length = static_cast<int>(line.coded.size());
    if (length > kCommandBufferSize - prefix) {
        logDebug("Chat line of %d coded bytes refused\n", length);
        return;
    }
    uint8_t buffer[kCommandBufferSize] = {};
    FillHeader(buffer, line.mode, MotionPoint(), true);
    uint8_t* cursor = buffer + kCommandHeaderSize;
    if (isPrivate) {
        // The mask clears bit 0, which then marks a party line. A random 12345 becomes 12344 for a
        // tell and 12345 for a party line; ResendPrivateLine reads the mode back from that bit.
        int32_t token = crtRand() & 0x7FFE;
        if (line.mode == kPartyStep) {
            token |= 1;
        }
        m_pPlayer->m_iChatToken = token;
        writeLeI32(cursor, line.target);
        writeLeI32(cursor + 4, token);
        cursor += 8;
        leaveRequest(*m_pPlayer, kChatDeliveryStep >> 4, token);
    }
    // The length goes low byte first: 300 is written as 0x2C, 0x01.
    cursor[0] = static_cast<uint8_t>(length);
    cursor[1] = static_cast<uint8_t>(length >> 8);
    if (length > 0) {
        std::memcpy(cursor + 2, line.coded.data(), static_cast<size_t>(length));
    }
    SendPacket(buffer, prefix + length, prefix);
}

// A refused delivery: the kept line again, as a party line when the token says so, else as a tell.
void PlayerLogic::ResendPrivateLine() {
    if (m_pGameClient == nullptr || m_LastPrivateLine.mode == 0) {
        return;
    }
    // A copy is sent so that the kept line remains for a further refusal. The mode must be read
    // from the token before SendLine, which draws a new one. Mode 0 above means no private line
    // was kept yet.
    KeptLine line = m_LastPrivateLine;
    line.mode = (m_pPlayer->m_iChatToken & 1) != 0 ? kPartyStep : kTellStep;
    SendLine(line);
}

// The entry's requests: the choice's while it waits in the choice (stage 4), then each start-up
// stage's (3 to 1). The same request sent again and again means its answer never came, or never could
// be read.
bool PlayerLogic::RefuseUnansweredEntry() {
    const int stage = g_iStartInforamtionsStatus;
    if (!RequestPending(kChoiceRequestStep) && (stage < 1 || stage > 3)) {
        m_LastEntrySend = {};
        m_iEntrySends = 0;
        return false;
    }
    const EntrySend send{stage, PendingRequestStep(), readLeI32(m_pPlayer->m_abRequest + 7)};
    // A change of stage, step or parameter counts as a new request and restarts the count.
    if (send != m_LastEntrySend) {
        m_LastEntrySend = send;
        m_iEntrySends = 0;
    }
    // The call that finds the limit already reached refuses: with a limit of 3, three identical
    // sends pass and the fourth call ends the entry.
    if (m_iEntrySends < kMostEntrySends) {
        ++m_iEntrySends;
        return false;
    }
    logDebug("Entry: request %d (%d) of stage %d sent %d times without its answer: the entry is refused\n",
             send.stepId, send.parameter, stage, kMostEntrySends);
    RefuseEntry();
    return true;
}

// The choice's request goes with the choice itself: a choice lost on the way would have the server
// refuse the request for ever.
void PlayerLogic::ResendRequest() {
    if (RefuseUnansweredEntry()) {
        return;
    }
    m_dLastRequestTime = m_dGameTime;
    m_dLastStateTime = m_dGameTime;
    if (RequestPending(kChoiceRequestStep)) {
        SendValue(kChooseCharacterStep, readLeI32(m_pPlayer->m_abRequest + 7));
    }
    if (m_pGameClient != nullptr) {
        // The stored length excludes the trailer, so it is capped at 128 - 7 = 121 to keep the
        // trailer inside the slot. As it is not changed here, each resend overwrites the previous
        // trailer instead of growing the request.
        const int length = std::clamp(m_pPlayer->m_iRequestLength, 0, kRequestSlotSize - kRequestTrailer);
        uint8_t* slot = m_pPlayer->m_abRequest;
        // The request is renewed in place: its first four bytes take a fresh counter number, drawn
        // after the one the choice above may have used.
        writeLeI32(slot, m_pPlayer->m_iCommandCounter++);
        const SnapshotWindow* window = m_pPlayer->m_pSnapshots;
        const uint32_t sequence = window != nullptr ? static_cast<uint32_t>(window->Sequence()) : 0;
        const uint32_t mask = window != nullptr ? window->Mask() : 0;
        // Only the low 24 bits of the sequence are sent, low byte first: 0x01020304 goes out as 04
        // 03 02.
        slot[length] = static_cast<uint8_t>(sequence);
        slot[length + 1] = static_cast<uint8_t>(sequence >> 8);
        slot[length + 2] = static_cast<uint8_t>(sequence >> 16);
        writeLeI32(slot + length + 3, static_cast<int32_t>(mask));
        SendPacket(slot, length + kRequestTrailer, length + kRequestTrailer);
        if (PendingRequestStep() == kChatDeliveryStep) {
            m_bDeliveryAsked = true;
        }
    }
    logDebug("Send Request g_iStartInforamtionsStatus = %d \n", g_iStartInforamtionsStatus);
}
