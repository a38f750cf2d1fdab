/*
 * Plays the server's part in one client's start-up: a client packet goes in and the messages that
 * answer it come out, ready to be sent by the caller. The trading post is offered each packet
 * first, and what it leaves is sorted by kind and step id. A choice of character sets the id from
 * which the player record, the own-character record, the skills and the post's player follow, so
 * it has to come before the requests that describe that character. Commands and chat lines leave a
 * result or a token behind for later requests to read. The slots belong to an account object
 * shared with other sessions, so the chosen slot is looked up by id at each use.
 */
#include "tools/testserver/BasicScenario.h"

#include "tools/gamedata/CharacterRecords.h"
#include "tools/gamedata/DemoCharacters.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoItems.h"
#include "tools/gamedata/DemoStructures.h"
#include "tools/gamedata/StructureRecords.h"
#include "tools/testserver/PutBytes.h"

#include <utility>

namespace testserver {

namespace {

constexpr int32_t kCharacterListStep = 928;
constexpr int32_t kChooseStep = 736;
constexpr int32_t kChoiceRequestStep = 944;
constexpr int32_t kDeleteStep = 960;
constexpr int32_t kStartupDataStep = 880;
constexpr int32_t kEntryStep = 7520;
constexpr int32_t kChatDeliveryStep = 8016;
constexpr int32_t kSectorQueryStep = 7536;
// Marks a start-up parameter whose other 31 bits are a character id: 0x8000100E asks for the
// characters after id 4110.
constexpr uint32_t kContinuationBit = 0x80000000u;
constexpr size_t kKnownChunk = 10;
constexpr const char* kToTheRoad = "TO THE ROAD";
constexpr const char* kToTheShop = "TO THE SHOP";
constexpr const char* kToTheTavern = "TO THE TAVERN";
// Above the shop's and the tavern's balls: the player stands inside them.
constexpr float kAboveBall = 1.5f;
constexpr uint8_t kOwnPositionType = 111;
// Above the demo map's hills on the east road: the player lands on the ground.
constexpr float kRoadDropHeight = 60.0f;

// The text as the log shows it: printable ASCII kept, every other byte '?'.
std::string printable(const std::string& text) {
    std::string shown = text;
    for (char& c : shown) {
        // Where char is signed, bytes from 0x80 up are negative and fall under the first test;
        // where it is unsigned, the second test catches them.
        if (c < ' ' || c > '~') {
            c = '?';
        }
    }
    return shown;
}

// The things in the player's room at the tavern, one of each of the room's tabs and two weapons.
const structure::StoredThing kRoomThings[] = {
    {801, demo::kPresetHealthPotion, 1.0f}, {802, demo::kPresetDagger, 0.5f}, {803, demo::kPresetSword, 1.0f},
    {804, demo::kPresetHelmet, 1.0f},       {805, demo::kPresetArrows, 1.0f},
};

int32_t categoryOf(int32_t presetId) {
    // Built at the first call and kept, since tavernList() asks once for each thing in the room.
    static const std::vector<PresetFile> presets = demoPresets();
    for (const PresetFile& preset : presets) {
        if (preset.id == presetId) {
            return preset.category;
        }
    }
    // An unknown preset matches no case in tavernListOfCategory() and so lands in list 3, with
    // everything else.
    return -1;
}

// The room's goods list of an item category, as the room's tabs sort them: weapons (0), armour (1),
// healing (category 4) and everything else.
int tavernListOfCategory(int32_t category) {
    switch (category) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 4:
        return 2;
    default:
        return 3;
    }
}

// The room's things of one goods list, in id order.
std::vector<structure::StoredThing> tavernList(int list) {
    // A list number outside 0 to 3 matches nothing and gives an empty list.
    std::vector<structure::StoredThing> things;
    for (const structure::StoredThing& thing : kRoomThings) {
        if (tavernListOfCategory(categoryOf(thing.presetId)) == list) {
            things.push_back(thing);
        }
    }
    return things;
}

} // namespace

