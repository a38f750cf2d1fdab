#pragma once
// The demo's item presets: weapons, a bow and its arrows, armour, a potion, a repairable and a fixed
// item, a ring with an on-equip step, and the presets of the sentinel things (1 and 16).

#include "tools/gamedata/PresetFileWriter.h"

#include <vector>

std::vector<PresetFile> demoPresets();
