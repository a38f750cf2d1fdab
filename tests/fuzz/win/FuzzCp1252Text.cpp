// Typed text: any bytes convert to Windows-1252 and back without reading outside them.
#include "platform/win/Cp1252.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string text = cp1252FromUtf8(input);
    if (text.size() > size) {
        abort();
    }
    // Every byte Windows-1252 defines goes to UTF-8 and comes back unchanged.
    if (cp1252FromUtf8(utf8FromCp1252(text)) != text) {
        abort();
    }
    return 0;
}
