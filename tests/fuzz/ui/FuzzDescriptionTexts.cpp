// The description texts over data from outside: a statistics description file of any bytes searched
// for every code the screens ask for, and item texts of any bytes (from preset files) for their title
// and the variant of any level. Every scan must stay inside its text.
#include "ui/DescriptionTexts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

const char* const kCodes[] = {"#LOA", "#EXP", "#HEA", "#STR", "#RFR", "#PAR", "#", "##", "#STR "};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const auto* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t length = size - 1;
    std::string description;
    for (const char* code : kCodes) {
        if (findStatDescriptionIn(bytes, length, code, &description) && description.size() >= length) {
            std::abort();
        }
    }
    const std::string text(bytes, length);
    const int level = static_cast<int8_t>(data[0]);
    std::string variant;
    if (pickTextVariant(level, text.c_str(), &variant) && variant.size() >= length) {
        std::abort();
    }
    if (thingTitle(text.c_str()).size() > 2047) {
        std::abort();
    }
    insertAllowedRaces(text.c_str(), data[0]);
    isValidLoginText(text.c_str());
    return 0;
}
