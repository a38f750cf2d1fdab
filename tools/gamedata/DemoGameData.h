#pragma once
// The demo's game data: "logicinfo2.txt" in the game directory and the game-logic archive
// "data\profiles.dat" with the creature list, the index files of meshes, textures and icons, the
// action catalogue, the skills and sub-skills, the races, the item presets and the three chat dictionaries.

#include "tools/gamedata/ProfilesArchive.h"

#include <string>

// Every entry of the demo's "profiles.dat" (built on the first call).
const ProfilesArchive& demoProfilesArchive();
// Writes both files into the game directory; false with a message on standard error on failure.
bool writeDemoGameData(const std::string& gameDirectory);
