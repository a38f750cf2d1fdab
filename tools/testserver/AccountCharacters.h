#pragma once
// The three character slots of one account of scenario "basic": two characters of the demo's cast and a
// free slot at first, changed by the new-character records of command 752. The test server keeps one
// for each account name for its lifetime, so that a character created in one session is in its slot at
// the next log-in under that name, from any address; every session of the account sees the same slots.
// With an account file (AccountFile.h) the slots also outlive the server.

#include "tools/gamedata/CharacterRecords.h"

#include <array>
#include <cstdint>
#include <vector>

namespace testserver {

class AccountCharacters {
public:
    static constexpr int32_t kCreatedId = 70010;
    static constexpr int kSlots = 3;

    // A slot's character: its id and what its record held (a free slot: id 0, no name); made by command
    // 752 (its record's bytes kept as they came) or one of the demo's cast.
    struct Slot {
        int32_t id = 0;
        character::NewCharacter character;
        bool created = false;
        std::vector<uint8_t> record;
    };

    AccountCharacters();

    // Command 752's record: with an empty name the character of the record's id deleted; with a name
    // that character stored in the slot of its id, id 0 taking the first free slot under the first unused
    // id from kCreatedId on. The answer's result: 1 done, 0 when no slot matched or the bytes hold no
    // record.
    uint8_t store(const std::vector<uint8_t>& record);
    const Slot& slot(int index) const { return m_Slots[static_cast<size_t>(index)]; }
    // Whether the slot holds what it holds in a new account (the demo's cast member or nothing).
    bool atStart(int index) const;
    // A kept slot put back: the character of a record that command 752 stored under that id (false,
    // nothing changed, when the bytes hold no record with a name, or the id is 0 or another slot's), or
    // a free slot.
    bool restore(int index, int32_t id, const std::vector<uint8_t>& record);
    void freeSlot(int index);
    // The slot of the character of that id, or null (id 0 never names one).
    const Slot* find(int32_t id) const;
    // Message 93's body: the start position and the three slots.
    std::vector<uint8_t> characterList() const;

private:
    int32_t unusedId() const;

    std::array<Slot, kSlots> m_Slots;
};

} // namespace testserver
