// The map display's arithmetic: the compass's turning and strip, the world map's texture coordinates, the
// place of a map texture in the world image with the player's marker, the texels of both maps (16- and
// 32-bit), the noise beyond the image and the creature triangles of the tactic map.

#include "screens/WorldMapDraw.h"

#include "platform/sys/CrtRand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr uint32_t kBlack16 = 0xF000;
constexpr D3DCOLOR kMarker32 = 0xFF123456;

// A texture's texels in memory with a guard band before and after, so that writes outside show.
class Texels {
public:
    Texels(int rows, bool wide, uint32_t fill = 0x1234)
        : m_iRows(rows), m_bWide(wide), m_Bytes(static_cast<size_t>(Pitch() * (rows + 2)), 0xAB) {
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < kMapTextureWidth; ++column) {
                View().Set(column, row, fill);
            }
        }
    }
    int Pitch() const { return kMapTextureWidth * (m_bWide ? 4 : 2) + 16; }
    MapTexels View() {
        MapTexels texels;
        texels.bits = m_Bytes.data() + Pitch();
        texels.pitch = Pitch();
        texels.wide = m_bWide;
        return texels;
    }
    uint32_t At(int column, int row) const {
        const uint8_t* line = m_Bytes.data() + static_cast<size_t>(Pitch() * (row + 1));
        return m_bWide ? reinterpret_cast<const uint32_t*>(line)[column]
                       : reinterpret_cast<const uint16_t*>(line)[column];
    }
    // The guard rows and the pad at the end of each row kept their bytes.
    bool GuardsIntact() const {
        const int used = kMapTextureWidth * (m_bWide ? 4 : 2);
        for (int row = 0; row < m_iRows + 2; ++row) {
            for (int b = 0; b < Pitch(); ++b) {
                const bool guard = row == 0 || row == m_iRows + 1 || b >= used;
                if (guard && m_Bytes[static_cast<size_t>(row * Pitch() + b)] != 0xAB) {
                    return false;
                }
            }
        }
        return true;
    }

private:
    int m_iRows;
    bool m_bWide;
    std::vector<uint8_t> m_Bytes;
};

std::vector<uint8_t> blankImage() {
    return std::vector<uint8_t>(kWorldImageBytes, 0);
}

uint32_t texel16(int value) {
    return static_cast<uint32_t>(value & 0xF0) << 8;
}

TEST(Compass, AHalfTurnAimsALittleBeyondPi) {
    CompassMotion motion;
    turnCompass(motion, kPi, 0.0f);
    EXPECT_FLOAT_EQ(motion.targetSpeed, 5.0f * 3.1515927f);
}

TEST(Compass, TurnsTheShortWayRoundAndEases) {
    struct Row {
        float shown;
        float heading;
        float target; // 5 e
    };
    const Row rows[] = {
        {0.0f, 1.0f, 5.0f},
        {-3.0f, 3.0f, 5.0f * (6.0f - 2.0f * kPi)}, // over +pi: the other way
        {3.0f, -3.0f, 5.0f * (2.0f * kPi - 6.0f)}, // over -pi
        {1.0f, 1.0f, 0.0f},
    };
    for (const Row& row : rows) {
        CompassMotion motion;
        motion.heading = row.shown;
        turnCompass(motion, row.heading, 0.0f);
        EXPECT_NEAR(motion.targetSpeed, row.target, 1e-4f) << row.shown << " to " << row.heading;
    }
    // Half a second at rest toward 1 radian: the speed grows by t (5 e - 2 speed), the heading moves
    // by the old speed.
    CompassMotion motion;
    motion.speed = 0.4f;
    turnCompass(motion, 1.0f, 0.5f);
    EXPECT_FLOAT_EQ(motion.heading, 0.2f);
    EXPECT_FLOAT_EQ(motion.speed, 0.4f + 0.5f * (5.0f - 0.8f));
}

TEST(Compass, SpeedIsHeldAtPiAndTheHeadingStaysWithinATurn) {
    CompassMotion motion;
    turnCompass(motion, 3.0f, 1.0f);
    EXPECT_FLOAT_EQ(motion.speed, kPi);
    motion.heading = 6.2f;
    motion.speed = 1.0f;
    turnCompass(motion, 6.2f, 1.0f);
    EXPECT_NEAR(motion.heading, std::fmod(7.2f, 2.0f * kPi), 1e-5f);
}

TEST(Compass, TheStripCentresEachHeading) {
    const std::pair<float, float> rows[] = {
        {0.0f, 0.3214286f}, {kPi / 2.0f, 0.5714286f}, {kPi, 0.8214286f}, {-kPi / 2.0f, 0.0714286f}};
    for (const auto& [heading, left] : rows) {
        EXPECT_NEAR(compassStripLeft(heading), left, 1e-5f) << heading;
        // The middle of the shown part: u = h / 2 pi + 0.5119.
        EXPECT_NEAR(compassStripLeft(heading) + kCompassStripWidth / 2.0f,
                    heading / (2.0f * kPi) + 0.5119048f, 1e-5f);
    }
}

