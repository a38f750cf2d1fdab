#pragma once
// Writes the creature list: the count, then per creature type (in type order) its name, its tilt byte,
// its collision radius and a second byte, as blank-separated text.

#include <cstdint>
#include <string>
#include <vector>

struct CreatureListEntry {
    std::string name;
    int tilt = 0;
    float radius = 0.0f;
    int second = 0;
};

std::string creatureListText(const std::vector<CreatureListEntry>& entries);
// The demo's list: every type up to the last demo creature, "none" where a type has no creature.
std::vector<CreatureListEntry> demoCreatureList();
