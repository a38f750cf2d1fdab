// The reader of "fxpresets.txt" on arbitrary text: every preset it gives has a non-zero id and a path
// that fits the presets' 256-byte buffers and starts with the directory.

#include "fx/FxPresets.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    const std::string directory = "data\\fx\\";
    for (const FxPreset& preset : fxParsePresets(text, directory)) {
        if (preset.id == 0 || preset.path.size() >= 256 || preset.path.rfind(directory, 0) != 0) {
            std::abort();
        }
    }
    return 0;
}
