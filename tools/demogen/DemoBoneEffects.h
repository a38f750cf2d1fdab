#pragma once
// The bone effects of the demo: the showcase's arm (its skeleton with a swing and the FX files of the
// fire on its hand and the trail of its blade, DemoContent.h) and the FX files that the creature
// projects' effect records name ("FXPresets\" + creature directory + file): a flame on the humanoids'
// heads, an orange weapon trail, a grey breath from the wolves' mouths.

#include "tools/demogen/DemoEffects.h"

#include <vector>

// For "archive.dat".
std::vector<DemoEntry> demoBoneEffectEntries();