Bytes serverMessage(const Bytes& typeAndBody) {
    // The type byte lands at index 4, so serverMessage({110}) is five bytes long.
    Bytes message(4, 0);
    message.insert(message.end(), typeAndBody.begin(), typeAndBody.end());
    return message;
}

Bytes resultMessage(uint8_t type, uint8_t result) {
    // Eight zeros separate type and result, which puts the result at index 13 of the whole
    // message.
    return serverMessage({type, 0, 0, 0, 0, 0, 0, 0, 0, result});
}

Bytes positionMessage(uint8_t type, float x, float y, float z) {
    Bytes body = {type};
    for (float value : {x, y, z}) {
        putF32(body, value);
    }
    return serverMessage(body);
}

std::string describeNewCharacter(const Bytes& record) {
    character::NewCharacter made;
    if (!character::readNewCharacter(record, made)) {
        return "no new-character record";
    }
    // Name and title come from the client, so both pass through printable(), which keeps a line
    // break in them from splitting the log line.
    return "new character id " + std::to_string(made.modelId) + " race " + std::to_string(made.type) + " \"" +
           printable(made.name) + "\" \"" + printable(made.title) + "\"";
}

BasicScenario::BasicScenario(std::shared_ptr<AccountCharacters> account) : m_pAccount(std::move(account)) {
    static const char* const kNames[kKnownCharacters] = {"Arvel",  "Bessa", "Corrin",  "Dwyn",
                                                         "Eluned", "Fenn",  "Garet",   "Hale",
                                                         "Ismay",  "Jorun", "Sparrow", "Lowri"};
    // The ids run from 4101 to 4112. Raising kKnownCharacters without adding names would leave
    // null pointers in kNames, from which no std::string may be built.
    for (int i = 0; i < kKnownCharacters; ++i) {
        m_Known.push_back({4101 + i, kNames[i], "of the cast"});
    }
}

std::vector<Bytes> BasicScenario::answer(const ClientPacket& packet) {
    std::vector<Bytes> answers;
    // A packet the post takes never reaches the switch below, so a step id handled in both places
    // is answered by the post.
    if (m_Post.answer(packet, answers)) {
        return answers;
    }
    switch (packet.kind) {
    case ClientPacket::Kind::Request:
        return answerRequest(packet);
    case ClientPacket::Kind::Value:
        // The choice itself gets no message; the client learns of it through request 944. The id
        // must be set before playChosen(), which finds the slot by it.
        if (packet.stepId == kChooseStep) {
            m_bChoiceMade = true;
            m_iChosenId = packet.value;
            playChosen();
        }
        if (packet.stepId == kSectorQueryStep) {
            return {sectorContents(static_cast<uint32_t>(packet.value))};
        }
        return {};
    case ClientPacket::Kind::Command:
        if (packet.stepId == BasicScenario::kCreateStep) {
            // A resent command carries the counter of the last one and skips to the stored result,
            // so the record is not applied twice. m_bStored covers the first command, whose
            // counter may equal the initial 0.
            if (!m_bStored || packet.counter != m_uStoreCounter) {
                // A copy of all the account's slots, taken before store() changes them. Undoing
                // assigns it back into the shared object instead of replacing the pointer, so the
                // account's other sessions see the old slots again too.
                const AccountCharacters before = *m_pAccount;
                m_bStoreResult = m_pAccount->store(packet.payload);
                // The slots are kept only after a store that succeeded; without a keepSlotsWith()
                // callback the store's own result stands.
                if (m_bStoreResult != 0 && m_keepSlots && !m_keepSlots()) {
                    *m_pAccount = before;
                    m_bStoreResult = 0;
                }
                // Recorded for a refusal as well: a resend of the same command gets the same
                // refusal without a second attempt, while a new counter tries again.
                m_uStoreCounter = packet.counter;
                m_bStored = true;
            }
            return {resultMessage(74, m_bStoreResult)};
        }
        return {};
    case ClientPacket::Kind::Chat:
        // No answer goes out here; the token waits for request 8016, which may ask for it more
        // than once.
        if (packet.stepId == kTellStep || packet.stepId == kPartyStep) {
            m_ChatTokens.insert(packet.chatToken);
        }
        return {};
    default:
        return {};
    }
}

