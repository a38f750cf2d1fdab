// ChatSystem: the typed line. Prefixes choose targets, backslash words are commands or steps used by
// name, and the text segments are coded, echoed and left for the player logic to send.

#include "engine/InputStep.h"
#include "logic/ActionInstance.h"
#include "logic/ActionStep.h"
#include "logic/ModelSkill.h"
#include "logic/PlayerClient.h"
#include "logic/Skill.h"
#include "net/CharacterNames.h"
#include "net/ChatOutput.h"
#include "net/ChatSystem.h"
#include "net/CombatTexts.h"
#include "net/PlayerLogic.h"

#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <strings.h>

namespace {

// Parses one typed line from left to right: ParseLine passes a position to a handler, which
// returns the first position it did not consume. Target prefixes change ids that later parts of
// the line use, so a prefix has to come before its text. Text segments are coded, decoded again
// and echoed, and their channel is left in g_iPendingAction. A step used by name goes into that
// same single slot, so whatever sets it last is what remains when ParseLine returns.
constexpr int kEchoStyle = 0;
constexpr int kNewLineStyle = 1;
constexpr int kBadTargetStyle = 8;
constexpr int kSayStyle = 10;
constexpr int kShoutStyle = 11;
constexpr int kTellStyle = 12;
constexpr int kShortestListWord = 4;

bool isNameLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The terminating zero counts as an end too, which keeps TakeSegment inside the line.
bool endsSegment(char c) {
    return c == 0 || c == '\\' || c == '#';
}

void show(const char* text, int style) {
    netChatAddText(text, style, 0);
}

// Every step the sub-skills of the player's skills list, once each: both lists of every filled slot.
void forEachListedStep(const Model& player, const std::function<void(const SubSkill&, ActionStep&)>& visit) {
    for (auto* node = player.m_Skills.Head(); node != nullptr; node = node->next) {
        const Skill* skill = node->value != nullptr ? node->value->m_pSkill : nullptr;
        if (skill == nullptr) {
            continue;
        }
        for (const SubSkill* subSkill : skill->m_apSubSkills) {
            if (subSkill == nullptr) {
                continue;
            }
            // The steps of m_First are visited before those of m_Second, which fixes the order in
            // which List shows them.
            for (const SubSkill::StepList* list : {&subSkill->m_First, &subSkill->m_Second}) {
                for (ActionStep* step : list->steps) {
                    if (step != nullptr) {
                        visit(*subSkill, *step);
                    }
                }
            }
        }
    }
}

} // namespace

void ChatSystem::ProcessLine(const char* line) {
    if (line == nullptr) {
        return;
    }
    // At most kLineSize - 1 characters are looked at, so a longer line is cut and the terminator
    // still has its place.
    const size_t length = strnlen(line, kLineSize - 1);
    std::memcpy(m_szLine, line, length);
    m_szLine[length] = 0;
    ParseLine();
}

void ChatSystem::ParseLine() {
    m_szLine[kLineSize - 1] = 0;
    const int end = static_cast<int>(std::strlen(m_szLine));
    int at = 0;
    while (at < end) {
        at = SkipBlanks(at);
        if (at >= end) {
            break;
        }
        // Reading one past the position reaches the terminator at most. The double sign is tested
        // first, or "##" would pass as a single "#".
        if (m_szLine[at] == '#' && m_szLine[at + 1] == '#') {
            at = SelectTarget(at + 2);
        } else if (m_szLine[at] == '#') {
            at = AddressLine(at + 1);
        } else if (m_szLine[at] == '\\') {
            at = Command(at + 1);
        } else {
            at = SendText(at);
        }
    }
}

int ChatSystem::SkipBlanks(int position) const {
    while (m_szLine[position] == ' ') {
        ++position;
    }
    return position;
}

// Leaves the word in m_szCommandWord for the caller to read. Characters beyond kCommandWordSize -
// 1 stay in the line and are parsed as whatever follows.
int ChatSystem::TakeWord(int position, bool digits) {
    int length = 0;
    while ((isNameLetter(m_szLine[position]) || (digits && isDigit(m_szLine[position]))) &&
           length < kCommandWordSize - 1) {
        m_szCommandWord[length++] = m_szLine[position++];
    }
    m_szCommandWord[length] = 0;
    return position;
}

