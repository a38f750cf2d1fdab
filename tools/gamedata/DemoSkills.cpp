/*
 * Defines which steps belong to each sub-skill and which sub-skills belong to each skill, with
 * level thresholds per race, and answers two lookups over those tables. A step id packs two
 * numbers as action << 4 | step, so step 0 of action 64 is 1024. Skills refer to sub-skills by
 * their index field, and the lookups join the two lists on it. Both lists are built afresh on each
 * call, so the lookups keep no state but repeat that work every time.
 */
#include "tools/gamedata/DemoSkills.h"

#include "tools/gamedata/DemoContent.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace {

// Step 0 of each action, open to every race from level 0.
std::vector<SubSkillStep> everyRace(std::initializer_list<int32_t> actions, int32_t threshold = 0) {
    std::vector<SubSkillStep> steps;
    for (int32_t action : actions) {
        steps.push_back(stepForAllRaces(action << 4, threshold));
    }
    return steps;
}

// Step 0 of each action with a threshold per race: the Hirudon learn a little sooner than the humans.
std::vector<SubSkillStep> byRace(std::initializer_list<std::pair<int32_t, int32_t>> actions) {
    std::vector<SubSkillStep> steps;
    for (const auto& [action, threshold] : actions) {
        SubSkillStep step = stepForAllRaces(action << 4, threshold);
        // The pair {64, 1} gives the Hirudon threshold 1 and HumanM 2; only this one race's entry
        // is raised.
        step.thresholds[demo::kRaceHumanM] = threshold + 1;
        steps.push_back(step);
    }
    return steps;
}

SubSkillFile subSkill(int32_t index, const char* name, uint8_t category, uint8_t kind) {
    SubSkillFile file;
    file.index = index;
    file.name = name;
    file.category = category;
    file.kind = kind;
    return file;
}

} // namespace

std::vector<SubSkillFile> demoSubSkills() {
    std::vector<SubSkillFile> files;
    // 0: moving, standing, dying, putting things on (38) and taking them off (39), trading, entering a
    // shop (44), buying, selling, repairing and asking for a page of its goods (41, 42, 43, 48), entering
    // a tavern (492), renting and upgrading a room, taking a thing out and putting one in, leaving (484,
    // 486, 488, 490, 482), the party page's leave, invite and remove (493, 498, 500), picking up a pile
    // (509), giving the own holder's things back (510) and the steps the network runs.
    SubSkillFile moves = subSkill(0, "Moves", demo::kNoItemKind, demo::kNoItemKind);
    moves.first =
        everyRace({1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,
                   18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  36,  37,  38,  39,
                   40,  41,  42,  43,  44,  45,  46,  47,  48,  63,  458, 460, 462, 464, 467, 471, 475,
                   476, 477, 478, 479, 480, 482, 484, 486, 488, 490, 492, 493, 498, 499, 500, 509, 510});
    // everyRace() makes step 0 only, so step 1 of the approach action is added by hand.
    moves.first.push_back(stepForAllRaces((demo::kActionApproach << 4) | 1, 0));
    files.push_back(moves);
    SubSkillFile gestures = subSkill(1, "Gestures", demo::kNoItemKind, demo::kNoItemKind);
    gestures.first = byRace({{256, 0}, {257, 0}, {258, 1}, {259, 2}});
    files.push_back(gestures);
    SubSkillFile survival = subSkill(2, "Survival", demo::kNoItemKind, demo::kNoItemKind);
    survival.first = everyRace({237, 238, 504});
    // The creatures' own attacks: every creature type has every skill; the races do not reach them.
    for (const SubSkillStep& step : everyRace({138, 139, 140}, demo::kThresholdNever)) {
        survival.first.push_back(step);
    }
    files.push_back(survival);
    // Blades and Two blades share one weapon kind and differ only in index, name and steps.
    const struct {
        const char* name;
        int32_t kind;
        std::initializer_list<std::pair<int32_t, int32_t>> first;
        std::initializer_list<std::pair<int32_t, int32_t>> second;
    } fighting[] = {
        {"Fists", demo::kWeaponKindFist, {{64, 1}, {65, 2}, {66, 3}}, {{67, 2}, {68, 4}}},
        {"Blades", demo::kWeaponKindBlade, {{70, 1}, {71, 2}, {72, 3}}, {{73, 2}, {74, 4}}},
        {"Heavy blows", demo::kWeaponKindHeavy, {{80, 1}, {81, 3}, {82, 5}}, {{83, 2}, {84, 4}}},
        {"Two blades", demo::kWeaponKindBlade, {{90, 1}, {91, 3}}, {{92, 2}}},
        {"Bows", demo::kWeaponKindRanged, {{451, 1}, {452, 3}}, {{453, 2}, {454, 4}}},
    };
    // Rows take the indexes 3 to 7 in order, and demoSkills() refers to them by these numbers.
    // Spells below has 8 fixed, so another row here would collide with it.
    int32_t index = 3;
    for (const auto& skill : fighting) {
        SubSkillFile file = subSkill(index++, skill.name, 0, static_cast<uint8_t>(skill.kind));
        file.first = byRace(skill.first);
        file.second = byRace(skill.second);
        files.push_back(file);
    }
    SubSkillFile spells = subSkill(8, "Spells", demo::kNoItemKind, demo::kNoItemKind);
    spells.first = byRace({{262, 1}, {291, 2}, {293, 3}});
    files.push_back(spells);
    return files;
}

