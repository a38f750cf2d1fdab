#pragma once
// The world map's tiles of a generated terrain map: the client's world map is one 2048 x 2048 byte
// relief (column = x k, row = 2048 - z k, k = 0.19980487 map pixels per world unit) read from tiles of
// 128 x 128 bytes, "am_map\world1CCRR.am" (tile column CC, tile row RR, two digits each), 16,384 bytes,
// rows first. The writer samples the ground of emfGenerateMap's map at each pixel's middle and writes
// the tiles that hold ground; pixels off the map are 255, open ground (drawn see-through), as the
// client reads a tile the archive lacks.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

constexpr float kEmfWorldMapScale = 0.19980487f;
constexpr int kEmfWorldMapSize = 2048;
constexpr int kEmfWorldMapTile = 128;

// The relief value of a ground height: higher ground lighter (1 to 255).
uint8_t emfReliefValue(float height);
// The tile's archive entry name.
std::string emfWorldMapTileName(int column, int row);
// The tiles that hold ground of a map of columns x rows segments of 50 units, as archive entries.
std::vector<std::pair<std::string, std::vector<uint8_t>>> emfWorldMapTiles(int columns, int rows);
