#pragma once
// Writes the skill data: the count entries (one int32), ".ssl" sub-skills (index, 16 bytes, item
// category and kind, 2 bytes, then two step lists: a count, the step ids and, for a count above 0, a
// row of 16 race thresholds per step) and ".skl" skills (a 132-byte record).

#include <cstdint>
#include <string>
#include <vector>

struct SubSkillStep {
    int32_t stepId;
    int32_t thresholds[16]; // by player race 0 to 15
};

struct SubSkillFile {
    int32_t index = 0; // the file is "<index + 1>.ssl"
    std::string name;  // 16 bytes
    uint8_t category = 0;
    uint8_t kind = 0;
    std::vector<SubSkillStep> first;
    std::vector<SubSkillStep> second;
};

struct SkillFile {
    int32_t id = 0; // the file is "<id + 1>.skl"
    int32_t ownerValue = 0;
    std::string name; // 16 bytes
    int8_t category = 0;
    int32_t subSkills[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t stepIconValue = 0;
};

std::vector<uint8_t> countFileBytes(int32_t count);
std::vector<uint8_t> subSkillFileBytes(const SubSkillFile& file);
std::vector<uint8_t> skillFileBytes(const SkillFile& file);
// A step with the same threshold for every race.
SubSkillStep stepForAllRaces(int32_t stepId, int32_t threshold);