std::vector<SkillFile> demoSkills() {
    // A skill's id is its row here, 0 to 7, so a row inserted in the middle renumbers those after
    // it. Each sub-skill index from 0 to 8 appears in exactly one row, so a step leads back to a
    // single skill.
    const struct {
        const char* name;
        int8_t category;
        std::initializer_list<int32_t> subSkills;
    } skills[] = {
        {"Basic", 2, {0, 1}},     {"Survival", 1, {2}},      {"Spells", 1, {8}},
        {"Hand To Hand", 0, {3}}, {"Light Weapon", 0, {4}},  {"Heavy Weapon", 0, {5}},
        {"Dual Weapon", 0, {6}},  {"Ranged Weapon", 0, {7}},
    };
    std::vector<SkillFile> files;
    int32_t id = 0;
    for (const auto& skill : skills) {
        SkillFile file;
        file.id = id;
        file.ownerValue = id;
        file.name = skill.name;
        file.category = skill.category;
        int slot = 0;
        for (int32_t index : skill.subSkills) {
            // No bounds are checked here, so a row must not list more sub-skills than the array
            // holds; slots left over keep their default.
            file.subSkills[slot++] = index;
        }
        file.stepIconValue = demo::kIconSkill;
        files.push_back(file);
        ++id;
    }
    return files;
}

int32_t demoFirstStepLevel(int32_t skill, int32_t race) {
    const std::vector<SubSkillFile> subSkills = demoSubSkills();
    // Empty until a step is seen, because a start of 0 would beat every positive threshold. For
    // Hand To Hand the Hirudon thresholds 1, 2, 3, 2, 4 give 1, and the HumanM ones 2, 3, 4, 3, 5
    // give 2.
    std::optional<int32_t> lowest;
    for (const SkillFile& file : demoSkills()) {
        if (file.id != skill) {
            continue;
        }
        // Slots left over are visited too, so their default must not equal an index in use, or
        // that sub-skill's steps would count for this skill.
        for (int32_t index : file.subSkills) {
            for (const SubSkillFile& sub : subSkills) {
                if (sub.index != index) {
                    continue;
                }
                for (const auto* steps : {&sub.first, &sub.second}) {
                    for (const SubSkillStep& step : *steps) {
                        // The race is used as an array index without a check, so it must be a
                        // valid race index.
                        const int32_t threshold = step.thresholds[race];
                        lowest = std::min(lowest.value_or(threshold), threshold);
                    }
                }
            }
        }
    }
    // An unknown skill id also ends here with 0, the same answer as for a skill open from the
    // start.
    return lowest.value_or(0);
}

// Takes a full step id, not an action number: 1024 (action 64) is found in sub-skill 3 and returns
// skill 3, while a plain 64 means step 0 of action 4 and returns skill 0.
int32_t demoSkillOfStep(int32_t stepId) {
    const std::vector<SubSkillFile> subSkills = demoSubSkills();
    for (const SkillFile& skill : demoSkills()) {
        for (int32_t index : skill.subSkills) {
            for (const SubSkillFile& sub : subSkills) {
                if (sub.index != index) {
                    continue;
                }
                for (const auto* steps : {&sub.first, &sub.second}) {
                    for (const SubSkillStep& step : *steps) {
                        if (step.stepId == stepId) {
                            return skill.id;
                        }
                    }
                }
            }
        }
    }
    return -1;
}
