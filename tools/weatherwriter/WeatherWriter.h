#pragma once
// The weather's files: the time settings in the current layout and the two older ones, the demo's day
// of hourly keys and six weather states, and the weather map picture as a TGA in either row order.

#include "tools/emfwriter/EMFPictures.h"

#include <cstdint>
#include <vector>

class Weather;

enum class TimeLayout {
    Current,  // 0xDEADBEEF, 1012 bytes
    NoClouds, // 0xDEADBACA, 868 bytes
    Oldest,   // no magic, 792 bytes
};

std::vector<uint8_t> encodeTimeSettings(const Weather& weather, TimeLayout layout);

// The demo's day: dark blue nights with a moon crossing the sky, warm dawn and dusk, a white noon and a
// sun that rises in the east and sets in the west; the states clear, cloudy, light rain, heavy rain,
// misty and storm.
void setDemoWeather(Weather& weather);

// An uncompressed TGA of the picture (rows top-down in the picture), stored top row first or bottom row
// first; 24 bits drop the alpha.
std::vector<uint8_t> encodeWeatherMapTga(const EMFPicture& picture, int bits, bool topFirst);

// A square weather map over a world of the given size: bluish grey fog, thin over the hills and dense and
// pale over the lake's rectangle (x0, z0) to (x1, z1).
EMFPicture demoWeatherMap(uint32_t size, float worldX, float worldZ, const float lake[4]);
