/*
 * Keeps an account's three character slots and applies create, replace and delete records to them.
 * A slot with id 0 is free, and the other methods rely on that. store handles records from a
 * session, while restore and freeSlot put back saved slots and atStart tells which slots differ
 * from a new account.
 */
#include "tools/testserver/AccountCharacters.h"

#include "tools/gamedata/DemoCharacters.h"
#include "tools/gamedata/DemoContent.h"

#include <algorithm>

namespace testserver {

AccountCharacters::AccountCharacters() {
    m_Slots[0].id = kDemoCharacterId;
    m_Slots[0].character.name = kDemoCharacterName;
    m_Slots[0].character.title = kDemoCharacterTitle;
    m_Slots[1].id = 70002;
    m_Slots[1].character.name = "Brannoc";
}

uint8_t AccountCharacters::store(const std::vector<uint8_t>& record) {
    character::NewCharacter made;
    if (!character::readNewCharacter(record, made)) {
        return 0;
    }
    const auto id = static_cast<int32_t>(made.modelId);
    // An empty name with id 0 matches neither branch and gives 0. In a new account a named record
    // with id 0 lands in slot 2 under id 70010.
    for (Slot& slot : m_Slots) {
        if (made.name.empty() && id != 0 && slot.id == id) {
            slot = {};
            return 1;
        }
        if (!made.name.empty() && (id != 0 ? slot.id == id : slot.id == 0)) {
            slot = {id != 0 ? id : unusedId(), made, true, record};
            return 1;
        }
    }
    return 0;
}

bool AccountCharacters::atStart(int index) const {
    const Slot& now = slot(index);
    // A deleted demo character has id 0 and so counts as changed; slot 2, emptied again, counts as
    // unchanged.
    return !now.created && now.id == AccountCharacters().slot(index).id;
}

bool AccountCharacters::restore(int index, int32_t id, const std::vector<uint8_t>& record) {
    character::NewCharacter made;
    if (id == 0 || !character::readNewCharacter(record, made) || made.name.empty()) {
        return false;
    }
    for (int other = 0; other < kSlots; ++other) {
        // Ids must stay unique, because store and find stop at the first match.
        if (other != index && slot(other).id == id) {
            return false;
        }
    }
    m_Slots[static_cast<size_t>(index)] = {id, made, true, record};
    return true;
}

void AccountCharacters::freeSlot(int index) {
    m_Slots[static_cast<size_t>(index)] = {};
}

const AccountCharacters::Slot* AccountCharacters::find(int32_t id) const {
    for (const Slot& slot : m_Slots) {
        // Without the test for 0, an id of 0 would match a free slot.
        if (slot.id != 0 && slot.id == id) {
            return &slot;
        }
    }
    return nullptr;
}

std::vector<uint8_t> AccountCharacters::characterList() const {
    std::array<character::Slot, kSlots> slots;
    for (size_t i = 0; i < slots.size(); ++i) {
        slots[i] = {m_Slots[i].id, m_Slots[i].character.name, m_Slots[i].id != 0 ? 1 : 0};
    }
    return character::characterList({demo::kStartPosition.x, demo::kStartPosition.y, demo::kStartPosition.z},
                                    slots);
}

int32_t AccountCharacters::unusedId() const {
    int32_t id = kCreatedId;
    // Three slots can block at most three ids, so this ends by 70013. The id of a deleted
    // character can be given out again.
    while (std::any_of(m_Slots.begin(), m_Slots.end(), [id](const Slot& slot) { return slot.id == id; })) {
        ++id;
    }
    return id;
}

} // namespace testserver
