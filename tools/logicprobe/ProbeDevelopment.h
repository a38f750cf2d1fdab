#pragma once
// The logic probe's character-development commands (see ProbeScript.h): experience weights and gains,
// the derived stats, the load factor and model presets given to creatures.

#include <cstdio>
#include <istream>
#include <string>

class OfflineWorld;

// Runs one development command; false when the command is not one of them or its arguments are bad.
bool runDevelopmentCommand(OfflineWorld& world, FILE* out, const std::string& command, std::istream& words);
