#pragma once
// Picking and target selection over the player logic: the engine's picking takes its creature
// candidates from the player list and its world things from the map of piles; the target hot keys
// choose among the creature map.

#include "engine/InputStep.h"

void wirePlayerLogicPicking(InputHooks& input);
