#pragma once
// Scenario "basic": the start-up of one client, as the server plays it. Each client address has its own
// copy; the character slots are its account's (AccountCharacters.h), which the sessions of that account
// share. The answers follow the client's requests:
//   request 928           -> 93, the character list
//   value 736, request 944 -> 72 accepted (the choice; the value is the character the session plays)
//   command 752 (the new-character record)
//                         -> 74, the account's slots changed by the record (AccountCharacters::store),
//                            or refused (0) when the change could not be kept (keepSlotsWith)
//   request 960           -> the last answer to 752 again (74 result 0 before any), nothing done
//   request 880/1         -> 94, the player record of the character chosen (value 736): the cast's
//                            under its own id and name, a character stored by 752 from its record
//                            (DemoCharacters.h); Tessaly's before a choice. 880/0 -> 95, the own
//                            character of the character chosen, with its purse and things as the
//                            trading post keeps them (a created character starts with the sword and a
//                            potion in its backpack)
//   request 880/2 + page  -> 86, the tavern's goods lists 0 to 3, each thing of the room in the list of its
//                            item category (weapons, armour, healing, the rest); 880 with bit 31 -> 96, the
//                            twelve known characters by tens, after the id the parameter names
//   request 7520/2        -> 110
//   request 8016 (token)  -> 112: 1 once the tell or party line of that token arrived, else 0
//   value 7536 (sector)   -> 108, the demo's structures of that sector (none for most)
//   say "TO THE ROAD"     -> 111, the player on the east road outside the town, beyond the town's
//                            protection, where it can attack the world's wolves (WorldCombat.h)
//   say "TO THE SHOP", "TO THE TAVERN"
//                         -> 111, the player just above the shop's or the tavern's ball, inside it
// A resent request gets the same answer. The shop, the tavern, trade and parties: TradingPost.h.

#include "tools/gamedata/CharacterRecords.h"
#include "tools/testserver/AccountCharacters.h"
#include "tools/testserver/ClientPackets.h"
#include "tools/testserver/ReportRecords.h"
#include "tools/testserver/TradingPost.h"

#include "tools/gamedata/DemoContent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace testserver {

// A message as the client's ring holds it: four bytes the client does not read, then the type byte
// and the body.
Bytes serverMessage(const Bytes& typeAndBody);
// An answer with its result byte nine bytes after the type byte.
Bytes resultMessage(uint8_t type, uint8_t result);
// A message of three floats after the type byte (111 the own position, 15 the own death).
Bytes positionMessage(uint8_t type, float x, float y, float z);
// A line for the log about command 752's record: its id, race, name and title (each byte outside
// printable ASCII shown as '?'), or that the bytes hold none.
std::string describeNewCharacter(const Bytes& record);

class BasicScenario {
public:
    static constexpr int32_t kCreatedId = AccountCharacters::kCreatedId;
    // The command that carries a new-character record.
    static constexpr int32_t kCreateStep = 752;
    static constexpr int kKnownCharacters = 12;
    static constexpr int kTavernLists = 4;

    // The session of an account whose slots it shares with the account's other sessions (by default an
    // account of its own).
    explicit BasicScenario(
        std::shared_ptr<AccountCharacters> account = std::make_shared<AccountCharacters>());

    // Called after command 752 changed the account's slots: false (the change could not be kept) puts the
    // slots back as they were and answers the command refused.
    void keepSlotsWith(std::function<bool()> keep) { m_keepSlots = std::move(keep); }
    // The messages that answer one client packet (none for most).
    std::vector<Bytes> answer(const ClientPacket& packet);
    // The messages that answer a say, read as text.
    std::vector<Bytes> answerSay(const std::string& text) const;
    // Where the say puts the player (none for most says).
    static std::optional<demo::Place> sayPlace(const std::string& text);

    // The tokens of the tell and party lines that arrived, each once.
    const std::set<int32_t>& chatTokens() const { return m_ChatTokens; }
    const std::vector<KnownCharacter>& knownCharacters() const { return m_Known; }
    int32_t slotId(int slot) const { return m_pAccount->slot(slot).id; }
    // The character stored in a slot (empty name: a free slot).
    const character::NewCharacter& slotCharacter(int slot) const { return m_pAccount->slot(slot).character; }
    // The character chosen (value 736) as others know it; id 0 before a choice of one of the slots.
    KnownCharacter chosenCharacter() const;
    TradingPost& post() { return m_Post; }
    // The client has asked to enter the world (request 7520): the world's records go to it from then on.
    bool entered() const { return m_bEntered; }
    // The chosen character's player record (94) and the own-character record (95) of the character
    // played, as messages.
    Bytes playerRecord() const;
    Bytes ownCharacterRecord() const;
    // The skills that the chosen character's player record holds.
    std::vector<character::SkillEntry> chosenSkills() const;

private:
    std::vector<Bytes> answerRequest(const ClientPacket& packet);
    Bytes sectorContents(uint32_t query) const;
    Bytes knownCharactersAfter(int32_t id) const;

    using Slot = AccountCharacters::Slot;
    // The slot of the chosen character, or null.
    const Slot* chosenSlot() const;
    // The trading post plays the chosen character.
    void playChosen();
    std::shared_ptr<AccountCharacters> m_pAccount;
    std::function<bool()> m_keepSlots;
    std::vector<KnownCharacter> m_Known;
    std::set<int32_t> m_ChatTokens;
    bool m_bChoiceMade = false;
    int32_t m_iChosenId = 0;
    bool m_bEntered = false;
    // The answer to the last command 752 (its counter: a duplicate is answered without acting).
    uint8_t m_bStoreResult = 0;
    uint32_t m_uStoreCounter = 0;
    bool m_bStored = false;
    TradingPost m_Post;
};

} // namespace testserver
