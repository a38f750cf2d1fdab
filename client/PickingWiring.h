#pragma once
// Picking and target selection over the player logic: the engine's picking takes its creature
// candidates from the player list and its world things from the map of piles; the target hot keys
// choose among the creature map.

#include "engine/InputStep.h"

#include <cstdint>

void wirePlayerLogicPicking(InputHooks& input);

// Where the creature (or pile) of that id lies on the screen: the centre of its picking box as the
// camera projects it, in whole pixels. False when the player logic holds none of that id, when the
// creature is not one the picking takes (still without its mesh, or dead), or when the point falls
// outside the display.
bool creatureScreenPoint(int32_t id, int* x, int* y);
bool pileScreenPoint(int32_t id, int* x, int* y);
// Whether the player logic holds a creature of that id, alive or dead.
bool creatureInWorld(int32_t id);
// Whether the player logic holds a living creature of that id.
bool creatureAlive(int32_t id);
