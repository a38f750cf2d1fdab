// Arbitrary bytes as a layout source: uilayout's reader either refuses them with a line number or
// compiles them through the widgets into a layout file, which is then decompiled again.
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
    if (bench.Compile(source, &layout, &error)) {
        std::string again;
        bench.Decompile(layout, &again, &error);
    } else if (error.rfind("line ", 0) != 0) {
        __builtin_trap();
    }
    return 0;
}