TEST(WorldMapCoordinates, ZoomOneScrollsWithinATexel) {
    // c = 39.25, d = 10.5: a quarter and a half into the texel.
    const FRect coords = worldMapTexCoords(39.25f, 10.5f, 1.0f);
    EXPECT_FLOAT_EQ(coords.left, -0.75f / 256.0f);
    EXPECT_FLOAT_EQ(coords.right, 1.0f - 0.75f / 256.0f);
    EXPECT_FLOAT_EQ(coords.top, -0.5f / 128.0f);
    EXPECT_FLOAT_EQ(coords.bottom, -1.0f - 0.5f / 128.0f);
}

TEST(WorldMapCoordinates, ABelowOneZoomShowsTheMiddlePart) {
    const FRect coords = worldMapTexCoords(100.0f, 100.0f, 0.75f);
    EXPECT_FLOAT_EQ(coords.Width(), 0.5f);
    EXPECT_FLOAT_EQ(coords.left, 0.25f - 1.0f / 256.0f);
    EXPECT_FLOAT_EQ(coords.Height(), -0.5f);
}

TEST(WorldMapCoordinates, AboveOneTheWholeTextureScrollsSlower) {
    const FRect coords = worldMapTexCoords(100.5f, 100.0f, 1.5f);
    EXPECT_FLOAT_EQ(coords.Width(), 1.0f);
    EXPECT_FLOAT_EQ(coords.left, -0.5f / 1.5f / 256.0f);
    EXPECT_FLOAT_EQ(coords.Height(), -1.0f);
}

TEST(MapPlace, TheMarkerLeavesTheMiddleAtTheImageEdges) {
    struct Row {
        float c, d, inverse;
        float x, y;
        int column, row;
    };
    const Row rows[] = {
        {1000.0f, 1000.0f, 1.0f, 1000.0f, 1000.0f, 128, 64},
        {0.0f, 30.0f, 1.0f, 128.0f, 64.0f, 0, 30},            // the west edge: left of the middle
        {2040.0f, 2047.5f, 1.0f, 1920.0f, 1984.0f, 248, 127}, // the east and north edges
        {300.0f, 300.0f, 1.0f / 1.5f, 200.0f, 200.0f, 128, 64},
    };
    for (const Row& r : rows) {
        const MapPlace place = placeMap(r.c, r.d, r.inverse, 128.0f, 64.0f);
        EXPECT_FLOAT_EQ(place.x, r.x) << r.c;
        EXPECT_FLOAT_EQ(place.y, r.y) << r.d;
        EXPECT_EQ(place.markerColumn, r.column) << r.c;
        EXPECT_EQ(place.markerRow, r.row) << r.d;
    }
    EXPECT_LT(placeMap(0.0f, 500.0f, 1.0f, 128.0f, 64.0f).markerColumn, 128);
}

// A server's position may be anything: far points hold the texture at the image's edge with the marker
// just outside the texture (where it draws nothing), a point of no number counts as 0.
TEST(MapPlace, FarPointsAndPointsOfNoNumberHoldTheTextureInsideTheImage) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        float point;
        float inverse;
        float place;
        int marker;
    };
    const Row rows[] = {
        {1e12f, 1.0f, 1920.0f, 264}, {-1e12f, 1.0f, 128.0f, -8}, {kInf, 1.0f, 1920.0f, 264},
        {-kInf, 1.0f, 128.0f, -8},   {kNaN, 1.0f, 128.0f, 0},    {1e12f, 0.5f, 896.0f, 264},
        {kNaN, 0.5f, 128.0f, 0},     {3e9f, 1.0f, 1920.0f, 264}, {-3e9f, 0.25f, 128.0f, -8},
    };
    for (const Row& r : rows) {
        const MapPlace place = placeMap(r.point, r.point, r.inverse, 128.0f, 128.0f);
        EXPECT_FLOAT_EQ(place.x, r.place) << r.point << " at " << r.inverse;
        EXPECT_FLOAT_EQ(place.y, r.place) << r.point << " at " << r.inverse;
        EXPECT_EQ(place.markerColumn, r.marker) << r.point << " at " << r.inverse;
        EXPECT_EQ(place.markerRow, r.marker) << r.point << " at " << r.inverse;
    }
}

