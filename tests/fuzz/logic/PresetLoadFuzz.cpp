// Feeds arbitrary bytes to the reader of ".eqp" item presets: nothing is read past the entry, and the
// lists hold no more entries than the entry could hold.

#include "logic/ThingPreset.h"
#include "tests/fuzz/logic/FuzzEntry.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzEntry entry(data, size);
    ThingPreset preset(1);
    preset.LoadFrom(entry.File(), "fuzz.eqp");
    if (preset.m_Effects.size() * 4 > size ||
        (preset.Text() != nullptr && std::strlen(preset.Text()) > size)) {
        __builtin_trap();
    }
    return 0;
}
