// An FX file's base part and a companion's first line on arbitrary bytes from a memory file: the
// reader refuses or reads within the data, and an accepted base part is written back unchanged
// (except the enabled field, which loading sets, and the names' forced terminators).

#include "engine/LittleEndian.h"
#include "engine/MemFile.h"
#include "fx/FxEmitter.h"
#include "fx/FxManager.h"
#include "fx/FxStream.h"
#include "tests/fx/FxTestEmitter.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    std::vector<uint8_t> copy(bytes, bytes + size);
    CMemFile file;
    file.Attach(copy.empty() ? nullptr : copy.data(), static_cast<int>(copy.size()), false);
    FxManager manager;
    FxTestEmitter emitter(&manager);
    // Inputs that begin with another type id are refused after four bytes; give most inputs ours.
    if (copy.size() >= 4 && copy[0] == 'T') {
        writeLeU32(copy.data(), kTestTypeId);
    }
    if (emitter.LoadFromArchive(file, 0) == 1) {
        uint8_t saved[FX_BASE_PART_SIZE];
        emitter.EncodeBasePart(saved);
        std::memcpy(saved + 176, copy.data() + 176, 4);
        saved[239] = copy[239];
        saved[279] = copy[279];
        if (std::memcmp(saved, copy.data(), FX_BASE_PART_SIZE) != 0) {
            std::abort();
        }
    }
    CMemFile companion;
    companion.Attach(copy.empty() ? nullptr : copy.data(), static_cast<int>(copy.size()), false);
    char line[1024];
    if (fxReadCompanionLine(companion, line)) {
        const size_t length = std::strlen(line);
        if (length == 0 || length >= sizeof(line) || std::strchr("\r\n \t", line[length - 1]) != nullptr) {
            std::abort();
        }
    }
    return 0;
}
