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
    for (Slot& slot : m_Slots) {
        if (made.name.empty() && id != 0 && slot.id == id) {
            slot = {};
            return 1;
        }
        if (!made.name.empty() && (id != 0 ? slot.id == id : slot.id == 0)) {
            slot = {id != 0 ? id : unusedId(), made, true};
            return 1;
        }
    }
    return 0;
}

const AccountCharacters::Slot* AccountCharacters::find(int32_t id) const {
    for (const Slot& slot : m_Slots) {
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
    while (std::any_of(m_Slots.begin(), m_Slots.end(), [id](const Slot& slot) { return slot.id == id; })) {
        ++id;
    }
    return id;
}

} // namespace testserver