// "##": the name becomes the selected target, no name clears it.
int ChatSystem::SelectTarget(int position) {
    // Digits are not part of names. "##BOB HELLO" looks up BOB and leaves " HELLO" for ParseLine
    // to send as text.
    position = TakeWord(SkipBlanks(position), false);
    Model* player = OwnPlayer();
    if (m_szCommandWord[0] == 0) {
        if (player != nullptr) {
            player->m_iTargetId = 0;
        }
        show("Target remove", kEchoStyle);
        show("\n", kEchoStyle);
        return position;
    }
    const auto* names =
        m_pLogic != nullptr ? dynamic_cast<CharacterNames*>(m_pLogic->m_pCharacterNames) : nullptr;
    // Without a usable names object the id is 0 as well, which ends in "Bad target" with the
    // selected target unchanged.
    const int32_t id = names != nullptr ? names->IdByName(m_szCommandWord) : 0;
    if (id == 0) {
        show("Bad target", kBadTargetStyle);
        show("\n", kBadTargetStyle);
        return position;
    }
    if (player != nullptr) {
        player->m_iTargetId = id;
    }
    show("Set target", kEchoStyle);
    show("\n", kEchoStyle);
    return position;
}

// "#": the name becomes the addressee of this line's tell or party text.
int ChatSystem::AddressLine(int position) {
    position = TakeWord(SkipBlanks(position), false);
    // Unlike "##", an empty name changes nothing and shows nothing.
    if (m_szCommandWord[0] == 0) {
        return position;
    }
    const auto* names =
        m_pLogic != nullptr ? dynamic_cast<CharacterNames*>(m_pLogic->m_pCharacterNames) : nullptr;
    const int32_t id = names != nullptr ? names->IdByName(m_szCommandWord) : 0;
    if (id == 0) {
        show("Bad target", kBadTargetStyle);
        show("\n", kBadTargetStyle);
        return position;
    }
    // Set on the chat object only; the player's selected target stays as it is.
    m_iTargetId = id;
    return position;
}

// After a backslash: a "#" or a short rest goes on as usual; else the command word.
int ChatSystem::Command(int position) {
    // Counted to the end of the line, not of the word: in "\AB" two characters remain, so
    // ParseLine sends AB as text.
    const int remaining = static_cast<int>(std::strlen(m_szLine + position));
    if (m_szLine[position] == '#' || remaining <= 2) {
        return position;
    }
    position = TakeWord(SkipBlanks(position), true);
    if (std::strcmp(m_szCommandWord, "LIST") == 0) {
        return List(position);
    }
    if (std::strcmp(m_szCommandWord, "TELL") == 0) {
        return Tell(position);
    }
    if (std::strcmp(m_szCommandWord, "SHOUT") == 0) {
        return Shout(position);
    }
    if (std::strcmp(m_szCommandWord, "SAY") == 0) {
        return Say(position);
    }
    if (std::strcmp(m_szCommandWord, "ADDTOPARTY") != 0) {
        UseByName();
    }
    return position;
}

int ChatSystem::SendText(int position) {
    TakeTargetIfNone();
    switch (m_iInputChannel) {
    case kTellChannel:
        return Tell(position);
    case kShoutChannel:
        return Shout(position);
    case kPartyChannel:
        return PartyTell(position);
    default:
        return Say(position);
    }
}

// The plain text holds 1023 characters; a longer segment is cut there but passed over whole.
int ChatSystem::TakeSegment(int position) {
    int length = 0;
    while (!endsSegment(m_szLine[position])) {
        if (length < kPlainTextSize - 1) {
            m_szPlainText[length++] = m_szLine[position];
        }
        ++position;
    }
    m_szPlainText[length] = 0;
    // Encode comes first because Decode works from the coded bytes and their length. The echo then
    // shows the text as it comes out of the coding.
    Encode();
    Decode(m_iCodedLength);
    return position;
}

// Takes the segment at the position for a line to send, with the target taken if none is set yet.
int ChatSystem::TakeLineToSend(int position) {
    position = TakeSegment(position);
    TakeTargetIfNone();
    return position;
}

// Echoes the decoded line after its prefix and leaves it to be sent on the channel.
void ChatSystem::EchoAndSend(int channel) {
    show(m_szDecodedText, kEchoStyle);
    show("\n", kNewLineStyle);
    // The coded bytes must survive until the line is sent, which is why ShowReceived puts them
    // back after decoding a received line.
    g_iPendingAction = channel;
}

