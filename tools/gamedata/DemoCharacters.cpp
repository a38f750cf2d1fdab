/*
 * Fills the character records of the demo and hands them to the character functions, which turn
 * them into bytes. Both kinds of player record begin with startInfo and then replace what differs:
 * fixed values for the demo's cast, race data and creation choices for a created character. The
 * character list, player records and own-character records all take their place from
 * startPosition, so they agree on where a character stands.
 */
#include "tools/gamedata/DemoCharacters.h"

#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoRaces.h"
#include "tools/gamedata/DemoSkills.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint16_t kNew = 8192; // condition 1.0

constexpr float kStartBase = 10.0f;
constexpr int32_t kExperienceToLevel = 1000;

// The height comes from kStartGroundHeight, since the y of kStartPosition is 0 and lies below the
// hills there.
std::array<float, 3> startPosition() {
    return {demo::kStartPosition.x, demo::kStartGroundHeight, demo::kStartPosition.z};
}

// What the player record of every character of the demo starts with: the place and time, the level
// base 1 and the experience to the first level.
character::PlayerInfo startInfo(int32_t id) {
    character::PlayerInfo info;
    info.position = startPosition();
    info.id = id;
    info.idAgain = id;
    info.hour = 9;
    info.minute = 30;
    info.experienceLeft = kExperienceToLevel;
    info.bases.fill(kStartBase);
    // Has to follow the fill, which sets this entry to 10 as well.
    info.bases[0] = 1.0f;
    info.left.fill(100);
    return info;
}

// A new character's first skills start at level 1, the sword skill at the level of its first step.
float startLevel(int32_t skill, int32_t race) {
    if (skill != demo::kSkillLightWeapon) {
        return 1.0f;
    }
    // The maximum keeps the level from falling below 1 when the first step asks for less.
    return std::max(1.0f, static_cast<float>(demoFirstStepLevel(skill, race)));
}

// Rounds to the nearest whole number, halves away from zero: 2.5 becomes 3. The value has to fit
// 16 bits.
int16_t weightField(float value) {
    return static_cast<int16_t>(std::lround(value));
}

} // namespace

// The second number differs for each thing across the worn, carried and created lists, even where
// the preset repeats: the health potion is 504 here, 505 in the backpack and 512 for a created
// character.
std::vector<character::ThingEntry> demoWornThings() {
    return {{demo::kPresetSword, 501, kNew},
            {demo::kPresetLeatherArmour, 502, kNew},
            {demo::kPresetHelmet, 503, kNew},
            {demo::kPresetHealthPotion, 504, kNew},
            {demo::kPresetRing, 507, kNew}};
}

std::vector<character::ThingEntry> demoCarriedThings() {
    // Half of kNew is 4096, a dagger at condition 0.5.
    return {{demo::kPresetHealthPotion, 505, kNew}, {demo::kPresetDagger, 506, kNew / 2}};
}

std::vector<character::ThingEntry> createdCarriedThings() {
    return {{demo::kPresetSword, 511, kNew}, {demo::kPresetHealthPotion, 512, kNew}};
}

// The third entry, with id 0 and no name, fills the list up to three.
std::vector<uint8_t> demoCharacterList() {
    return character::characterList(
        startPosition(), {{{kDemoCharacterId, kDemoCharacterName, 1}, {70002, "Brannoc", 1}, {0, "", 0}}});
}

std::vector<uint8_t> demoPlayerInfo() {
    return demoPlayerInfo(kDemoCharacterId, kDemoCharacterName, kDemoCharacterTitle);
}

std::vector<uint8_t> demoPlayerInfo(int32_t id, const std::string& name, const std::string& title) {
    character::PlayerInfo info = startInfo(id);
    info.type = demo::kRaceHirudon;
    info.weightBases = {10, 10, 10, 10, 10, 10, 10};
    info.skills = demoCharacterSkills();
    info.name = name;
    info.title = title;
    info.pools = {100, 80, 90};
    info.appearance = {0x10, 1, 2, 1, 0, 0, 0, 0, 0, 0};
    return character::playerInfo(info);
}

// If no race has the index made.type, the bases and weights stay at 10 and the skill list is
// empty; nothing reports it.
std::vector<uint8_t> createdPlayerInfo(int32_t id, const character::NewCharacter& made) {
    character::PlayerInfo info = startInfo(id);
    info.type = static_cast<int8_t>(made.type);
    info.weightBases.fill(weightField(kStartBase));
    for (const RaceFile& race : demoRaces()) {
        if (race.index != made.type) {
            continue;
        }
        for (size_t i = 0; i < 7; ++i) {
            // Entry 0 of the bases is the level base from startInfo, so the race's seven values go
            // one place further: race.bases[2] lands in bases[3], while its weight stays at index
            // 2.
            info.bases[i + 1] = race.bases[i];
            info.weightBases[i] = weightField(race.weights[i]);
        }
    }
    info.skills = createdCharacterSkills(made.type);
    info.bonuses = made.bonuses;
    for (size_t i = 0; i < 7; ++i) {
        // Base weight and bonus are rounded apart, so 2.5 and 2.5 are stored as 3 and 3, which add
        // up to 6 and not 5.
        info.weightBonuses[i] = weightField(made.weightBonuses[i]);
    }
    info.name = made.name;
    info.title = made.title;
    info.appearance = made.appearance;
    return character::playerInfo(info);
}

std::vector<character::SkillEntry> demoCharacterSkills() {
    // Survival, whose step "drink potion" drinks the health potion the character carries in its belt.
    return {{demo::kSkillBasic, 1.0f, 0, 1000},
            {demo::kSkillSurvival, 1.0f, 0, 1000},
            {demo::kSkillLightWeapon, 2.0f, 120, 880}};
}

// Keeps the order of the race's firstSkills. An unknown race gives an empty list.
std::vector<character::SkillEntry> createdCharacterSkills(int32_t race) {
    std::vector<character::SkillEntry> skills;
    for (const RaceFile& file : demoRaces()) {
        if (file.index != race) {
            continue;
        }
        for (int32_t skill : file.firstSkills) {
            skills.push_back({skill, startLevel(skill, race), 0, kExperienceToLevel});
        }
    }
    return skills;
}

std::vector<uint8_t> demoOwnCharacter() {
    return ownCharacterAtStart(demo::kRaceHirudon, kDemoStartingPurse, demoWornThings(), demoCarriedThings());
}

std::vector<uint8_t> ownCharacterAtStart(int8_t type, int32_t credits,
                                         const std::vector<character::ThingEntry>& worn,
                                         const std::vector<character::ThingEntry>& backpack) {
    character::OwnCharacter record;
    record.position = startPosition();
    record.type = type;
    record.credits = credits;
    record.worn = worn;
    record.backpack = backpack;
    return character::ownCharacter(record);
}

// Only the model id varies; type and preset are both 17, as the grey wolf's preset is defined by
// its creature type.
std::vector<uint8_t> demoWolfAppearance(int32_t modelId) {
    character::ModelAppearance wolf;
    wolf.modelId = modelId;
    wolf.type = demo::kCreatureGreyWolf;
    wolf.presetId = static_cast<uint8_t>(demo::kModelPresetGreyWolf);
    wolf.scale = 1.2f;
    return character::appearance(wolf);
}
