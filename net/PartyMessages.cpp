/*
 * Turns the server's party codes into lines of the chat. Where a text names somebody, the id is
 * looked up among the known characters; the invite and answer texts then try the race name of the
 * creature, and a fixed word stands in when nothing is found. The code picks the text, and a code
 * without one shows nothing. The join and end texts read the model's inviting id and party, so
 * they must run before the caller clears these.
 */
#include "net/PartyMessages.h"

#include "logic/Model.h"
#include "logic/Race.h"
#include "logic/StepProtocol.h"
#include "logic/WorldLogic.h"
#include "net/CharacterNames.h"
#include "net/ChatOutput.h"
#include "net/Party.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kPartyStyle = 1;
// A packed result holds the id in its low 24 bits and a code in the top byte: 0x08000123 is code 8
// for the id 0x123.
constexpr int32_t kIdMask = 0x00FFFFFF;

struct PartyName {
    char text[KnownCharacters::kNameBuffer] = {};
    bool found = false;
    bool creature = false;
    bool female = false;
};

// The name rule of the invitation texts: known name, else the race name of the creature of the id.
PartyName partyName(const Model& own, int32_t id) {
    PartyName name;
    name.found = partyKnownName(own, id, name.text);
    const Model* creature = creatureWithId(id);
    if (creature == nullptr) {
        return name;
    }
    name.creature = true;
    const Race* race = creature->m_pRace;
    // A zero low byte of the pronoun word selects the female form; without a creature or a race
    // the text says "him".
    name.female = race != nullptr && (race->m_uPronounWord & 0xFF) == 0;
    if (!name.found && race != nullptr && race->m_szName[0] != 0) {
        // The copy leaves the buffer's last byte for the terminator, so a race name that fills it
        // still ends.
        std::memcpy(name.text, race->m_szName, sizeof(name.text) - 1);
        name.found = true;
    }
    return name;
}

const char* orElse(const PartyName& name, const char* fallback) {
    return name.found ? name.text : fallback;
}

// Lines longer than 255 characters are cut by snprintf. Names go in as values and not as the
// format, so a percent sign in a name is printed as it is.
template <typename... Values> void showFormatted(const char* format, Values... values) {
    char line[256];
    std::snprintf(line, sizeof(line), format, values...);
    netChatAddText(line, kPartyStyle, 0);
}

} // namespace

bool partyKnownName(const Model& own, int32_t id, char* name) {
    // Emptied first, so an early return leaves the caller an empty string and not uninitialised
    // bytes.
    name[0] = 0;
    const auto* names = own.m_pOwner != nullptr
                            ? dynamic_cast<const CharacterNames*>(own.m_pOwner->m_pCharacterNames)
                            : nullptr;
    if (names == nullptr || id == 0) {
        return false;
    }
    char title[KnownCharacters::kTitleBuffer];
    return names->GetName(name, title, id) == 1;
}

void PartyInvitationMessage(const Model& own, int32_t leader) {
    char name[KnownCharacters::kNameBuffer];
    const bool known = partyKnownName(own, leader, name);
    showFormatted("%s invites you to join a party.\n", known ? name : "Somebody");
}

void PartyInviteMessage(const Model& own, int32_t result) {
    const int32_t id = result & kIdMask;
    if (id == 0) {
        return;
    }
    const PartyName name = partyName(own, id);
    switch ((static_cast<uint32_t>(result) >> 24) & 0xFF) {
    case 0:
        showFormatted("You invite %s to join your party.\n", orElse(name, "somebody"));
        break;
    case 2:
        showFormatted("%s is busy. Try again later.\n", orElse(name, "This person"));
        break;
    case 3:
        showFormatted("%s is already a member of your party.\n", orElse(name, "This person"));
        break;
    case 4:
        showFormatted("%s is already a member of another party.\n", orElse(name, "This person"));
        break;
    case 7:
        showFormatted("Your party is full. You cannot invite %s.\n", orElse(name, "this person"));
        break;
    case 8:
        showFormatted("%s is too far away. You cannot invite %s.\n", orElse(name, "This person"),
                      name.creature && name.female ? "her" : "him");
        break;
    default:
        break;
    }
}

void PartyAnswerMessage(const Model& own, int answer, int32_t id) {
    const PartyName name = partyName(own, id);
    const char* who = orElse(name, "This person");
    switch (answer) {
    case 1:
        showFormatted("%s has refused to join your party.\n", who);
        break;
    case 3:
        showFormatted("%s is already a member of your party.\n", who);
        break;
    case 4:
    case 5:
        showFormatted("%s is already a member of another party.\n", who);
        break;
    default:
        break;
    }
}

void PartyJoinMessage(const Model& own, int answer) {
    if (own.m_iInvitingId == 0) {
        return;
    }
    if (answer == 0) {
        char name[KnownCharacters::kNameBuffer];
        if (partyKnownName(own, own.m_iInvitingId, name)) {
            showFormatted("You have joined %s%s party.\n", name, "`s");
        } else {
            // The same format serves both cases: an unknown leader gives "You have joined a
            // party.", a leader known as Mira gives "You have joined Mira`s party."
            showFormatted("You have joined %s%s party.\n", "a", "");
        }
    } else if (answer == 1) {
        netChatAddText("You have refused to join a party.\n", kPartyStyle, 0);
    } else if (answer == kPartyAnswerLapsed) {
        char name[KnownCharacters::kNameBuffer];
        const bool known = partyKnownName(own, own.m_iInvitingId, name);
        showFormatted("%s's invitation lapsed.\n", known ? name : "Somebody");
    }
}

void PartyRemovedMessage(const Model& own, int32_t value) {
    const int32_t id = value & kIdMask;
    // Only code 0 confirms a removal: 0x00000123 names the id 0x123, while 0x02000123 shows
    // nothing.
    if (id == 0 || (static_cast<uint32_t>(value) >> 24) != 0) {
        return;
    }
    char name[KnownCharacters::kNameBuffer];
    const bool known = partyKnownName(own, id, name);
    showFormatted("You have removed %s from your party.\n", known ? name : "a member");
}

void PartyEndMessage(const Model& own, int reason) {
    if (own.m_pParty == nullptr) {
        return;
    }
    // Reason 3 is split by who leads: the own player as member 0 reads that it disbanded the
    // party, anyone else reads the leader's name.
    if (reason == 2) {
        netChatAddText("You have been removed from the party.\n", kPartyStyle, 0);
    } else if (reason == 3 && own.m_pParty->IsLeader(own.m_iId) == 1) {
        netChatAddText("You have disbanded your party.\n", kPartyStyle, 0);
    } else if (reason == 3) {
        char name[KnownCharacters::kNameBuffer];
        const bool known = partyKnownName(own, own.m_pParty->m_aMembers[0].id, name);
        // The octal escape is the single byte 0x92, the closing apostrophe of the Windows-1252
        // code page.
        showFormatted("%s has disbanded the party. You\222re no longer a member of a party.\n",
                      known ? name : "Leader");
    }
}

// The name is resolved by the caller; event codes other than 1 to 3 stay silent.
void PartyEventMessage(int event, const char* name) {
    switch (event) {
    case 1:
        showFormatted("%s has joined a party.\n", name);
        break;
    case 2:
        showFormatted("%s has been removed from the party.\n", name);
        break;
    case 3:
        showFormatted("%s has left the party.\n", name);
        break;
    default:
        break;
    }
}

void PartyLeftMessage() {
    netChatAddText("You have left the party.\n", kPartyStyle, 0);
}
