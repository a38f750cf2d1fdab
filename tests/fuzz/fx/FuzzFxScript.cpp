// The effect script's text reader on arbitrary text: it reads within the text, ends with at most a
// bounded message, and what it read writes back as text.

#include "fx/FxScript.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > (1u << 16)) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    FxScript script;
    script.SetText(text.c_str());
    if (const char* message = script.read()) {
        if (std::strlen(message) >= 256) {
            std::abort();
        }
    }
    std::string written;
    script.write(&written);
    return 0;
}
