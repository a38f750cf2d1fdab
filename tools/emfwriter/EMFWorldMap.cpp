/*
 * Samples the generated ground once per pixel and packs the result into square byte tiles.
 * emfWorldMapTiles works out which tiles the map touches, fills them pixel by pixel through
 * pixelValue and names them with emfWorldMapTileName. Heights come from emfGroundHeight, so the
 * picture follows the same hills and lake bed as the terrain segments.
 */
#include "tools/emfwriter/EMFWorldMap.h"

#include "tools/emfwriter/EMFWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr float kSegmentSize = 50.0f;
// The heights of the generated ground lie around 25 to 52 units.
constexpr float kReliefLow = 10.0f;
constexpr float kReliefStep = 5.0f;

// Off the map: open ground, drawn see-through.
constexpr uint8_t kOpenValue = 255;

// The ground's value at the image pixel's middle, or open off the map.
uint8_t pixelValue(int columns, int rows, int column, int row) {
    const float x = (static_cast<float>(column) + 0.5f) / kEmfWorldMapScale;
    // Rows run against z: row 2047 samples z = 1.5 / k, about 7.5 units, and smaller rows lie
    // further along z.
    const float z = (static_cast<float>(kEmfWorldMapSize - row) + 0.5f) / kEmfWorldMapScale;
    const float extentX = static_cast<float>(columns) * kSegmentSize;
    const float extentZ = static_cast<float>(rows) * kSegmentSize;
    if (x < 0.0f || z < 0.0f || x >= extentX || z >= extentZ) {
        return kOpenValue;
    }
    return emfReliefValue(emfGroundHeight(columns, rows, x, z));
}

// The tiles (first, past the last) that the pixels from `low` to before `high` touch.
std::pair<int, int> tileSpan(float low, float high) {
    constexpr int kLastTile = kEmfWorldMapSize / kEmfWorldMapTile - 1;
    const int first = std::clamp(static_cast<int>(std::floor(low)) / kEmfWorldMapTile, 0, kLastTile);
    // The pixel before `high` is the last one touched. For 16 columns `high` is 159.84, so pixel
    // 159 in tile 1 is the last and the span is {0, 2}.
    const int last = std::clamp((static_cast<int>(std::ceil(high)) - 1) / kEmfWorldMapTile, 0, kLastTile);
    return {first, last + 1};
}

} // namespace

uint8_t emfReliefValue(float height) {
    // Height 25 gives 75 and height 52 gives 210. The lower clamp keeps 0 unused; from height 61
    // upwards the value stays at 255.
    const float value = (height - kReliefLow) * kReliefStep;
    return static_cast<uint8_t>(std::clamp(std::lround(value), 1L, 255L));
}

std::string emfWorldMapTileName(int column, int row) {
    char name[64];
    // Column 1, row 14 gives am_map\world10114.am.
    std::snprintf(name, sizeof(name), "am_map\\world1%.2i%.2i.am", column, row);
    return name;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> emfWorldMapTiles(int columns, int rows) {
    const float right = static_cast<float>(columns) * kSegmentSize * kEmfWorldMapScale;
    // The map stands on the image's bottom edge, so 16 rows start at pixel row 1888.16 and touch
    // tile rows 14 and 15.
    const float top =
        static_cast<float>(kEmfWorldMapSize) - static_cast<float>(rows) * kSegmentSize * kEmfWorldMapScale;
    const auto [firstColumn, endColumn] = tileSpan(0.0f, right);
    const auto [firstRow, endRow] = tileSpan(top, static_cast<float>(kEmfWorldMapSize));
    std::vector<std::pair<std::string, std::vector<uint8_t>>> tiles;
    for (int a = firstColumn; a < endColumn; ++a) {
        for (int r = firstRow; r < endRow; ++r) {
            std::vector<uint8_t> bytes(static_cast<size_t>(kEmfWorldMapTile) * kEmfWorldMapTile);
            for (int n = 0; n < kEmfWorldMapTile; ++n) {
                for (int m = 0; m < kEmfWorldMapTile; ++m) {
                    bytes[static_cast<size_t>(n) * kEmfWorldMapTile + static_cast<size_t>(m)] =
                        pixelValue(columns, rows, a * kEmfWorldMapTile + m, r * kEmfWorldMapTile + n);
                }
            }
            tiles.emplace_back(emfWorldMapTileName(a, r), std::move(bytes));
        }
    }
    return tiles;
}
