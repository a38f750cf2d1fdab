#include "net/NetActionHandlers.h"

#include "logic/ActionHandlers.h"
#include "net/ChatSystem.h"
#include "net/PartyActions.h"
#include "net/PlayerLogic.h"

namespace {

int heardLine(RecordReader* reader, int32_t channel) {
    if (reader == nullptr || g_pChatSystem == nullptr) {
        return 0;
    }
    return g_pChatSystem->onHeardLine(*reader, channel + ChatSystem::kReceivedOffset);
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
}
