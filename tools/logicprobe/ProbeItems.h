#pragma once
// The logic probe's item commands (see ProbeScript.h): characters' levels, attributes and skills,
// things given, equipped and taken off, the bonuses an item id draws and what a creature wears, and
// the server's earnings and new-thing records.

#include <cstdio>
#include <istream>
#include <string>

class OfflineWorld;

// Runs one item command; false when the command is not one of them or its arguments are bad.
bool runItemCommand(OfflineWorld& world, FILE* out, const std::string& command, std::istream& words);
