#pragma once
// The shops' question to the game model: which hologram a shop shows. The shop hands its position;
// the game model finds the structure at the nearest ball of its sector grid and answers with that
// structure's hologram index. client/ installs the game model's answer at start-up; without one the
// answer is "no local player or world logic", and the shops keep their marks.

#include "platform/d3dx/d3dx8.h"

#include <cstdint>

enum class HologramAnswer {
    kFound,       // the index is the structure's hologram
    kNoStructure, // the nearest ball carries no structure (or there is no ball)
    kNoPlayer,    // no local player or no world logic
};

using HologramLookup = HologramAnswer (*)(const D3DXVECTOR3& shopPosition, int32_t& hologram);

void setHologramLookup(HologramLookup lookup);
// The installed lookup's answer; hologram is written only with kFound.
HologramAnswer lookupHologram(const D3DXVECTOR3& shopPosition, int32_t& hologram);
