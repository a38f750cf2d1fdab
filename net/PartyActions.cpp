/*
 * Carries the player's party steps to the request slot and the server's party records into the
 * model. A step handler returns 1 when it refuses and 0 when it went through. The record readers
 * parse first and change the model only once the reader has not failed. The inviting id ties an
 * invitation to its answer: the invitation sets it, the acknowledgement requires it and the final
 * join answer clears it. The own model's party is created, replaced and deleted here, with null
 * meaning no party.
 */
#include "net/PartyActions.h"

#include "engine/Log.h"
#include "logic/ActionSubject.h"
#include "logic/KnownCharacters.h"
#include "logic/Model.h"
#include "logic/RecordReader.h"
#include "logic/StepProtocol.h"
#include "logic/WorldLogic.h"
#include "net/CharacterNames.h"
#include "net/NetScreens.h"
#include "net/Party.h"
#include "net/PartyMessages.h"
#include "platform/sys/CrtRand.h"

#include <cstring>

namespace {

constexpr int kPartyTrace = 4;
constexpr int kRetryResult = 12;

Model* modelOf(ActionSubject* subject) {
    return subject != nullptr ? subject->AsModel() : nullptr;
}

void fileKnown(Model& own, int32_t id, const char* name, const char* title) {
    if (own.m_pOwner != nullptr && own.m_pOwner->m_pCharacterNames != nullptr && id != 0) {
        own.m_pOwner->m_pCharacterNames->Add(id, name, title);
    }
}

void refreshPartyPage() {
    if (netScreenCalls().partyRefresh != nullptr) {
        netScreenCalls().partyRefresh();
    }
}

void dropParty(Model& own) {
    delete own.m_pParty;
    own.m_pParty = nullptr;
}

} // namespace

int LeaveThePartyAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    Model* model = modelOf(subject);
    if (model == nullptr) {
        return 1;
    }
    traceMessage(kPartyTrace, "LeaveTheParty %d\n", params[0]);
    // The request takes the step number without its low four bits, so 7904 goes in as 494.
    leaveRequest(*model, kPartyLeaveStep >> 4, params[0]);
    return 0;
}

// Only checks and traces: unlike its neighbours it leaves no request, because the invitation
// travels as an executed step.
int AddNewMemberToPartyAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    if (modelOf(subject) == nullptr || params[0] == 0) {
        return 1;
    }
    traceMessage(kPartyTrace, "AddNewMemberToParty %d\n", params[0]);
    return 0;
}

int MembershipAckAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    Model* model = modelOf(subject);
    if (model == nullptr || model->m_iInvitingId == 0) {
        return 1;
    }
    // Only the low byte is the answer, the upper 24 bits are random: answer 1 with the draws 0xABC
    // and 0x123 gives 0x123ABC01.
    uint32_t parameter = static_cast<uint32_t>(params[0]) & 0xFFu;
    parameter |= (static_cast<uint32_t>(crtRand()) & 0xFFFu) << 8;
    parameter |= (static_cast<uint32_t>(crtRand()) & 0xFFFu) << 20;
    params[0] = static_cast<int32_t>(parameter);
    traceMessage(kPartyTrace, "MembershipAck %d leader %d\n", params[0] & 0xFF, model->m_iInvitingId);
    leaveRequest(*model, kPartyAnswerStep >> 4, params[0]);
    return 0;
}

int RemMemberFromPartyAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    Model* model = modelOf(subject);
    if (model == nullptr || params[0] == 0) {
        return 1;
    }
    traceMessage(kPartyTrace, "RemMemberFromParty %d\n", params[0]);
    leaveRequest(*model, kPartyRemoveStep >> 4, params[0]);
    return 0;
}

void onOwnInvitationAnswer(Model& own, int result) {
    own.m_bRequestPending = 0;
    if (result == kRetryResult) {
        retryStep(own, kPartyRetryStep, false);
    }
}

