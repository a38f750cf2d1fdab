// FX files of every emitter type on arbitrary bytes: the factory makes the type the first word names,
// the file is read within its bytes (children included) and the emitter saves and is removed cleanly.

#include "engine/MemFile.h"
#include "fx/FxEmitter.h"
#include "fx/FxManager.h"
#include "fx/FxStream.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    std::vector<uint8_t> copy(bytes, bytes + size);
    CMemFile file;
    file.Attach(copy.empty() ? nullptr : copy.data(), static_cast<int>(copy.size()), false);
    FxManager manager;
    if (FxEmitter* emitter = manager.CreateByType(file)) {
        CMemFile out;
        FxMemStream stream(out);
        emitter->SaveToStream(stream);
        manager.DiscardEmitter(emitter);
    }
    manager.ReleaseAllEmitters();
    return 0;
}