std::optional<demo::Place> BasicScenario::sayPlace(const std::string& text) {
    const struct {
        const char* say;
        demo::Place place;
    } moves[] = {
        {kToTheRoad, {demo::kTownRoadPosition.x, kRoadDropHeight, demo::kTownRoadPosition.z}},
        {kToTheShop, {demo::kShopPosition.x, demo::kShopPosition.y + kAboveBall, demo::kShopPosition.z}},
        {kToTheTavern,
         {demo::kTavernPosition.x, demo::kTavernPosition.y + kAboveBall, demo::kTavernPosition.z}},
    };
    for (const auto& move : moves) {
        // The phrase may stand anywhere in the say, in capitals as written. If a say holds
        // several, the first in the table wins: "TO THE SHOP" together with "TO THE ROAD" leads to
        // the road.
        if (text.find(move.say) != std::string::npos) {
            return move.place;
        }
    }
    return std::nullopt;
}

std::vector<Bytes> BasicScenario::answerSay(const std::string& text) const {
    const std::optional<demo::Place> place = sayPlace(text);
    if (!place) {
        return {};
    }
    return {positionMessage(kOwnPositionType, place->x, place->y, place->z)};
}

const BasicScenario::Slot* BasicScenario::chosenSlot() const {
    return m_pAccount->find(m_iChosenId);
}

KnownCharacter BasicScenario::chosenCharacter() const {
    const Slot* slot = chosenSlot();
    if (!slot) {
        return {};
    }
    const std::string& title = slot->character.title;
    return {slot->id, slot->character.name, title.empty() ? "of the demo" : title};
}

Bytes BasicScenario::playerRecord() const {
    const Slot* slot = chosenSlot();
    if (slot && slot->created) {
        return serverMessage(createdPlayerInfo(slot->id, slot->character));
    }
    // Reached for a slot not created by a command. The demo character itself, and a session with
    // no chosen slot, fall through to the default record below.
    if (slot && slot->id != kDemoCharacterId) {
        const KnownCharacter known = chosenCharacter();
        return serverMessage(demoPlayerInfo(known.id, known.name, known.title));
    }
    return serverMessage(demoPlayerInfo());
}

std::vector<character::SkillEntry> BasicScenario::chosenSkills() const {
    const Slot* slot = chosenSlot();
    return slot && slot->created ? createdCharacterSkills(slot->character.type) : demoCharacterSkills();
}

// The post keeps the chosen character's purse and things: a created character starts with the sword and
// a potion in its backpack, one of the demo's cast with the demo character's things.
void BasicScenario::playChosen() {
    const Slot* slot = chosenSlot();
    // An id that no slot holds leaves the post with whatever it played before.
    if (slot == nullptr) {
        return;
    }
    TradingPost::Holdings start{kDemoStartingPurse, {}, createdCarriedThings()};
    if (!slot->created) {
        start = {kDemoStartingPurse, demoWornThings(), demoCarriedThings()};
    }
    m_Post.play(chosenCharacter(), start);
}

// Message 95 of the character played, with its purse and things as the post keeps them.
Bytes BasicScenario::ownCharacterRecord() const {
    const Slot* slot = chosenSlot();
    // Without a chosen slot, or with one of the cast, the race is the demo character's.
    const auto type =
        static_cast<int8_t>(slot != nullptr && slot->created ? slot->character.type : demo::kRaceHirudon);
    // Read from the post at each request, so a record asked for again after a trade shows the
    // purse and things as they are by then.
    const TradingPost::Holdings held = m_Post.holdings();
    return serverMessage(ownCharacterAtStart(type, held.purse, held.worn, held.carried));
}

