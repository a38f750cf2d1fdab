#pragma once
// The text of "fxpresets.txt": one "id name" line per preset, ended by a line "0".

#include <cstdint>
#include <string>
#include <vector>

struct FxPresetLine {
    int32_t id;
    std::string fileName;
};

std::string fxPresetsText(const std::vector<FxPresetLine>& presets);
