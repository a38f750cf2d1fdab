/*
 * Connects the network's handlers to the game model's action table and record readers; until
 * registerNetActionHandlers has run, these entries are not in place. Heard chat lines then go
 * through heardLine to the chat system, while readSocialRecord sends a party or chat record to its
 * own reader and reports success by the reader's state.
 */
#include "net/NetActionHandlers.h"

#include "logic/ActionHandlers.h"
#include "logic/PlayerClient.h"
#include "logic/RecordReader.h"
#include "net/ChatSystem.h"
#include "net/Party.h"
#include "net/PartyActions.h"
#include "net/PartyRecords.h"
#include "net/PlayerLogic.h"

namespace {

int heardLine(RecordReader* reader, int32_t channel) {
    if (reader == nullptr || g_pChatSystem == nullptr) {
        return 0;
    }
    return g_pChatSystem->onHeardLine(*reader, channel + ChatSystem::kReceivedOffset);
}

// Byte i is the health of member i, for the members the party has.
void setMemberStates(CParty* party, const uint8_t* states, int count) {
    // Both the party's own count and the array size bound the loop: five bytes for a party of
    // three set three members and the other two are ignored.
    for (int i = 0; i < count && i < party->m_iCount && i < CParty::kMaxMembers; ++i) {
        party->m_aMembers[i].health = states[i];
    }
}

bool readSocialRecord(PlayerLogic& logic, int type, RecordReader& reader) {
    // The player is dereferenced before the type is looked at, so it must exist even for a plain
    // chat record.
    PlayerClient& own = *logic.Player();
    switch (type) {
    case 117:
        logic.Chat()->onPartyLine(reader);
        break;
    case 118:
        onPartyAnswer(own, reader);
        break;
    case 119:
        logic.Chat()->onTellLine(reader);
        break;
    case 121:
        readPartyInvitation(own, reader);
        break;
    case 122:
        readPartyState(own, reader);
        break;
    case 123:
        readPartyEnd(own, reader);
        break;
    default:
        // A type without a case, such as 120, marks the reader failed, so the caller gets false.
        reader.Fail();
        break;
    }
    return !reader.Failed();
}

} // namespace

int ShoutHeardAction(ActionSubject*, ActionStep*, int32_t*, RecordReader* reader) {
    return heardLine(reader, ChatSystem::kShoutChannel);
}

int SayHeardAction(ActionSubject*, ActionStep*, int32_t*, RecordReader* reader) {
    return heardLine(reader, ChatSystem::kSayChannel);
}

void registerNetActionHandlers() {
    for (int32_t serverSide : {32, 33, 34, 35, 494, 495, 496, 497, 501}) {
        setActionHandler(serverSide, NoAction);
    }
    setActionHandler(36, ShoutHeardAction);
    setActionHandler(37, SayHeardAction);
    setActionHandler(493, LeaveThePartyAction);
    setActionHandler(498, AddNewMemberToPartyAction);
    setActionHandler(499, MembershipAckAction);
    setActionHandler(500, RemMemberFromPartyAction);
    setPartyRecordReaders({setMemberStates, readSocialRecord});
}
