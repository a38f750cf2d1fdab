#pragma once
// The logic probe's race commands: the loaded races, and character creation on the local player (its
// race's start parameters reloaded, creation points spent and given back).

#include <cstdio>
#include <istream>
#include <string>

class OfflineWorld;

// Runs one race command; false when the command is not one of them or its arguments are bad.
bool runRaceCommand(OfflineWorld& world, FILE* out, const std::string& command, std::istream& words);
