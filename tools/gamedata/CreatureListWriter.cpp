/*
 * Writes the creature list as text and builds the demo's version of it. An entry carries no type
 * number: its position in the vector is its type.
 */
#include "tools/gamedata/CreatureListWriter.h"

#include "tools/gamedata/DemoContent.h"

#include <cstdio>

std::string creatureListText(const std::vector<CreatureListEntry>& entries) {
    std::string text = std::to_string(entries.size()) + "\r\n";
    for (const CreatureListEntry& entry : entries) {
        char numbers[64];
        std::snprintf(numbers, sizeof(numbers), " %d %g %d\r\n", entry.tilt,
                      static_cast<double>(entry.radius), entry.second);
        text += entry.name + numbers;
    }
    return text;
}

std::vector<CreatureListEntry> demoCreatureList() {
    // Starts with a placeholder for each type, so that gaps keep their line and later types their
    // position.
    std::vector<CreatureListEntry> entries(demo::kCreatureTypeCount,
                                           CreatureListEntry{demo::kNoCreature, 0, 0.5f, 0});
    for (const demo::CreatureType& type : demo::kCreatureTypes) {
        entries[type.type] = CreatureListEntry{type.project, type.tilt, type.radius, 0};
    }
    return entries;
}
