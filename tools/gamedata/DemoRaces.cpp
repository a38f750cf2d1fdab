#include "tools/gamedata/DemoRaces.h"

#include "tools/gamedata/DemoContent.h"

namespace {

// Coefficient pairs of the derived stats (health, physical and mental fatigue maxima) that set the
// races apart; every other pair is {1, 1}.
constexpr int kPhysicalFatiguePair = 0;
constexpr int kMentalFatiguePair = 1;
constexpr int kHealthPair = 2;
// The weapon values of bare hands.
constexpr int kBareHandsPair = 24;
constexpr int kBareHandsThirdPair = 25;

struct PlayerRace {
    int32_t index;
    uint32_t pronounWord;
    int32_t firstPart;
    float bases[7];
    float weights[7];
    float health;
    const char* text;
};

constexpr PlayerRace kPlayerRaces[] = {
    {demo::kRaceHirudon,
     0,
     demo::kMeshHirudonParts,
     {14.0f, 9.0f, 13.0f, 10.0f, 8.0f, 10.0f, 6.0f},
     {20.0f, 10.0f, 20.0f, 15.0f, 10.0f, 15.0f, 10.0f},
     1.2f,
     "Hirudons come from the wet lowlands. They are strong and tough, slow to anger and slower to forget."},
    {demo::kRaceHumanM,
     1,
     demo::kMeshHumanMParts,
     {10.0f, 11.0f, 10.0f, 11.0f, 11.0f, 10.0f, 10.0f},
     {15.0f, 15.0f, 14.0f, 14.0f, 14.0f, 14.0f, 14.0f},
     1.0f,
     "Humans are the most common folk of the towns: quick to learn, good at everything, masters of none."},
};

struct CreatureRace {
    int32_t index;
    const char* name;
    float health;
};

constexpr CreatureRace kCreatureRaces[] = {
    {demo::kCreatureWolf, "Wolf", 1.0f},
    {demo::kCreatureGreyWolf, "Grey Wolf", 1.1f},
    {demo::kCreatureBlackWolf, "Black Wolf", 1.3f},
};

RaceFile baseRace(int32_t index, const char* name, float health) {
    RaceFile race;
    race.index = index;
    race.name = name;
    for (int c = 0; c < 8; ++c) {
        race.curves[c].a[0] = 1.0f;
        race.curves[c].a[1] = 2.0f + static_cast<float>(c);
        race.curves[c].b[0] = 2.0f;
        race.curves[c].b[1] = 4.0f + static_cast<float>(c);
    }
    for (auto& pair : race.coefficients) {
        pair[0] = 1.0f;
        pair[1] = 1.0f;
    }
    race.coefficients[kHealthPair][1] = health;
    return race;
}

RaceFile playerRace(const PlayerRace& from) {
    RaceFile race = baseRace(from.index, demo::kRaceNames[from.index], from.health);
    race.pronounWord = from.pronounWord;
    for (int32_t i = 0; i < demo::kRacePartMeshCount; ++i) {
        race.partMeshIds[i] = from.firstPart + i;
    }
    race.coefficients[kPhysicalFatiguePair][1] = from.health;
    race.coefficients[kMentalFatiguePair][1] = 2.2f - from.health;
    race.coefficients[kBareHandsPair][0] = 2.0f;
    race.coefficients[kBareHandsPair][1] = 3.0f;
    race.coefficients[kBareHandsThirdPair][0] = 1.0f;
    race.coefficients[kBareHandsThirdPair][1] = 2.0f;
    for (int i = 0; i < 7; ++i) {
        race.bases[i] = from.bases[i];
        race.weights[i] = from.weights[i];
    }
    race.attributePoints = 10.0f;
    race.weightPoints = 30.0f;
    // A new character holds the sword skill too (at the level of its first step, DemoCharacters.h), so
    // that it can strike with the sword it starts with, and Survival, whose step "drink potion" drinks a
    // potion from the belt.
    race.firstSkills = {demo::kSkillBasic, demo::kSkillSurvival, demo::kSkillHandToHand,
                        demo::kSkillLightWeapon};
    race.secondSkills = {demo::kSkillHeavyWeapon, demo::kSkillDualWeapon, demo::kSkillRangedWeapon};
    race.text = from.text;
    return race;
}

} // namespace

std::vector<RaceFile> demoRaces() {
    std::vector<RaceFile> races;
    for (const PlayerRace& race : kPlayerRaces) {
        races.push_back(playerRace(race));
    }
    for (const CreatureRace& creature : kCreatureRaces) {
        races.push_back(baseRace(creature.index, creature.name, creature.health));
    }
    return races;
}
