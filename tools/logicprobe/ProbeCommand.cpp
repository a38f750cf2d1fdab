/*
 * Matches the command against the family before it reads the id, so a command of another family
 * leaves the word stream untouched.
 */
#include "tools/logicprobe/ProbeCommand.h"

#include "tools/logicprobe/OfflineWorld.h"

#include <algorithm>
#include <cstdint>

Model* commandCreature(OfflineWorld& world, const std::string& command,
                       std::initializer_list<std::string_view> family, std::istream& words) {
    if (std::find(family.begin(), family.end(), command) == family.end()) {
        return nullptr;
    }
    int32_t id = 0;
    return words >> id ? world.Find(id) : nullptr;
}
