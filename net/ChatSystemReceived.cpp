// ChatSystem: the channels' display states and the lines the server relays.

#include "engine/Log.h"
#include "logic/CreatureMap.h"
#include "logic/PlayerClient.h"
#include "logic/RecordReader.h"
#include "net/CharacterNames.h"
#include "net/ChatOutput.h"
#include "net/ChatSystem.h"
#include "net/CombatTexts.h"
#include "net/PlayerLogic.h"
#include "net/SeenTellWindow.h"
#include "platform/sys/NeverDestroyed.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace {

constexpr int kReceivedTextStyle = 0;
constexpr int kReceivedEndStyle = 1;
// The speaker of whom something is known but whose name is empty.
constexpr const char* kSomebody = "Somebody";

// The ids of the recent tells shown or dropped: a tell the server sends again is not shown twice,
// whichever chat object sees it. Never destroyed: made at the first tell, after the exit guard
// (engine/FatalExit.h) was armed, it would otherwise be destroyed by an exit() before the orderly
// shut-down that empties it with the chat object.
SeenTellWindow& seenTells() {
    static NeverDestroyed<SeenTellWindow> seen;
    return *seen;
}

struct ReceivedWording {
    int type;
    const char* wording;
    int style;
};

constexpr ReceivedWording kWordings[] = {
    {ChatSystem::kTellChannel + ChatSystem::kReceivedOffset, " tells you: ", 12},
    {ChatSystem::kShoutChannel + ChatSystem::kReceivedOffset, " shouts: ", 11},
    {ChatSystem::kSayChannel + ChatSystem::kReceivedOffset, " says: ", 10},
    {ChatSystem::kPartyChannel + ChatSystem::kReceivedOffset, " tells party: ", 10},
};

const ReceivedWording* wordingOf(int type) {
    for (const ReceivedWording& wording : kWordings) {
        if (wording.type == type) {
            return &wording;
        }
    }
    return nullptr;
}

// The speaker's name with the type's wording, the text and a new line.
void showReceivedLine(const std::string& name, const ReceivedWording& wording, const char* text) {
    netChatAddText((name + wording.wording).c_str(), wording.style, 0);
    netChatAddText(text, kReceivedTextStyle, 0);
    netChatAddText("\n", kReceivedEndStyle, 0);
}

} // namespace

void ChatSystem::SetChannelFilter(int32_t stepId, int state) {
    int32_t* slot = nullptr;
    switch (stepId) {
    case kTellChannel:
        slot = &m_iTellState;
        break;
    case kShoutChannel:
        slot = &m_iShoutState;
        break;
    case kSayChannel:
        slot = &m_iSayState;
        break;
    case kPartyChannel:
        slot = &m_iPartyState;
        break;
    default:
        logDebug("Chat: no channel %d\n", stepId);
        return;
    }
    *slot = state;
    if (state == kInputChannel) {
        m_iInputChannel = stepId;
    }
}

int ChatSystem::ChannelState(int32_t stepId) const {
    switch (stepId) {
    case kTellChannel:
        return m_iTellState;
    case kShoutChannel:
        return m_iShoutState;
    case kSayChannel:
        return m_iSayState;
    case kPartyChannel:
        return m_iPartyState;
    default:
        return kHidden;
    }
}

void ChatSystem::ShowReceived(int32_t sender, const uint8_t* coded, int length, int type) {
    const ReceivedWording* wording = wordingOf(type);
    if (wording == nullptr || ChannelState(type - kReceivedOffset) == kHidden || coded == nullptr) {
        return;
    }
    // The line waiting to be sent keeps its coded and decoded texts.
    const std::string keptCoded(reinterpret_cast<const char*>(m_aCoded), sizeof(m_aCoded));
    const std::string keptDecoded(m_szDecodedText, sizeof(m_szDecodedText));
    const int keptLength = m_iCodedLength;
    const int size = length < 0 ? 0 : (length > kCodedSize ? kCodedSize : length);
    std::memcpy(m_aCoded, coded, static_cast<size_t>(size));
    Decode(size);
    const std::string text = m_szDecodedText;
    std::memcpy(m_aCoded, keptCoded.data(), sizeof(m_aCoded));
    std::memcpy(m_szDecodedText, keptDecoded.data(), sizeof(m_szDecodedText));
    m_iCodedLength = keptLength;
    const std::string name = SpeakerName(sender);
    if (name.empty()) {
        m_WaitingLines.Keep({sender, type, text, Now()});
        return;
    }
    ShowWaitingLines();
    showReceivedLine(name, *wording, text.c_str());
    NoteSpeaker(sender);
}

