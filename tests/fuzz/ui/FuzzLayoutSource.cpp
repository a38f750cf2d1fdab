// Arbitrary bytes as a layout source: uilayout's reader either refuses them with a line number or
// compiles them into a layout file, whose own source compiles to the same bytes again.
#include "tools/uilayout/LayoutWorkbench.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static uilayout::LayoutWorkbench bench;
    if (!bench.Ready()) {
        return 0;
    }
    const std::string source(reinterpret_cast<const char*>(data), size);
    std::string layout;
    std::string error;
    if (!bench.Compile(source, &layout, &error)) {
        if (error.rfind("line ", 0) != 0) {
            __builtin_trap();
        }
        return 0;
    }
    std::string again;
    std::string recompiled;
    if (!bench.Decompile(layout, &again, &error) || !bench.Compile(again, &recompiled, &error) ||
        recompiled != layout) {
        __builtin_trap();
    }
    return 0;
}
