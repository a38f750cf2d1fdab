// The world map's tiles of a generated map: which tiles hold ground, their names and sizes, each pixel
// the relief of the ground at its middle (k = 0.19980487 map pixels a unit, row 2048 - z k), pixels off
// the map open ground (255, as the client reads a missing tile), and the relief darker in the lake than
// on the hills.

#include "tools/emfwriter/EMFWorldMap.h"
#include "tools/emfwriter/EMFWriter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Tiles = std::map<std::string, std::vector<uint8_t>>;

Tiles tilesOf(int columns, int rows) {
    Tiles tiles;
    for (auto& [name, bytes] : emfWorldMapTiles(columns, rows)) {
        tiles[name] = bytes;
    }
    return tiles;
}

// The image pixel of the tiles, open ground where no tile is.
uint8_t imagePixel(const Tiles& tiles, int column, int row) {
    const auto tile = tiles.find(emfWorldMapTileName(column / 128, row / 128));
    return tile == tiles.end() ? 255 : tile->second[static_cast<size_t>((row % 128) * 128 + column % 128)];
}

uint8_t groundAt(int column, int row) {
    const float x = (static_cast<float>(column) + 0.5f) / kEmfWorldMapScale;
    const float z = (static_cast<float>(2048 - row) + 0.5f) / kEmfWorldMapScale;
    return emfReliefValue(emfGroundHeight(16, 16, x, z));
}

TEST(EMFWorldMap, TheDemoMapsTilesHoldItsGround) {
    const Tiles tiles = tilesOf(16, 16);
    ASSERT_EQ(tiles.size(), 4u);
    for (const char* name : {"am_map\\world10014.am", "am_map\\world10015.am", "am_map\\world10114.am",
                             "am_map\\world10115.am"}) {
        ASSERT_EQ(tiles.count(name), 1u) << name;
        EXPECT_EQ(tiles.at(name).size(), 16384u) << name;
    }
    // The 800 units: columns 0 to 159, rows 2047 down to 1889 (z k from 1 to 160).
    for (int row = 1889; row < 2048; row += 7) {
        for (int column = 0; column < 160; column += 5) {
            ASSERT_EQ(imagePixel(tiles, column, row), groundAt(column, row)) << column << ", " << row;
            ASSERT_GE(imagePixel(tiles, column, row), 1);
        }
    }
    // Off the map, in its tiles (the first three) and beyond them: open ground.
    for (const auto& [column, row] :
         {std::pair{160, 1950}, std::pair{255, 2000}, std::pair{40, 1888}, std::pair{0, 1800}}) {
        EXPECT_EQ(imagePixel(tiles, column, row), 255) << column << ", " << row;
    }
}

TEST(EMFWorldMap, ASmallerMapNeedsFewerTiles) {
    const Tiles tiles = tilesOf(8, 8);
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles.begin()->first, "am_map\\world10015.am");
}

TEST(EMFWorldMap, TheReliefIsLighterUpHillAndDarkInTheLake) {
    EXPECT_LT(emfReliefValue(30.0f), emfReliefValue(40.0f));
    EXPECT_EQ(emfReliefValue(-100.0f), 1);
    EXPECT_EQ(emfReliefValue(1000.0f), 255);
    float lake[4];
    emfLakeArea(16, 16, lake);
    const float middleX = (lake[0] + lake[2]) / 2.0f;
    const float middleZ = (lake[1] + lake[3]) / 2.0f;
    EXPECT_LT(emfGroundHeight(16, 16, middleX, middleZ), emfHillHeight(middleX, middleZ) - 2.0f);
    EXPECT_FLOAT_EQ(emfGroundHeight(16, 16, lake[0] - 10.0f, middleZ),
                    emfHillHeight(lake[0] - 10.0f, middleZ));
    const Tiles tiles = tilesOf(16, 16);
    const int column = static_cast<int>(middleX * kEmfWorldMapScale);
    const int row = 2048 - static_cast<int>(middleZ * kEmfWorldMapScale);
    EXPECT_LT(imagePixel(tiles, column, row), imagePixel(tiles, column - 15, row));
}

} // namespace
