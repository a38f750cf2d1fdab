#pragma once
// Writer of DDS files for fixtures and demo data: the 128-byte header of one level (a FourCC format
// or 32-bit A8R8G8B8 masks) followed by the level's bytes, and a plain DXT1 block encoder.

#include <cstdint>
#include <vector>

// A DDS file of one level: the FourCC ("DXT1" ...) or null for 32-bit ARGB with alpha, and the level
// data as given (already in the file's layout). linearSize sets the header's linear-size flag.
std::vector<uint8_t> makeDds(uint32_t width, uint32_t height, const char* fourCC,
                             const std::vector<uint8_t>& data, bool linearSize = true);

// DXT1 blocks of an ARGB picture (rows top-down; width and height multiples of 4): per 4 x 4 block the
// brightest and darkest colours as the two end points and each texel at the nearest of the four
// colours between them. Alpha is ignored.
std::vector<uint8_t> encodeDxt1(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height);
