#pragma once
// The demo's action catalogue: one ".akt" file per action that has a handler (and the starting
// actions 183 to 186), with cooldowns, costs and parameters by handler family, animation and weight
// rows for the demo's races and creature types, gesture texts, and the icons and names of the steps a
// character can hold.

#include "tools/gamedata/ActionFileWriter.h"

#include <vector>

std::vector<ActionFile> demoActions();
