/*
 * Writes presets in list order; the closing line appears even for an empty list.
 */
#include "tools/fxwriter/FxPresetsFile.h"

std::string fxPresetsText(const std::vector<FxPresetLine>& presets) {
    std::string text;
    for (const FxPresetLine& preset : presets) {
        text += std::to_string(preset.id) + " " + preset.fileName + "\r\n";
    }
    return text + "0\r\n";
}
