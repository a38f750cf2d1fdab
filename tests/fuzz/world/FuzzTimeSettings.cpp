// Time settings files: any bytes give keys and states, read in whichever layout the first four bytes
// choose, without a read outside the file.

#include "engine/MemFile.h"
#include "world/Weather.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    CMemFile file;
    file.Attach(bytes.data(), static_cast<int>(bytes.size()), false);
    Weather weather;
    weather.ReadTimeSettings(file);
    weather.Update(0.0f, 0.0f);
    return 0;
}