// Any place and any zoom fill the texture and nothing beyond it; what lies past the image is noise.
TEST(MapTexels, AnyPlaceAndZoomFillOnlyTheTexture) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    const std::vector<uint8_t> image = blankImage();
    for (float zoom : {1.0f, 1e30f, kInf, -kInf, kNaN, 0.0f, 3e6f}) {
        for (float point : {500.0f, 1e12f, -1e12f, kInf, kNaN}) {
            const float inverse = 1.0f / std::max(zoom, 1.0f);
            for (bool wide : {false, true}) {
                Texels world(kWorldMapRows, wide);
                fillWorldMap(image.data(), placeMap(point, point, inverse, 128.0f, 64.0f), zoom, world.View(),
                             kMarker32);
                EXPECT_TRUE(world.GuardsIntact()) << zoom << ", " << point;
                Texels tactic(kTacticMapRows, wide);
                const MapPlace place = placeMap(point, point, inverse, 128.0f, 128.0f);
                fillTacticMap(image.data(), place, zoom, tactic.View(), kMarker32);
                stampCreature(tactic.View(), tacticMapIndex(point, point, place, inverse));
                EXPECT_TRUE(tactic.GuardsIntact()) << zoom << ", " << point;
            }
        }
    }
}

// The marker's six by six texels about (column, row) with the hole of the given size.
bool inMarker(int column, int row, int markerColumn, int markerRow) {
    return column > markerColumn - 3 && column < markerColumn + 4 && row > markerRow - 3 &&
           row < markerRow + 4;
}

bool inHole(int column, int row, int markerColumn, int markerRow, int hole) {
    return column > markerColumn - hole && column < markerColumn + hole + 1 && row > markerRow - hole &&
           row < markerRow + hole + 1;
}

MapPlace placeAt(float x, float y, int markerColumn, int markerRow) {
    MapPlace place;
    place.x = x;
    place.y = y;
    place.markerColumn = markerColumn;
    place.markerRow = markerRow;
    return place;
}

TEST(WorldMapTexels, EachTexelIsTheMeanOfFourPixelsAndTheMarkerARing) {
    std::vector<uint8_t> image = blankImage();
    // Texel (M, O) reads image row 2048 - (O + 536) and column M + 372 with their neighbours east and
    // south: the bright pixel at row 1500, column 500 lies under texels 127 and 128 of rows 12 and 13.
    image[static_cast<size_t>(1500) * kWorldImageSize + 500] = 255;
    const MapPlace place = placeAt(500.0f, 600.0f, 20, 100);
    for (bool wide : {false, true}) {
        Texels texels(kWorldMapRows, wide);
        fillWorldMap(image.data(), place, 1.0f, texels.View(), kMarker32);
        for (int row = 0; row < kWorldMapRows; ++row) {
            for (int column = 0; column < kMapTextureWidth; ++column) {
                const bool lit = (column == 127 || column == 128) && (row == 12 || row == 13);
                // A quarter of 255, cut: 63; the value is 255 - 63.
                const int value = lit ? 192 : 255;
                uint32_t expected = wide ? static_cast<uint32_t>(value) << 24 : texel16(value);
                if (inMarker(column, row, 20, 100)) {
                    expected = inHole(column, row, 20, 100, 1) ? 0 : (wide ? kMarker32 : kBlack16);
                }
                ASSERT_EQ(texels.At(column, row), expected)
                    << column << ", " << row << (wide ? " (32-bit)" : "");
            }
        }
        EXPECT_TRUE(texels.GuardsIntact());
    }
}

TEST(WorldMapTexels, TexelsPastTheImageAreNoise) {
    const std::vector<uint8_t> image = blankImage();
    // With y = 64 the first texel row reads image row 2048, past the image: its 256 draws come first.
    const MapPlace place = placeAt(128.0f, 64.0f, 200, 100);
    crtSrand(77);
    std::vector<uint32_t> expected;
    for (int column = 0; column < kMapTextureWidth; ++column) {
        expected.push_back(texel16(255 - crtRand() % 255));
    }
    crtSrand(77);
    Texels texels(kWorldMapRows, false);
    fillWorldMap(image.data(), place, 1.0f, texels.View(), kMarker32);
    for (int column = 0; column < kMapTextureWidth; ++column) {
        EXPECT_EQ(texels.At(column, 0), expected[static_cast<size_t>(column)]) << column;
    }
    // Texel row 1 reads image row 2047, whose south neighbours lie past the image: noise too; row 2
    // reads inside (blank ground).
    EXPECT_EQ(texels.At(0, 2), kBlack16);
}

