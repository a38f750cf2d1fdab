// Weather map entries: any bytes decode as a picture or are refused, without a read outside the entry,
// and a decoded map is sampled at its corners.

#include "world/Weather.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> entry(data, data + size);
    Weather weather;
    if (weather.LoadWeatherMap(entry.data(), entry.size())) {
        weather.worldSizeX = weather.worldSizeZ = 100.0f;
        for (float x : {0.0f, 99.99f}) {
            for (float z : {0.0f, 99.99f}) {
                weather.SampleWeatherMap(x, z);
            }
        }
    }
    return 0;
}
