#pragma once
// What the probe's command families share: the creature a command names.

#include <initializer_list>
#include <istream>
#include <string>
#include <string_view>

class Model;
class OfflineWorld;

// The creature the next word names when the command is one of the family's; null for another command,
// a missing id or an unknown creature.
Model* commandCreature(OfflineWorld& world, const std::string& command,
                       std::initializer_list<std::string_view> family, std::istream& words);
