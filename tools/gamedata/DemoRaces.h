#pragma once
// The demo's races: the player races Hirudon and HumanM (composed of their default pieces and heads
// of the mesh index, with their start parameters for character creation) and the three wolves.

#include "tools/gamedata/RaceFileWriter.h"

#include <vector>

std::vector<RaceFile> demoRaces();
