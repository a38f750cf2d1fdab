#include "tools/gamedata/DemoCharacters.h"

#include "tools/gamedata/DemoContent.h"

namespace {

constexpr uint16_t kNew = 8192; // condition 1.0

std::array<float, 3> startPosition() {
    return {demo::kStartPosition.x, demo::kStartGroundHeight, demo::kStartPosition.z};
}

} // namespace

std::vector<character::ThingEntry> demoWornThings() {
    return {{demo::kPresetSword, 501, kNew},
            {demo::kPresetLeatherArmour, 502, kNew},
            {demo::kPresetHelmet, 503, kNew},
            {demo::kPresetHealthPotion, 504, kNew},
            {demo::kPresetRing, 507, kNew}};
}

std::vector<character::ThingEntry> demoCarriedThings() {
    return {{demo::kPresetHealthPotion, 505, kNew}, {demo::kPresetDagger, 506, kNew / 2}};
}

std::vector<character::ThingEntry> createdCarriedThings() {
    return {{demo::kPresetSword, 511, kNew}, {demo::kPresetHealthPotion, 512, kNew}};
}

std::vector<uint8_t> demoCharacterList() {
    return character::characterList(
        startPosition(), {{{kDemoCharacterId, kDemoCharacterName, 1}, {70002, "Brannoc", 1}, {0, "", 0}}});
}

std::vector<uint8_t> demoPlayerInfo() {
    character::PlayerInfo info;
    info.position = startPosition();
    info.id = kDemoCharacterId;
    info.hour = 9;
    info.minute = 30;
    info.experienceTotal = 0;
    info.experienceLeft = 1000;
    info.bases = {1, 10, 10, 10, 10, 10, 10, 10};
    info.type = demo::kRaceHirudon;
    info.weightBases = {10, 10, 10, 10, 10, 10, 10};
    info.left = {100, 100, 100, 100, 100, 100, 100};
    info.idAgain = kDemoCharacterId;
    info.skills = {{demo::kSkillBasic, 1.0f, 0, 1000}, {demo::kSkillLightWeapon, 2.0f, 120, 880}};
    info.name = kDemoCharacterName;
    info.title = kDemoCharacterTitle;
    info.pools = {100, 80, 90};
    info.appearance = {0x10, 1, 2, 1, 0, 0, 0, 0, 0, 0};
    return character::playerInfo(info);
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

std::vector<uint8_t> demoWolfAppearance(int32_t modelId) {
    character::ModelAppearance wolf;
    wolf.modelId = modelId;
    wolf.type = demo::kCreatureGreyWolf;
    wolf.presetId = static_cast<uint8_t>(demo::kModelPresetGreyWolf);
    wolf.scale = 1.2f;
    return character::appearance(wolf);
}
