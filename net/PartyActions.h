#pragma once
// The party's steps and the server's party records. The handlers 493 to 500 leave the party requests
// in the model's request slot; the record readers keep the own player's party, its pending invitation
// and the known characters up to date and show the party lines.

#include <cstdint>

class ActionStep;
class ActionSubject;
class CParty;
class Model;
class RecordReader;

constexpr int32_t kPartyLeaveStep = 7904;  // request of handler 493
constexpr int32_t kPartyAnswerStep = 7936; // request of handler 499
constexpr int32_t kPartyRemoveStep = 7952; // request of handler 500
constexpr int32_t kPartyInviteStep = 7968; // handler 498, sent as an executed step
constexpr int32_t kPartyRetryStep = 7984;  // run again when the server answers 12

// 493: leave the party (request 7904 with the parameter).
int LeaveThePartyAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);
// 498: invite params[0]; refused without a model or an id.
int AddNewMemberToPartyAction(ActionSubject* subject, ActionStep* step, int32_t* params,
                              RecordReader* reader);
// 499: answer a pending invitation with the low byte of params[0] (request 7936 with noise in bits 8
// to 31); refused without a model or an invitation.
int MembershipAckAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);
// 500: remove member params[0] (request 7952); refused without a model or an id.
int RemMemberFromPartyAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);

// The server's answer to the own request: the request is no longer pending; 12 runs step 7984 again
// with the answer byte of the request and sends it when it runs.
void onOwnInvitationAnswer(Model& own, int result);
// Packet 126: the answer above; unless it is 12, the join text and the invitation is over.
void onPartyJoinAnswer(Model& own, int result);

// Record 121: an invitation (leader id, name, title). 1 when it names a leader (kept as the inviting
// leader, filed as a known character, shown), else 0.
int onPartyInvitation(Model& own, RecordReader& reader);
// Record 121 with the invitation popup for the leader's creature when it is in the world.
void readPartyInvitation(Model& own, RecordReader& reader);
// Record 118: the invited character's answer to the own invitation.
void onPartyAnswer(Model& own, RecordReader& reader);
// Record 122: event, subject, party list and name records. A list of fewer than two members ends the
// party, else the own party becomes a copy of it; the party page is refreshed and the event shown.
// A record cut short changes nothing.
void readPartyState(Model& own, RecordReader& reader);
// Record 123: the end text while there is a party, then no party.
void readPartyEnd(Model& own, RecordReader& reader);
// Packet 124 with result 0: no party, and the text.
void partyLeft(Model& own);

// The entries of the game model's party seam.
int partyFindMember(CParty* party, int32_t id);
void deleteParty(CParty* party);
