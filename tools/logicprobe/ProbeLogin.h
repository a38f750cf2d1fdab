#pragma once
// The probe's log-in: the local player as a PlayerClient reads the demo's character list, player record
// and own-character record (our writers), as the start-up stages will, and prints what it became; and a
// creature reads a wolf's appearance record.

#include <cstdio>
#include <istream>
#include <string>

class OfflineWorld;

// Runs one log-in command (see ProbeScript.h); false when the command is not one of them or its
// arguments are bad.
bool runLoginCommand(OfflineWorld& world, FILE* out, const std::string& command, std::istream& words);
