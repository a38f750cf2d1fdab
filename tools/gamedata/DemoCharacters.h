#pragma once
// The demo's characters as the server describes them: the character list of the demo account, the
// player record and own-character record of its first character (a Hirudon holding Basic, Survival and
// Light Weapon, wearing the demo sword, armour, helmet and Ring of Sight with a health potion in the
// belt, and a potion and a worn dagger in the backpack), the player record of a character made by character
// creation and what it starts with (the demo sword and a health potion in the backpack), and a wolf's
// appearance record.

#include "tools/gamedata/CharacterRecords.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kDemoCharacterId = 70001;
constexpr const char* kDemoCharacterName = "Tessaly";
constexpr const char* kDemoCharacterTitle = "the Wanderer";
// Every character's credits at the start (the test server keeps each character's purse from there).
constexpr int32_t kDemoStartingPurse = 120;

// The first character's things, worn and in the backpack (the test server keeps the same).
std::vector<character::ThingEntry> demoWornThings();
std::vector<character::ThingEntry> demoCarriedThings();
// A created character's things: nothing worn, the sword and a health potion in the backpack.
std::vector<character::ThingEntry> createdCarriedThings();

std::vector<uint8_t> demoCharacterList();
std::vector<uint8_t> demoPlayerInfo();
// The same record for another character of the demo's cast: its id, name and title.
std::vector<uint8_t> demoPlayerInfo(int32_t id, const std::string& name, const std::string& title);
std::vector<uint8_t> demoOwnCharacter();
// An own-character record (95) at the demo's start position: the race, credits and things given.
std::vector<uint8_t> ownCharacterAtStart(int8_t type, int32_t credits,
                                         const std::vector<character::ThingEntry>& worn,
                                         const std::vector<character::ThingEntry>& backpack);
// The player record of a character made by character creation under the id: the race, name, title and
// appearance of its record, the race's start bases with the points dealt in creation, no experience and
// the race's first skills at level 1, the sword skill among them at the level of its first step.
std::vector<uint8_t> createdPlayerInfo(int32_t id, const character::NewCharacter& made);
// The skills those player records hold: the demo's cast's, and a created character's of the race.
std::vector<character::SkillEntry> demoCharacterSkills();
std::vector<character::SkillEntry> createdCharacterSkills(int32_t race);
std::vector<uint8_t> demoWolfAppearance(int32_t modelId);
