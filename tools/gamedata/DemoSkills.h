#pragma once
// The demo's skills 0 to 7 and their sub-skills, with thresholds per player race.

#include "tools/gamedata/SkillFileWriter.h"

#include <vector>

std::vector<SubSkillFile> demoSubSkills();
std::vector<SkillFile> demoSkills();
