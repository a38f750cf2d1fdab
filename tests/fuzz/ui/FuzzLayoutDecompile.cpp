// Arbitrary bytes as a layout file: a file the client reads whole decompiles into a source, and that
// source compiles to the layout writer's bytes of the file's records (the file itself when it was
// written so, apart from its line ends; else the decompile warns). A file the client does not read
// whole, or with a number outside the range of its type, is refused with its reason.
#include "engine/MemFile.h"
#include "tools/uilayout/LayoutWorkbench.h"
#include "ui/LayoutRecord.h"

#include <algorithm>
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
    std::string warning;
    if (!bench.Decompile(text, &source, &error, &warning)) {
        if (!layout.stopped && !layout.ranOut && layout.refusedNumbers == 0 &&
            error.find("byte 0") == std::string::npos) {
            __builtin_trap();
        }
        return 0;
    }
    std::string compiled;
    if (!bench.Compile(source, &compiled, &error) || compiled != writeLayoutRecords(layout)) {
        __builtin_trap();
    }
    // The warning says whether the file is those bytes.
    std::string lines(text);
    std::string again(compiled);
    for (std::string* bytes : {&lines, &again}) {
        bytes->erase(std::remove(bytes->begin(), bytes->end(), '\r'), bytes->end());
        while (!bytes->empty() && bytes->back() == '\n') {
            bytes->pop_back();
        }
    }
    if (warning.empty() != (lines == again)) {
        __builtin_trap();
    }
    return 0;
}
