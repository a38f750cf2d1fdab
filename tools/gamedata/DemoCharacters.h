#pragma once
// The demo's characters as the server describes them: the character list of the demo account, the
// player record and own-character record of its first character (a Hirudon wearing the demo sword,
// armour, helmet and Ring of Sight with a health potion in the belt, and a potion and a worn dagger in
// the backpack), and a wolf's appearance record.

#include "tools/gamedata/CharacterRecords.h"

#include <cstdint>
#include <vector>

constexpr int32_t kDemoCharacterId = 70001;
constexpr const char* kDemoCharacterName = "Tessaly";
constexpr const char* kDemoCharacterTitle = "the Wanderer";

// The first character's things, worn and in the backpack (the test server keeps the same).
std::vector<character::ThingEntry> demoWornThings();
std::vector<character::ThingEntry> demoCarriedThings();

std::vector<uint8_t> demoCharacterList();
std::vector<uint8_t> demoPlayerInfo();
std::vector<uint8_t> demoOwnCharacter();
std::vector<uint8_t> demoWolfAppearance(int32_t modelId);
