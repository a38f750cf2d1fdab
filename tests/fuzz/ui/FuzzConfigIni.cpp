// "config.ini" text of any content through both readers; writing the settings read and reading the
// written text back must give the same settings.

#include "ui/ConfigIni.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    readSoundConfigText(text);
    readConfigIniText(text);
    const std::string written = configIniText();
    readConfigIniText(written);
    if (configIniText() != written) {
        std::abort();
    }
    return 0;
}
