// Feeds arbitrary bytes to the reader of the creature list: every path stays terminated inside its
// table entry, and the count read never passes the table.

#include "engine/MemFile.h"
#include "logic/CreatureTypes.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    CMemFile file;
    file.Attach(bytes.data(), static_cast<int>(bytes.size()), false);
    auto tables = std::make_unique<CreatureTypeTables>();
    const int count = readCreatureList(file, "creatures\\", *tables);
    if (count < 0 || count > CreatureTypeTables::kCount) {
        __builtin_trap();
    }
    for (const auto& path : tables->aszPaths) {
        if (std::memchr(path, 0, CreatureTypeTables::kPathSize) == nullptr) {
            __builtin_trap();
        }
    }
    return 0;
}
