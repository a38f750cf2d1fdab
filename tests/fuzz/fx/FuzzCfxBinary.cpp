// Binary compound-effect scripts on arbitrary bytes: the reader refuses or takes them within their
// bytes, and a taken script starts, runs a few frames with the particle manager and saves without fault.

#include "engine/MemFile.h"
#include "fx/CfxEffect.h"
#include "fx/FxManager.h"
#include "fx/FxStream.h"
#include "platform/sys/SysClock.h"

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
    {
        CfxEffect effect(&manager);
        FxMemStream in(file);
        if (effect.loadBinaryStream(in)) {
            effect.Start(0, nullptr, 0, nullptr, 0);
            // Frames as the game runs them: the script, then the particles, their deaths and the
            // children's puffs.
            for (int frame = 0; frame < 3; ++frame) {
                effect.Update(frame & 1);
                manager.Update(1.0);
            }
            CMemFile out;
            FxMemStream saved(out);
            effect.saveStream(saved);
        }
    }
    manager.ReleaseAllEmitters();
    return 0;
}