void ChatSystem::ShowWaitingLines() {
    if (m_WaitingLines.Count() == 0) {
        return;
    }
    m_WaitingLines.Release(
        Now(), [this](int32_t sender) { return SpeakerName(sender); },
        [this](const WaitingChatLines::Line& line, const std::string& name) {
            // Only lines of the four types wait.
            const ReceivedWording* wording = wordingOf(line.type);
            if (ChannelState(line.type - kReceivedOffset) == kHidden) {
                return false;
            }
            showReceivedLine(name, *wording, line.text.c_str());
            NoteSpeaker(line.sender);
            return true;
        });
}

// The own character by its own name: the known characters need not hold its id (the entry empties them
// after the player record that named it). Anyone else by the display name; a known character or a
// creature in sight whose display name is empty as "Somebody".
std::string ChatSystem::SpeakerName(int32_t sender) const {
    const Model* own = OwnPlayer();
    if (own != nullptr && sender != 0 && sender == own->m_iId) {
        const std::string name(own->m_szName, strnlen(own->m_szName, Model::kNameField));
        return name.empty() ? kSomebody : name;
    }
    char name[CombatTexts::kNameBuffer] = {};
    if (m_pLogic != nullptr && m_pLogic->Texts() != nullptr) {
        m_pLogic->Texts()->GetName(sender, name, sizeof(name), 0);
    }
    return name[0] == '\0' && SpeakerKnown(sender) ? kSomebody : name;
}

bool ChatSystem::SpeakerKnown(int32_t sender) const {
    if (m_pLogic == nullptr || sender == 0) {
        return false;
    }
    const auto* names = dynamic_cast<const CharacterNames*>(m_pLogic->m_pCharacterNames);
    if (names != nullptr && names->Find(sender) != nullptr) {
        return true;
    }
    Model* player = nullptr;
    CreatureMap* mobs = nullptr;
    if (!m_pLogic->GetMobs(&player, &mobs) || mobs == nullptr) {
        return false;
    }
    const Model* creature = mobs->Find(sender);
    return creature != nullptr && creature->m_iId == sender;
}

void ChatSystem::NoteSpeaker(int32_t sender) {
    m_aiRecentSpeakers[m_iNextSpeaker] = sender;
    m_iNextSpeaker = (m_iNextSpeaker + 1) % kRecentLines;
}

double ChatSystem::Now() const {
    return m_pLogic != nullptr ? m_pLogic->GameTime() : 0.0;
}

// The fields before the coded text; false (the reader failed) when the record is cut or its length
// passes the coded buffer or the record.
bool ChatSystem::ReadReceived(RecordReader& reader, int32_t& sender, int32_t* messageId, int32_t& length) {
    sender = reader.I32();
    if (messageId != nullptr) {
        *messageId = reader.I32();
    }
    length = reader.I32();
    if (reader.Failed()) {
        return false;
    }
    if (length < 0 || length > kCodedSize || !reader.Has(static_cast<size_t>(length))) {
        logDebug("Chat line of %d coded bytes does not fit (%zu left)\n", length, reader.Remaining());
        reader.Fail();
        return false;
    }
    return true;
}

int ChatSystem::onTellLine(RecordReader& reader) {
    int32_t sender = 0;
    int32_t messageId = 0;
    int32_t length = 0;
    if (!ReadReceived(reader, sender, &messageId, length)) {
        return 0;
    }
    if (seenTells().Insert(messageId)) {
        ShowReceived(sender, reader.Cursor(), length, kTellChannel + kReceivedOffset);
    }
    reader.Skip(static_cast<size_t>(length));
    return 0;
}

int ChatSystem::onPartyLine(RecordReader& reader) {
    int32_t sender = 0;
    int32_t messageId = 0;
    int32_t length = 0;
    if (!ReadReceived(reader, sender, &messageId, length)) {
        return 0;
    }
    Model* player = OwnPlayer();
    if (player == nullptr || player->m_iLastPartyMessage != messageId) {
        ShowReceived(sender, reader.Cursor(), length, kPartyChannel + kReceivedOffset);
        if (player != nullptr) {
            player->m_iLastPartyMessage = messageId;
        }
    }
    reader.Skip(static_cast<size_t>(length));
    return 0;
}

int ChatSystem::onHeardLine(RecordReader& reader, int type) {
    int32_t sender = 0;
    int32_t length = 0;
    if (!ReadReceived(reader, sender, nullptr, length)) {
        return 0;
    }
    ShowReceived(sender, reader.Cursor(), length, type);
    reader.Skip(static_cast<size_t>(length));
    return 0;
}

bool ChatSystem::SpokeRecently(int32_t id) const {
    return id != 0 && std::find(std::begin(m_aiRecentSpeakers), std::end(m_aiRecentSpeakers), id) !=
                          std::end(m_aiRecentSpeakers);
}

bool ChatSystem::TellSeen(int32_t messageId) {
    return seenTells().Contains(messageId);
}

void ChatSystem::ForgetSeenTells() {
    seenTells().Clear();
}
