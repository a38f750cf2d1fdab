// Feeds arbitrary bytes to the race-file reader: nothing is read past the file, the name stays
// terminated and the text kept fits into the bytes behind the fixed fields.

#include "logic/Race.h"

#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exactly sized copy, so that a read past the end is caught by the address sanitizer.
    auto bytes = std::make_unique<uint8_t[]>(size);
    if (size > 0) {
        std::memcpy(bytes.get(), data, size);
    }
    Race race(3);
    const bool read = race.LoadFrom(bytes.get(), size, "fuzz.rac");
    if (race.m_szName[sizeof(race.m_szName) - 1] != 0) {
        __builtin_trap();
    }
    constexpr size_t kFixedFields = 1957 + 12;
    if (read && (size < kFixedFields || race.m_Start.Text.size() > size - kFixedFields)) {
        __builtin_trap();
    }
    return 0;
}
