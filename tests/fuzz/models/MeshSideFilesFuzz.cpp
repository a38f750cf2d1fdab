// Feeds arbitrary text to the texture-list and injury-file readers (no texture manager: every name is
// parsed and none is loaded).

#include "engine/MemFile.h"
#include "models/MeshSideFiles.h"

#include <cstdint>
#include <cstring>

// Runs the two readers one after the other, the injury reader in both of its layouts. Their
// results are ignored, since rejecting the text is as good an outcome as accepting it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    // Gives each reader its own copy of the whole input, starting at its first byte. The length
    // passed on leaves out the spare byte.
    const auto attach = [&](CMemFile& file) {
        auto* buffer = new uint8_t[size + 1];
        std::memcpy(buffer, data, size);
        file.Attach(buffer, static_cast<int>(size), true);
    };
    {
        CMemFile file;
        attach(file);
        MeshMaterial materials[4];
        // The materials start with first textures 0 to 3 already set, so the reader meets filled
        // entries.
        for (int i = 0; i < 4; ++i) {
            materials[i].bHasFirst = 1;
            materials[i].iFirstId = i;
            materials[i].pFirst = std::make_unique<MeshTextureRef>(i);
        }
        std::vector<std::unique_ptr<MeshTextureRef>> textures;
        readTextureList(file, textures, materials, 4, nullptr, 1, true);
    }
    for (const bool perSlot : {true, false}) {
        CMemFile file;
        attach(file);
        // Declared inside the loop so that the second layout starts from new records.
        BodySlotInjuries records[22];
        readInjuries(file, records, perSlot, nullptr, 1, true);
    }
    return 0;
}
