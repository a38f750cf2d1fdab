#pragma once
// The compound effects of the demo's "cfx.dat": the scripts of DemoContent.h's effects (their emitters
// the showcase FX files), the showcase's list "showcase.bfx", and each demo creature's list
// "<mesh name>.bfx" with the level rise and the consumable; and their sounds ("mfx\..." entries of
// "sounds.dat").

#include "tools/demogen/DemoEffects.h"

#include <vector>

std::vector<DemoEntry> demoCompoundEffects();
std::vector<DemoEntry> demoCompoundEffectSounds();
