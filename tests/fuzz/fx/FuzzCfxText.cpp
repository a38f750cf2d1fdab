// Text compound-effect scripts on arbitrary text, read from a scratch file: the reader takes or refuses
// them, writes the binary form of a taken one beside it, and that form reads back.

#include "fx/CfxEffect.h"
#include "fx/FxManager.h"
#include "tests/engine/TestFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Removed when the fuzzer exits.
const ScratchDir scratch("fuzz_cfx");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > (1u << 14)) {
        return 0;
    }
    const std::string script = scratch.path("script.txt");
    const std::string binary = scratch.path("script.cfx");
    std::filesystem::remove(binary);
    FILE* file = std::fopen(script.c_str(), "wb");
    if (file == nullptr) {
        std::abort();
    }
    std::fwrite(bytes, 1, size, file);
    std::fclose(file);
    FxManager manager;
    {
        CfxEffect effect(&manager);
        if (effect.loadScript(script.c_str()) && (size == 0 || bytes[0] != '#')) {
            CfxEffect again(&manager);
            if (!again.loadBinary(binary.c_str()) || again.m_Commands.size() != effect.m_Commands.size()) {
                std::abort();
            }
        }
    }
    manager.ReleaseAllEmitters();
    return 0;
}
