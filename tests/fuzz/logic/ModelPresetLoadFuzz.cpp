// Feeds arbitrary bytes to the reader of ".acp" model presets: nothing is read past the entry, and the
// records kept fit into the bytes the entry holds behind its head.

#include "logic/ModelPreset.h"
#include "tests/fuzz/logic/FuzzEntry.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzEntry entry(data, size);
    ModelPreset preset;
    preset.LoadFrom(entry.File(), "fuzz.acp");
    const size_t kept = preset.m_FirstRecords.size() * 12 + preset.m_Textures.size() * 16 +
                        preset.m_ThirdRecords.size() * 12 + preset.m_Description.size() +
                        preset.m_Values.size() * 4;
    if (kept > 0 && kept + ModelPreset::kHeadSize > size) {
        __builtin_trap();
    }
    if (preset.m_szName[sizeof(preset.m_szName) - 1] != 0) {
        __builtin_trap();
    }
    return 0;
}
