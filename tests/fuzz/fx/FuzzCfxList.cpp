// Compound-effect lists (".bfx") on arbitrary text, from "cfx.dat" and from disk: every line is read
// within its bounded fields; the named scripts do not exist, so nothing loads or runs.

#include "engine/ArchiveFile.h"
#include "engine/EngineGlobals.h"
#include "fx/CfxManager.h"
#include "fx/FxManager.h"
#include "tests/engine/TestFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Removed when the fuzzer exits.
const ScratchDir scratch("fuzz_bfx");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > (1u << 14)) {
        return 0;
    }
    const std::string archivePath = scratch.path("cfx.dat");
    const std::string listPath = scratch.path("list.bfx");
    {
        CArchiveFile writer;
        if (!writer.Create(archivePath.c_str(), 0) ||
            writer.Append("list.bfx", bytes, static_cast<uint32_t>(size)) < 0 || !writer.Finish()) {
            std::abort();
        }
    }
    FILE* file = std::fopen(listPath.c_str(), "wb");
    if (file == nullptr) {
        std::abort();
    }
    std::fwrite(bytes, 1, size, file);
    std::fclose(file);
    CArchiveFile archive;
    archive.Open(archivePath.c_str());
    g_pCfxArchive = &archive;
    FxManager manager;
    {
        CfxManager effects;
        effects.SetContext(&manager, nullptr);
        if (effects.LoadList("list.bfx", 1) != 1 || effects.LoadList(listPath.c_str(), 0) != 1 ||
            effects.EffectCount() != 0) {
            std::abort();
        }
        effects.UpdateEffects(0);
    }
    g_pCfxArchive = nullptr;
    manager.ReleaseAllEmitters();
    return 0;
}
