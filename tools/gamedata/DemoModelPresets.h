#pragma once
// The demo's model presets: the default (file 1) and the wolf with its grey and black variants, each
// with its level, attribute shares, derived-stat values and the texture record its mesh parts take.

#include "tools/gamedata/ModelPresetWriter.h"

#include <vector>

// In file order: the default first.
std::vector<ModelPresetFile> demoModelPresets();
