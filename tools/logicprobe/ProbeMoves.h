#pragma once
// The logic probe's movement commands: the step state of a creature (timer, turning, queued and
// pending steps, approach target) and setting up an approach to another creature.

#include <cstdio>
#include <istream>
#include <string>

class OfflineWorld;

// Runs one movement command; false when the command is not one of them or its arguments are bad.
bool runMoveCommand(OfflineWorld& world, FILE* out, const std::string& command, std::istream& words);
