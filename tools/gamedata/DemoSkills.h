#pragma once
// The demo's skills 0 to 7 and their sub-skills, with thresholds per player race.

#include "tools/gamedata/SkillFileWriter.h"

#include <cstdint>
#include <vector>

std::vector<SubSkillFile> demoSubSkills();
std::vector<SkillFile> demoSkills();
// The level at which the skill offers a character of the race its first step: the lowest threshold of
// the race among the steps of the skill's sub-skills (0 for a skill without steps).
int32_t demoFirstStepLevel(int32_t skill, int32_t race);
// The skill whose sub-skills list the step (either list), or -1: the skill a use of the step trains.
int32_t demoSkillOfStep(int32_t stepId);