TEST(WorldMapTexels, AZoomAboveOneStepsThroughTheImage) {
    std::vector<uint8_t> image = blankImage();
    // At zoom 2 texel (M, O) reads column (M + x - 128) 2 and row 2048 - (O + y - 64) 2.
    image[static_cast<size_t>(2048 - 2 * (10 + 300 - 64)) * kWorldImageSize + 2 * (40 + 400 - 128)] = 200;
    Texels texels(kWorldMapRows, false);
    fillWorldMap(image.data(), placeAt(400.0f, 300.0f, 250, 120), 2.0f, texels.View(), kMarker32);
    EXPECT_EQ(texels.At(40, 10), texel16(255 - 50));
    EXPECT_EQ(texels.At(39, 10), kBlack16);
    EXPECT_EQ(texels.At(41, 10), kBlack16);
}

TEST(TacticMapTexels, OnePixelEachNoiseOutsideAndTheMarkerHoleBySize) {
    std::vector<uint8_t> image = blankImage();
    // Texel (M, O) reads column M + x - 128 of row 2048 - (O + y - 128).
    image[static_cast<size_t>(2048 - (30 + 1000 - 128)) * kWorldImageSize + (50 + 900 - 128)] = 100;
    const MapPlace place = placeAt(900.0f, 1000.0f, 128, 128);
    for (bool wide : {false, true}) {
        Texels texels(kTacticMapRows, wide);
        fillTacticMap(image.data(), place, 1.0f, texels.View(), kMarker32);
        EXPECT_EQ(texels.At(50, 30), wide ? 155u << 24 : texel16(155));
        EXPECT_EQ(texels.At(51, 30), wide ? 255u << 24 : kBlack16);
        const int hole = wide ? 2 : 1;
        for (int row = 120; row < 136; ++row) {
            for (int column = 120; column < 136; ++column) {
                if (inMarker(column, row, 128, 128)) {
                    const uint32_t ring = wide ? kMarker32 : kBlack16;
                    EXPECT_EQ(texels.At(column, row), inHole(column, row, 128, 128, hole) ? 0 : ring)
                        << column << ", " << row;
                }
            }
        }
        EXPECT_TRUE(texels.GuardsIntact());
    }
    // West of the image: value = a draw of the generator (not 255 less it).
    crtSrand(5);
    const int draw = crtRand() % 255;
    crtSrand(5);
    Texels texels(kTacticMapRows, false);
    fillTacticMap(image.data(), placeAt(0.0f, 1000.0f, 0, 128), 1.0f, texels.View(), kMarker32);
    EXPECT_EQ(texels.At(0, 0), texel16(draw));
}

TEST(TacticMapCreatures, TriangleEdgesClearInsideBlackNothingOutside) {
    // The triangle about g: rows dy = -2..2, columns dx = -2..dy; inside: (-1, 0), (-1, 1), (0, 1).
    const auto inside = [](int dx, int dy) { return dx > -2 && dx < dy && dy < 2; };
    struct Row {
        int index;
        const char* where;
    };
    const Row rows[] = {{10 * 256 + 10, "inside"},
                        {0, "top left"},
                        {65535, "bottom right"},
                        {255 * 256 + 1, "bottom edge"},
                        {3 * 256 + 255, "east edge: wraps to the next row"}};
    for (const Row& row : rows) {
        for (bool wide : {false, true}) {
            Texels texels(kTacticMapRows, wide, 0x1234);
            stampCreature(texels.View(), row.index);
            std::set<int> written;
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= dy; ++dx) {
                    const int t = row.index + 256 * dy + dx;
                    if (t < 0 || t > 65535) {
                        continue;
                    }
                    written.insert(t);
                    const uint32_t expected = inside(dx, dy) && !wide ? kBlack16 : 0;
                    EXPECT_EQ(texels.At(t % 256, t / 256), expected) << row.where << " " << dx << ", " << dy;
                }
            }
            for (int t = 0; t < 65536; ++t) {
                if (!written.count(t)) {
                    ASSERT_EQ(texels.At(t % 256, t / 256), 0x1234u) << row.where << " texel " << t;
                }
            }
            EXPECT_TRUE(texels.GuardsIntact()) << row.where;
        }
    }
}

TEST(TacticMapCreatures, IndexesOutsideTheTextureDrawNothing) {
    const MapPlace place = placeAt(500.0f, 500.0f, 128, 128);
    // A creature at the texture's middle; one far away lies outside.
    EXPECT_EQ(tacticMapIndex(500.0f / kWorldMapScale, 500.0f / kWorldMapScale, place, 1.0f), 128 * 256 + 128);
    EXPECT_EQ(tacticMapIndex(1e9f, 1e9f, place, 1.0f), -1);
    EXPECT_EQ(tacticMapIndex(0.0f, 0.0f, place, 1.0f), -1);
    Texels texels(kTacticMapRows, false, 0x1234);
    stampCreature(texels.View(), -1);
    stampCreature(texels.View(), 65536);
    for (int t = 0; t < 65536; ++t) {
        ASSERT_EQ(texels.At(t % 256, t / 256), 0x1234u);
    }
}

} // namespace