void onPartyJoinAnswer(Model& own, int result) {
    onOwnInvitationAnswer(own, result);
    // On 12 nothing is decided yet, so the inviting id stays. Otherwise the text comes before the
    // id is cleared, because it returns at once when the id is 0.
    if (result != kRetryResult) {
        PartyJoinMessage(own, result);
        own.m_iInvitingId = 0;
    }
}

int onPartyInvitation(Model& own, RecordReader& reader) {
    const int32_t leader = reader.I32();
    char name[KnownCharacters::kNameBuffer];
    char title[KnownCharacters::kTitleBuffer];
    reader.FullText(name, KnownCharacters::kNameSize);
    reader.FullText(title, KnownCharacters::kTitleSize);
    // A refused record leaves an earlier invitation as it was; a good one replaces it.
    if (reader.Failed() || leader == 0) {
        return 0;
    }
    own.m_iInvitingId = leader;
    // Filed before the message, which looks the leader's name up by id.
    fileKnown(own, leader, name, title);
    PartyInvitationMessage(own, leader);
    return 1;
}

void readPartyInvitation(Model& own, RecordReader& reader) {
    if (onPartyInvitation(own, reader) == 0 || netScreenCalls().showPartyInvitation == nullptr) {
        return;
    }
    if (Model* leader = creatureWithId(own.m_iInvitingId)) {
        netScreenCalls().showPartyInvitation(leader);
    }
}

void onPartyAnswer(Model& own, RecordReader& reader) {
    const int answer = reader.U8();
    const int32_t id = reader.I32();
    char name[KnownCharacters::kNameBuffer];
    char title[KnownCharacters::kTitleBuffer];
    reader.FullText(name, KnownCharacters::kNameSize);
    reader.FullText(title, KnownCharacters::kTitleSize);
    if (reader.Failed()) {
        return;
    }
    if (id != 0) {
        fileKnown(own, id, name, title);
        PartyAnswerMessage(own, answer, id);
    }
    traceMessage(kPartyTrace, "Odpowiedz na zaproszenie do grupy: %s", answer != 0 ? "tak" : "nie");
}

void readPartyState(Model& own, RecordReader& reader) {
    const int event = reader.U8();
    const int32_t subject = reader.I32();
    CParty scratch;
    scratch.LoadState(reader);
    // LoadState passes over a list with a bad count, so this byte is read at its right place
    // either way.
    const int count = reader.U8();
    if (reader.Failed() || !reader.CheckCount(static_cast<uint32_t>(count), NameRecord::kBytes)) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        NameRecord record;
        readNameRecord(reader, record);
        fileKnown(own, record.id, record.name, record.title);
    }
    traceMessage(kPartyTrace, "Update informacji o grupie.");
    for (int i = 0; i < scratch.m_iCount; ++i) {
        traceMessage(kPartyTrace, "member[%d] = %d", i, scratch.m_aMembers[i].id);
    }
    // A scratch party starts with one member, so an empty list also ends the party here.
    if (scratch.m_iCount < 2) {
        dropParty(own);
    } else {
        if (own.m_pParty == nullptr) {
            own.m_pParty = new CParty;
        }
        *own.m_pParty = scratch;
    }
    refreshPartyPage();
    // Shown last, when the record's names are filed, so that a newcomer named in the same record
    // is found.
    if (event != 0) {
        char name[KnownCharacters::kNameBuffer];
        PartyEventMessage(event, partyKnownName(own, subject, name) ? name : "Somebody");
    }
}

void readPartyEnd(Model& own, RecordReader& reader) {
    const int reason = reader.U8();
    if (reader.Failed()) {
        return;
    }
    // The text needs the party still there: it returns without one and asks it for the leader.
    PartyEndMessage(own, reason);
    dropParty(own);
    refreshPartyPage();
}

void partyLeft(Model& own) {
    dropParty(own);
    refreshPartyPage();
    PartyLeftMessage();
}

int partyFindMember(CParty* party, int32_t id) {
    return party != nullptr ? party->FindMember(id) : -1;
}

// The delete needs the complete CParty, which callers knowing only the forward declaration lack.
void deleteParty(CParty* party) {
    delete party;
}