// A line whose echo has a fixed prefix.
int ChatSystem::SendPrefixed(int position, const char* prefix, int style, int channel) {
    position = TakeLineToSend(position);
    show(prefix, style);
    EchoAndSend(channel);
    return position;
}

int ChatSystem::Say(int position) {
    return SendPrefixed(position, "You say: ", kSayStyle, kSayChannel);
}

int ChatSystem::Shout(int position) {
    return SendPrefixed(position, "You shout: ", kShoutStyle, kShoutChannel);
}

int ChatSystem::Tell(int position) {
    // Has to run before the name lookup, since it may set the m_iTargetId whose name is echoed.
    position = TakeLineToSend(position);
    char name[CombatTexts::kNameBuffer] = {};
    if (m_pLogic != nullptr && m_pLogic->Texts() != nullptr) {
        m_pLogic->Texts()->GetName(m_iTargetId, name, sizeof(name), 0);
    }
    show("You tell ", kTellStyle);
    show(name, kTellStyle);
    show(" : ", kTellStyle);
    EchoAndSend(kTellChannel);
    return position;
}

int ChatSystem::PartyTell(int position) {
    return SendPrefixed(position, "You tell party :", kTellStyle, kPartyChannel);
}

// Compares the command word with the step texts regardless of case, then requires the player's
// m_Steps to hold the step; a listed step missing there is passed over silently. The walk does not
// stop at a match, so a later step with the same text is echoed too and replaces the pending
// action.
void ChatSystem::UseByName() {
    Model* player = OwnPlayer();
    if (player == nullptr || m_szCommandWord[0] == 0) {
        return;
    }
    forEachListedStep(*player, [&](const SubSkill&, ActionStep& step) {
        if (step.m_pszText == nullptr || strcasecmp(step.m_pszText, m_szCommandWord) != 0) {
            return;
        }
        const ActionInstance* instance = player->m_Steps.Find(step.m_iStepId);
        if (instance == nullptr || instance->m_iStepId != step.m_iStepId) {
            return;
        }
        g_iPendingAction = step.m_iStepId;
        // An addressee goes before the selected target: with m_iTargetId 7 and selected target 9
        // the step gets 7, and m_iTargetId then becomes 9.
        g_aPendingActionParams[0] = m_iTargetId != 0 ? m_iTargetId : player->m_iTargetId;
        m_iTargetId = player->m_iTargetId;
        show(step.m_pszText, kNewLineStyle);
        show("\n", kNewLineStyle);
    });
}

int ChatSystem::List(int position) {
    position = SkipBlanks(position);
    int length = 0;
    // Unlike TakeWord, this accepts any character up to a blank, lower case included, and passes
    // over an overlong word whole.
    while (m_szLine[position] != 0 && m_szLine[position] != ' ') {
        if (length < kCommandWordSize - 1) {
            m_szCommandWord[length++] = m_szLine[position];
        }
        ++position;
    }
    m_szCommandWord[length] = 0;
    Model* player = OwnPlayer();
    // A word of three characters or fewer lists nothing, but it has been consumed and is not sent
    // as text.
    if (length < kShortestListWord || player == nullptr) {
        return position;
    }
    forEachListedStep(*player, [&](const SubSkill& subSkill, ActionStep& step) {
        if (strcasecmp(subSkill.m_szName, m_szCommandWord) != 0) {
            return;
        }
        // A string must not be built from null, so a step without text becomes an empty entry.
        std::string name = step.m_pszText != nullptr ? step.m_pszText : "";
        for (char& c : name) {
            // The cast is needed because toupper is undefined for negative char values.
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        show((name + ", ").c_str(), kNewLineStyle);
    });
    show("\n", kNewLineStyle);
    return position;
}

void ChatSystem::TakeTargetIfNone() {
    // An addressee already set is kept: 7 stays 7, while 0 becomes the selected target, or stays 0
    // when there is none.
    if (m_iTargetId == 0) {
        m_iTargetId = SelectedTarget();
    }
}

int32_t ChatSystem::SelectedTarget() const {
    const Model* player = OwnPlayer();
    return player != nullptr ? player->m_iTargetId : 0;
}

Model* ChatSystem::OwnPlayer() const {
    return m_pLogic != nullptr ? m_pLogic->Player() : nullptr;
}
