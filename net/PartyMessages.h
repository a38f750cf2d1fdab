#pragma once
// The party's lines in the chat window (style 1, no character id). A name is the character's known
// name; where the text allows, else the race name of the creature of that id; else the text's own
// fallback ("Somebody", "This person", ...).

#include <cstdint>

class Model;

// The answer of an invitation that lapsed (its leader went out of reach while it showed): the screens
// send it for the player, and the server answers the join request with it.
constexpr int kPartyAnswerLapsed = 8;

// "<leader> invites you to join a party."
void PartyInvitationMessage(const Model& own, int32_t leader);
// Packet 125: the invited character's id in the low 24 bits, the server's code in the high 8.
void PartyInviteMessage(const Model& own, int32_t result);
// Record 118: the invited character's answer (1 refused, 3 member already, 4 and 5 in another party).
void PartyAnswerMessage(const Model& own, int answer, int32_t id);
// Packet 126 while an invitation waits: 0 joined the inviting leader's party, 1 refused, 8 the invitation
// lapsed ("<leader>'s invitation lapsed.": the player refused nothing).
void PartyJoinMessage(const Model& own, int answer);
// Packet 127: the removed member's id in the low 24 bits; a value with a high bit set shows nothing.
void PartyRemovedMessage(const Model& own, int32_t value);
// Record 123 while the own player has a party: 2 removed, 3 disbanded by the own player or the leader.
void PartyEndMessage(const Model& own, int reason);
// Record 122's event: 1 joined, 2 removed, 3 left.
void PartyEventMessage(int event, const char* name);
// Packet 124 with result 0.
void PartyLeftMessage();

// The known name of the id into name[KnownCharacters::kNameBuffer]; false (the empty text) when it is not
// known.
bool partyKnownName(const Model& own, int32_t id, char* name);