std::vector<Bytes> BasicScenario::answerRequest(const ClientPacket& packet) {
    const uint32_t parameter = static_cast<uint32_t>(packet.value);
    switch (packet.stepId) {
    case kCharacterListStep:
        return {serverMessage(m_pAccount->characterList())};
    case kChoiceRequestStep:
        return {resultMessage(72, m_bChoiceMade ? 1 : 0)};
    case kDeleteStep:
        return {resultMessage(74, m_bStoreResult)};
    case kEntryStep:
        // The post hears of the entry once; a resent request is answered with 110 but does not
        // announce the player again.
        if (!m_bEntered) {
            m_bEntered = true;
            m_Post.playerEntered();
        }
        return {serverMessage({110})};
    case kChatDeliveryStep:
        return {resultMessage(112, m_ChatTokens.count(packet.value) != 0 ? 1 : 0)};
    case kStartupDataStep:
        // Tested before the page form below, because an id's low byte may be 2: 0x80001002 means
        // the characters after id 4098, not a goods list.
        if ((parameter & kContinuationBit) != 0) {
            return {knownCharactersAfter(static_cast<int32_t>(parameter & ~kContinuationBit))};
        }
        if (parameter == 1) {
            return {playerRecord()};
        }
        if (parameter == 0) {
            return {ownCharacterRecord()};
        }
        // The low byte selects the tavern and the next one the list: 0x0302 asks for list 3.
        if ((parameter & 0xFF) == 2) {
            const int list = static_cast<int>((parameter >> 8) & 0xFF);
            return {
                serverMessage(structure::tavernContents(3, static_cast<uint8_t>(list), 0, tavernList(list)))};
        }
        return {};
    default:
        return {};
    }
}

// Message 108 for the sector the query names ((row << 16) | column): the demo's structures of that
// sector, or none.
Bytes BasicScenario::sectorContents(uint32_t query) const {
    // A query of 0x00020003 means row 2, column 3.
    const uint16_t column = static_cast<uint16_t>(query & 0xFFFF);
    const uint16_t row = static_cast<uint16_t>(query >> 16);
    for (const std::vector<uint8_t>& packet : demoSectorPackets()) {
        // The packet names its sector itself, low byte first: column in bytes 5 and 6, row in 7
        // and 8. The size test comes first so that a shorter packet is never read past its end.
        if (packet.size() >= 9 && (packet[5] | packet[6] << 8) == column &&
            (packet[7] | packet[8] << 8) == row) {
            return serverMessage(packet);
        }
    }
    // A sector without structures still gets a message, an empty one that carries its column and
    // row.
    return serverMessage(structure::sectorContents(column, row, {}, {}));
}

// Message 96: the next ten known characters after the one with that id (from the first for 0); a
// chunk of fewer than ten ends the list.
Bytes BasicScenario::knownCharactersAfter(int32_t id) const {
    // Stays 0 when no known character has the id, so an unknown id starts the list from the
    // beginning, just as 0 does.
    size_t first = 0;
    for (size_t i = 0; i < m_Known.size(); ++i) {
        if (m_Known[i].id == id) {
            first = i + 1;
        }
    }
    std::vector<KnownCharacter> chunk;
    // With twelve characters, id 0 gives 4101 to 4110; id 4110 then sets first to 10 and gives
    // 4111 and 4112, a short chunk that ends the list. Were the total a multiple of ten, the last
    // full chunk would not end it, and the next request would get an empty chunk that does.
    for (size_t i = first; i < m_Known.size() && chunk.size() < kKnownChunk; ++i) {
        chunk.push_back(m_Known[i]);
    }
    Bytes body = {96, 0, 0, 0, 0};
    const Bytes list = knownCharactersList(chunk, chunk.size() < kKnownChunk);
    body.insert(body.end(), list.begin(), list.end());
    return serverMessage(body);
}

} // namespace testserver
