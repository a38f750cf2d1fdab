// Feeds arbitrary bytes to the reader of ".eqp" item presets: nothing is read past the entry, and the
// lists hold no more entries than the entry could hold.

#include "engine/MemFile.h"
#include "logic/ThingPreset.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto bytes = std::make_unique<uint8_t[]>(size);
    if (size > 0) {
        std::memcpy(bytes.get(), data, size);
    }
    CMemFile file;
    file.Attach(bytes.get(), static_cast<int>(size), false);
    ThingPreset preset(1);
    preset.LoadFrom(file, "fuzz.eqp");
    if (preset.m_Effects.size() * 4 > size ||
        (preset.Text() != nullptr && std::strlen(preset.Text()) > size)) {
        __builtin_trap();
    }
    return 0;
}
