// Arbitrary bytes as a layout file: a file the client reads whole decompiles into a source, and that
// source compiles to the layout writer's bytes of the file's records (the file itself when it was
// written so, apart from its line ends). A file the client does not read whole is refused with its
// reason.
#include "engine/MemFile.h"
#include "tools/uilayout/LayoutWorkbench.h"
#include "ui/LayoutRecord.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static uilayout::LayoutWorkbench bench;
    if (!bench.Ready()) {
        return 0;
    }
    std::vector<uint8_t> bytes(data, data + size);
    CMemFile file;
    file.Attach(bytes.data(), static_cast<int>(bytes.size()), false);
    LayoutFile layout;
    if (!parseLayoutFile(file, "fuzz", layout)) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string source;
    std::string error;
    if (!bench.Decompile(text, &source, &error)) {
        if (!layout.stopped && !layout.ranOut && error.find("byte 0") == std::string::npos) {
            __builtin_trap();
        }
        return 0;
    }
    std::string compiled;
    if (!bench.Compile(source, &compiled, &error) || compiled != writeLayoutRecords(layout)) {
        __builtin_trap();
    }
    return 0;
}
