// The sector grid: sectors of positions, the balls file with its invalid balls, the influence maps,
// the 3 x 3 window moving over loaded sectors, the sector queries, the sector contents packets of our
// writer (applied, passed over exactly, cut short), hologram indexes, the nearest ball and the
// structure under a position, the shops' hologram lookup over the demo, and the influence zones.

#include "logic/ActionInstance.h"
#include "logic/BallManager.h"
#include "logic/Structure.h"
#include "tests/logic/StructureFixture.h"
#include "tools/gamedata/DemoStructures.h"
#include "tools/gamedata/StructureRecords.h"
#include "world/HologramLookup.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using demo::BallPlace;

constexpr int32_t kBuilding = demo::kBallTypeBuilding;

// A building ball in the middle of a sector, its id from the sector.
BallPlace sectorBall(int column, int row) {
    // Sectors are 200 wide, so sector (10, 10) gives id 1011 at (2100, 0, 2100). The 1 added to
    // the row keeps sector (0, 0) away from id 0, which the grid skips, and a row number plus one
    // stays below 100, so no two sectors share an id.
    return {column * 100 + row + 1,
            kBuilding,
            {static_cast<float>(column * 200 + 100), 0.0f, static_cast<float>(row * 200 + 100)},
            10.0f};
}

// The sector packet giving a sector's ball (sectorBall) a structure of the same id.
std::vector<uint8_t> sectorPacket(int column, int row) {
    // Ball and structure share one id, so a test can tell from the structure found in a cell which
    // sector it came from.
    const int32_t id = sectorBall(column, row).id;
    return structure::sectorContents(static_cast<uint16_t>(column), static_cast<uint16_t>(row),
                                     {{id, 5, 0, 0, 0, "sector " + std::to_string(id)}}, {{id, id}});
}

// The body of a message (after the type byte and the four unread bytes).
std::vector<uint8_t> body(const std::vector<uint8_t>& message) {
    // OnUpdateSector reads from here on, while Feed is given the whole message.
    return {message.begin() + structure::kBodyOffset, message.end()};
}

// The balls of the sectors of columns first to last and rows 9 to 11.
std::vector<BallPlace> ballsOfColumns(int first, int last) {
    std::vector<BallPlace> balls;
    for (int column = first; column <= last; ++column) {
        for (int row = 9; row <= 11; ++row) {
            balls.push_back(sectorBall(column, row));
        }
    }
    return balls;
}

// Column and row are those of the 3 x 3 window (0 to 2), not of the grid. The result is -1 both
// for a cell without a map and for one that holds any number of structures but one, so a leftover
// structure fails the comparison too.
int32_t structureIdOfCell(const BallManager& grid, int column, int row) {
    const StructureMap* cell = grid.Cell(column, row);
    return cell != nullptr && cell->Count() == 1 ? (*cell->begin())->m_iId : -1;
}

TEST(SectorGrid, SectorsOfCoordinates) {
    struct Row {
        float coordinate;
        bool inside;
        int sector;
    };
    // A sector includes its lower edge and excludes its upper one: 199.9 is in sector 0 and 200.0
    // in sector 1. The grid ends at 52 * 200 = 10400, which is already outside.
    const Row rows[] = {{0.0f, true, 0},           {199.9f, true, 0},
                        {200.0f, true, 1},         {10399.9f, true, 51},
                        {10400.0f, false, 0},      {-0.1f, false, 0},
                        {std::nanf(""), false, 0}, {std::numeric_limits<float>::infinity(), false, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.coordinate);
        // A value that no row expects, so a call that answers true without setting the sector is
        // noticed.
        int sector = -7;
        EXPECT_EQ(BallManager::SectorOf(row.coordinate, sector), row.inside);
        if (row.inside) {
            EXPECT_EQ(sector, row.sector);
        }
    }
}

class SectorGridTest : public StructureFixture {
protected:
    // Centres the window on sector (10, 10) and loads its nine sectors.
    void LoadWindowAround1010() {
        // The centre has to be set before the packets are fed, because a packet for a sector
        // outside the window is refused with 0 and the assertion below would fail.
        Grid().SetCenterSector(10, 10);
        for (int column = 9; column <= 11; ++column) {
            for (int row = 9; row <= 11; ++row) {
                // A failed assertion leaves only this helper; the calling test runs on.
                ASSERT_EQ(Feed(sectorPacket(column, row)), 1);
            }
        }
    }
};

TEST_F(SectorGridTest, ReadsTheBallsAndSkipsInvalidOnes) {
    Load(std::vector<BallPlace>{
        {1, kBuilding, {199.9f, 0.0f, 50.0f}, 2.0f},    // column 0
        {2, kBuilding, {200.0f, 0.0f, 50.0f}, 2.0f},    // column 1
        {3, kBuilding, {10400.0f, 0.0f, 50.0f}, 2.0f},  // column 52: skipped
        {4, kBuilding, {50.0f, 0.0f, 10400.0f}, 2.0f},  // row 52: skipped
        {5, kBuilding, {-1.0f, 0.0f, 50.0f}, 2.0f},     // outside the world
        {6, kBuilding, {50.0f, 0.0f, 50.0f}, 0.0f},     // no radius
        {0, kBuilding, {50.0f, 0.0f, 50.0f}, 2.0f},     // id 0
        {7, 0, {50.0f, 0.0f, 50.0f}, 2.0f},             // type 0
        {8, 16, {50.0f, 0.0f, 50.0f}, 30.0f},           // a core zone
        {9, kBuilding, {50.0f, 0.0f, 50.0f}, INFINITY}, // not finite
    });
    // Balls 1 and 8 are left of those placed at sector (0, 0). A core zone is kept among the
    // sector's balls and is listed in CoreZones as well.
    EXPECT_EQ(Grid().Balls(0, 0).Count(), 2);
    EXPECT_EQ(Grid().Balls(0, 0).Find(1)->m_iId, 1);
    EXPECT_EQ(Grid().Balls(0, 0).Find(8)->m_iId, 8);
    EXPECT_EQ(Grid().Balls(1, 0).Count(), 1);
    EXPECT_EQ(Grid().Balls(1, 0).Find(2)->m_iId, 2);
    // Balls 3 and 4 lie exactly on the far edge. They are dropped, not pushed back into the last
    // column or row.
    EXPECT_EQ(Grid().Balls(51, 0).Count(), 0);
    EXPECT_EQ(Grid().Balls(0, 51).Count(), 0);
    EXPECT_EQ(Grid().CoreZones().Count(), 1);
}

TEST_F(SectorGridTest, InfluenceZonesReachTheNeighbouringSectorsInsideTheGrid) {
    // The first zone spans only 50 to 150 and so stays within sector (0, 0), yet the sectors next
    // to it must list it too. Both zones sit in corner sectors, where some of the neighbours would
    // be column or row -1 or 52.
    Load(std::vector<BallPlace>{{1, 17, {100.0f, 0.0f, 100.0f}, 50.0f},
                                {2, 18, {10300.0f, 0.0f, 10300.0f}, 50.0f}});
    for (int row = 0; row < BallManager::kGridSize; ++row) {
        for (int column = 0; column < BallManager::kGridSize; ++column) {
            SCOPED_TRACE(testing::Message() << column << ", " << row);
            const bool first = column <= 1 && row <= 1;
            const bool last = column >= 50 && row >= 50;
            EXPECT_EQ(Grid().Influence(column, row).Count(), first || last ? 1 : 0);
        }
    }
}

TEST_F(SectorGridTest, MovingByOneKeepsTheSharedSectors) {
    // Column 12 has balls as well, but no packet for it is fed, so its cells must come up empty
    // after the move.
    Load(ballsOfColumns(9, 12));
    LoadWindowAround1010();
    // The window goes from columns 9 to 11 to columns 10 to 12. Columns 10 and 11 slide into cells
    // 0 and 1 with their structures and need no new packet; cell 2 starts as not loaded.
    Grid().SetCenterSector(11, 10);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(structureIdOfCell(Grid(), 0, row), sectorBall(10, 9 + row).id);
        EXPECT_EQ(structureIdOfCell(Grid(), 1, row), sectorBall(11, 9 + row).id);
        EXPECT_EQ(Grid().CellState(0, row), BallManager::kLoaded);
        EXPECT_EQ(Grid().Cell(2, row), nullptr);
        EXPECT_EQ(Grid().CellState(2, row), BallManager::kNotLoaded);
        // Column 9 left the window, and its balls must let go of their structures along with the
        // cell.
        EXPECT_EQ(Grid().Balls(9, 9 + row).Find(sectorBall(9, 9 + row).id)->m_pStructure, nullptr);
        // The balls of a kept sector must still point at their structure after its cell has
        // changed place.
        const Ball* kept = Grid().Balls(11, 9 + row).Find(sectorBall(11, 9 + row).id);
        ASSERT_NE(kept->m_pStructure, nullptr);
        EXPECT_EQ(kept->m_pStructure->m_iId, kept->m_iId);
    }
}

TEST_F(SectorGridTest, MovingByTwoClearsTheWindow) {
    const std::vector<BallPlace> balls = ballsOfColumns(9, 11);
    Load(balls);
    LoadWindowAround1010();
    // The old window (9 to 11) and the new one (11 to 13) have column 11 in common, but only a
    // move by one keeps anything; here that column is cleared as well.
    Grid().SetCenterSector(12, 10);
    for (int cell = 0; cell < BallManager::kCells; ++cell) {
        EXPECT_EQ(Grid().Cell(cell % 3, cell / 3), nullptr);
        EXPECT_EQ(Grid().CellState(cell % 3, cell / 3), BallManager::kNotLoaded);
    }
    for (const BallPlace& place : balls) {
        // Takes the sector back out of the id: 1011 / 100 is column 10 and 1011 % 100 - 1 is row
        // 10. The balls of column 11 are checked here too, although their sector is in the new
        // window.
        EXPECT_EQ(Grid().Balls(place.id / 100, place.id % 100 - 1).Find(place.id)->m_pStructure, nullptr);
    }
}

TEST_F(SectorGridTest, ScansAreASecondApartAndAskOnlyForSectorsWithBalls) {
    // With a ball in one sector only, the other eight of the window give nothing to ask for, so
    // each query must name this one.
    Load(std::vector<BallPlace>{sectorBall(10, 10)});
    // The query word holds the two sector numbers in its upper and lower 16 bits.
    const int32_t word = (10 << 16) | 10;
    world->m_dGameTime = 5.0;
    // Setting the centre asks at once, and the wait for the next scan runs from this time, 5.0.
    Grid().SetCenterSector(10, 10);
    EXPECT_EQ(Grid().m_bQueryPending, 1);
    EXPECT_EQ(Grid().m_iQueryWord, word);
    // The player logic sends the query and clears the flag; no answer comes.
    Grid().m_bQueryPending = 0;
    world->m_dGameTime = 5.999;
    Grid().QuerySector();
    EXPECT_EQ(Grid().m_bQueryPending, 0);
    // 6.0 is exactly one second after the first query and is enough. The same sector is asked for
    // again each time because it is still not loaded.
    for (double now : {6.0, 7.5, 9.0}) {
        world->m_dGameTime = now;
        Grid().QuerySector();
        EXPECT_EQ(Grid().m_bQueryPending, 1) << now;
        EXPECT_EQ(Grid().m_iQueryWord, word) << now;
        Grid().m_bQueryPending = 0;
    }
    // Once loaded, nothing is left to ask for.
    ASSERT_EQ(Feed(sectorPacket(10, 10)), 1);
    // Two seconds after the last query, so the missing question comes from the loaded sector and
    // not from the wait.
    world->m_dGameTime = 11.0;
    Grid().QuerySector();
    EXPECT_EQ(Grid().m_bQueryPending, 0);
}

TEST_F(SectorGridTest, AppliesAPacketToAnEmptyCell) {
    Load();
    Grid().SetCenterSector(1, 1);
    const std::vector<std::vector<uint8_t>> packets = demoSectorPackets();
    ASSERT_EQ(packets.size(), 2u);
    for (const std::vector<uint8_t>& packet : packets) {
        size_t end = 0;
        EXPECT_EQ(Feed(packet, &end), 1);
        // The handler must end exactly at the end of the packet, neither short of it nor beyond.
        EXPECT_EQ(end, packet.size());
    }
    EXPECT_EQ(Grid().CellState(1, 0), BallManager::kLoaded);
    EXPECT_EQ(Grid().CellState(1, 1), BallManager::kLoaded);
    const Ball* shop = Grid().Balls(1, 0).Find(demo::kBallShop);
    ASSERT_NE(shop->m_pStructure, nullptr);
    EXPECT_EQ(shop->m_pStructure->m_iId, demo::kStructureShop);
    EXPECT_EQ(shop->m_pStructure->m_iType, demo::kStructureTypeShop);
    EXPECT_STREQ(shop->m_pStructure->m_szName, demo::kShopName);
    EXPECT_EQ(shop->m_pStructure->m_iTexture2, demo::kHologramShop);
    EXPECT_EQ(shop->m_pStructure->m_pOwner, world.get());
    const Ball* tavern = Grid().Balls(1, 1).Find(demo::kBallTavern);
    ASSERT_NE(tavern->m_pStructure, nullptr);
    EXPECT_EQ(tavern->m_pStructure->m_iTexture2, demo::kHologramTavern);
    EXPECT_EQ(Grid().StructureOfBall(demo::kBallTavern), tavern->m_pStructure);
    // A known ball without a structure gives the same null as the unknown id 999.
    EXPECT_EQ(Grid().StructureOfBall(demo::kBallTownCore), nullptr);
    EXPECT_EQ(Grid().StructureOfBall(999), nullptr);
}

TEST_F(SectorGridTest, RefusedPacketsArePassedOverExactly) {
    Load();
    Grid().SetCenterSector(1, 1);
    // Loads the sector of the first row, which is then refused because its cell is already filled.
    ASSERT_EQ(Feed(sectorPacket(1, 1)), 1);
    struct Row {
        const char* name;
        int column;
        int row;
    };
    // The window around (1, 1) covers columns and rows 0 to 2, so column 3 lies in the grid but
    // outside the window, while 52 lies outside the grid itself.
    const Row rows[] = {
        {"loaded", 1, 1}, {"outside the window", 3, 1}, {"column 52", 52, 1}, {"row 52", 1, 52}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<uint8_t> refused = body(structure::sectorContents(
            static_cast<uint16_t>(row.column), static_cast<uint16_t>(row.row),
            {{77, 9, 1, 2, 0, "refused"}, {78, 9, 1, 2, 0, "refused"}}, {{1, 77}, {2, 78}, {3, 77}}));
        std::vector<uint8_t> bytes = refused;
        const std::vector<uint8_t> next = body(sectorPacket(0, 1));
        // A second packet follows directly. If the refused one were passed over by a byte too many
        // or too few, the second would be read from the wrong place and could not load sector (0,
        // 1).
        bytes.insert(bytes.end(), next.begin(), next.end());
        RecordReader reader(bytes.data(), bytes.size());
        EXPECT_EQ(Player().OnUpdateSector(reader), 0);
        EXPECT_EQ(reader.Position(), refused.size());
        EXPECT_EQ(Player().OnUpdateSector(reader), 1);
        EXPECT_EQ(reader.Position(), bytes.size());
        EXPECT_EQ(structureIdOfCell(Grid(), 0, 1), sectorBall(0, 1).id);
        // Emptied again, since the next row feeds the same sector and a loaded cell would refuse
        // it.
        Grid().ClearCell(0, 1);
    }
    EXPECT_EQ(structureIdOfCell(Grid(), 1, 1), sectorBall(1, 1).id);
}

TEST_F(SectorGridTest, APacketCutShortChangesNothing) {
    Load();
    Grid().SetCenterSector(1, 1);
    const std::vector<uint8_t> whole = body(demoSectorPackets()[0]);
    // Tries every cut from no bytes at all to one byte short of the whole. The answer -1 stands
    // apart from 0 for a refused packet and 1 for an applied one.
    for (size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
        RecordReader reader(cut.data(), cut.size());
        EXPECT_EQ(Player().OnUpdateSector(reader), -1);
        EXPECT_TRUE(reader.Failed());
        // A packet must be read to its end before the cell changes; otherwise a late cut would
        // leave a half-filled cell marked as loaded.
        EXPECT_EQ(Grid().CellState(1, 0), BallManager::kNotLoaded);
        EXPECT_EQ(Grid().Cell(1, 0), nullptr);
    }
}

TEST_F(SectorGridTest, IgnoresAssignmentsToUnknownBallsAndStructuresAndRepeatedStructures) {
    Load();
    Grid().SetCenterSector(1, 1);
    const int32_t tavern = demo::kBallTavern;
    // The assignments name in turn an unknown ball, an unknown structure, ball 0, structure 0 and
    // a ball of another sector. Each is passed over by itself, and the packet still counts as
    // applied.
    ASSERT_EQ(Feed(structure::sectorContents(
                  1, 1, {{600, 11, 0, 0, 0, "first"}, {600, 9, 0, 0, 0, "second"}},
                  {{999, 600}, {tavern, 999}, {0, 600}, {tavern, 0}, {demo::kBallShop, 600}})),
              1);
    // Structure 600 comes twice in the packet; the first record stays and the second is dropped.
    EXPECT_EQ(Grid().Cell(1, 1)->Count(), 1);
    EXPECT_STREQ(Grid().Cell(1, 1)->Find(600)->m_szName, "first");
    EXPECT_EQ(Grid().Balls(1, 1).Find(tavern)->m_pStructure, nullptr);
    // The shop's ball lies in another sector than the packet's.
    EXPECT_EQ(Grid().Balls(1, 0).Find(demo::kBallShop)->m_pStructure, nullptr);
}

TEST_F(SectorGridTest, HologramIndexesFromTextureNames) {
    Load(std::nullopt,
         std::vector<std::string>{"holo_12", "holo_00", "holo_01", "holo_07_tower", "wolf", "holo_"});
    struct Row {
        int32_t texture;
        int32_t hologram;
    };
    // Textures count from 1, so texture 1 is "holo_12". The index is the number in the name less
    // one: 12 gives 11, and 07 gives 6 whatever follows the digits. "holo_00" gives 0 and not -1,
    // and so do names without a number and textures outside the list, such as 7, 0 and -3.
    const Row rows[] = {{1, 11}, {2, 0}, {3, 0}, {4, 6}, {5, 0}, {6, 0}, {7, 0}, {0, 0}, {-3, 0}};
    Grid().SetCenterSector(1, 1);
    std::vector<structure::Record> records;
    for (const Row& row : rows) {
        records.push_back({static_cast<int32_t>(records.size() + 1), 5, 0, 0, row.texture, "holo"});
    }
    ASSERT_EQ(Feed(structure::sectorContents(1, 1, records, {})), 1);
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].texture);
        EXPECT_EQ(Grid().Cell(1, 1)->Find(static_cast<int32_t>(i + 1))->m_iTexture2, rows[i].hologram);
    }
}

TEST_F(SectorGridTest, TheStrictlyNearerBallWinsAndTheSurfaceCounts) {
    Load(std::vector<BallPlace>{{1, kBuilding, {300.0f, 0.0f, 300.0f}, 5.0f},
                                {2, kBuilding, {310.0f, 0.0f, 300.0f}, 5.0f}});
    float distance = 0.0f;
    EXPECT_EQ(Grid().FindNearestBall(D3DXVECTOR3(305.0f, 0.0f, 300.0f), distance), nullptr); // nothing loaded
    // With nothing found the distance is the root of FLT_MAX, so a caller has to look at the
    // returned ball first.
    EXPECT_EQ(distance, std::sqrt(FLT_MAX));
    Grid().SetCenterSector(1, 1);
    ASSERT_EQ(Feed(structure::sectorContents(1, 1, {{21, 5, 0, 0, 0, "a"}, {22, 5, 0, 0, 0, "b"}},
                                             {{1, 21}, {2, 22}})),
              1);
    struct Row {
        D3DXVECTOR3 at;
        int32_t ball;
        float distance;
        int32_t structure; // 0: none found
    };
    // Distances run to a ball's centre. At x 306 the first ball is 6 away and the second 4, so the
    // second wins. At z 305.5 the nearest ball is still reported, but 5.5 is more than its radius
    // of 5 and no structure is found.
    const Row rows[] = {
        {{305.0f, 0.0f, 300.0f}, 1, 5.0f, 21}, // as near to both: the first kept, on its surface
        {{306.0f, 0.0f, 300.0f}, 2, 4.0f, 22},
        {{300.0f, 0.0f, 305.5f}, 1, 5.5f, 0},  // just outside
        {{300.0f, 3.0f, 300.0f}, 1, 3.0f, 21}, // height counts
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ball);
        const Ball* ball = Grid().FindNearestBall(row.at, distance);
        ASSERT_NE(ball, nullptr);
        EXPECT_EQ(ball->m_iId, row.ball);
        EXPECT_FLOAT_EQ(distance, row.distance);
        const Structure* found = Grid().FindStructureAt(row.at, distance);
        EXPECT_EQ(found != nullptr ? found->m_iId : 0, row.structure);
    }
    // Outside the grid nothing is found and the window stays.
    EXPECT_EQ(Grid().FindStructureAt(D3DXVECTOR3(-5.0f, 0.0f, 300.0f), distance), nullptr);
    EXPECT_EQ(Grid().m_iCenterColumn, 1);
}

TEST_F(SectorGridTest, KiosksFindTheirStructuresHolograms) {
    Load();
    const D3DXVECTOR3 centre(demo::kTownCentre.x, demo::kTownCentre.y, demo::kTownCentre.z);
    float distance = 0.0f;
    // Nothing is loaded yet, but a lookup also centres the window on its position, which lets the
    // packets below be accepted.
    EXPECT_EQ(Grid().FindStructureAt(centre, distance), nullptr);
    for (const std::vector<uint8_t>& packet : demoSectorPackets()) {
        ASSERT_EQ(Feed(packet), 1);
    }
    setHologramLookup(structureHologram);
    struct Row {
        demo::Place at;
        HologramAnswer answer;
        int32_t hologram;
    };
    const Row rows[] = {{demo::kShopKioskPosition, HologramAnswer::kFound, demo::kHologramShop},
                        {demo::kTavernKioskPosition, HologramAnswer::kFound, demo::kHologramTavern},
                        {demo::kTownCentre, HologramAnswer::kNoStructure, -1}};
    for (const Row& row : rows) {
        // Reset for each row, so that the row without a structure shows that the lookup leaves the
        // value alone.
        int32_t hologram = -1;
        EXPECT_EQ(lookupHologram(D3DXVECTOR3(row.at.x, row.at.y, row.at.z), hologram), row.answer);
        EXPECT_EQ(hologram, row.hologram);
    }
    g_pPlayer = nullptr;
    int32_t hologram = -1;
    EXPECT_EQ(
        lookupHologram(D3DXVECTOR3(demo::kShopKioskPosition.x, 0.0f, demo::kShopKioskPosition.z), hologram),
        HologramAnswer::kNoPlayer);
    // The lookup function is set for the whole program, so it is taken out again before other
    // tests run.
    setHologramLookup(nullptr);
    EXPECT_EQ(lookupHologram(centre, hologram), HologramAnswer::kNoPlayer);
}

constexpr char kBegins[] = "You are now under influence of the Zezereza'v Iredu Deru.\n";
constexpr char kFades[] = "The influence of the Zezereza'v Iredu Deru fades.\n";

TEST_F(SectorGridTest, InfluenceZonesOfTheDemoTown) {
    Load();
    struct Row {
        float x;
        int flag;
        const char* text; // nullptr: none
    };
    // Along the east road: outside, the fading road, the gate, the centre and back out.
    const Row rows[] = {{340.0f, 0, nullptr}, {315.0f, 0, nullptr}, {302.0f, 0, nullptr},
                        {290.0f, 1, kBegins}, {200.0f, 1, nullptr}, {290.0f, 1, nullptr},
                        {302.0f, 1, nullptr}, {315.0f, 0, kFades},  {290.0f, 1, kBegins},
                        {340.0f, 0, nullptr}};
    Model& player = Player();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.x);
        // Cleared for each step, so the texts compared below belong to this move alone.
        services.chat.clear();
        player.m_vPos = D3DXVECTOR3(row.x, 0.0f, 200.0f);
        Grid().CheckSentinelInfluence(player);
        EXPECT_EQ(player.m_iCoreInfluence, row.flag);
        EXPECT_EQ(ChatTexts(),
                  row.text != nullptr ? std::vector<std::string>{row.text} : std::vector<std::string>{});
    }
    // Another creature's flag changes without a text.
    Model* wolf = world->AddCreature(100, demo::kCreatureWolf, D3DXVECTOR3(290.0f, 0.0f, 200.0f));
    services.chat.clear();
    Grid().CheckSentinelInfluence(*wolf);
    EXPECT_EQ(wolf->m_iCoreInfluence, 1);
    // The same move from 290 to 315 gave the player the fading text.
    wolf->m_vPos.x = 315.0f;
    Grid().CheckSentinelInfluence(*wolf);
    EXPECT_EQ(wolf->m_iCoreInfluence, 0);
    EXPECT_TRUE(services.chat.empty());
}

TEST_F(SectorGridTest, TheMotionUpdateTestsTheLocalCreatureOnly) {
    Load(std::nullopt, std::nullopt, D3DXVECTOR3(290.0f, 0.0f, 200.0f));
    // One unit from the player and just as far inside the zone, so its flag would also be set if
    // the update tested it.
    Model* wolf = world->AddCreature(100, demo::kCreatureWolf, D3DXVECTOR3(290.0f, 0.0f, 201.0f));
    // The test does not call CheckSentinelInfluence itself; the advance of the world has to reach
    // it.
    world->Advance(0.05f);
    EXPECT_EQ(Player().m_iCoreInfluence, 1);
    EXPECT_EQ(ChatTexts(), std::vector<std::string>{kBegins});
    EXPECT_EQ(wolf->m_iCoreInfluence, 0);
}

TEST_F(SectorGridTest, SectorQueryActionChecksItsWord) {
    Load();
    struct Row {
        uint32_t word;
        int answer;
    };
    // Each half of the word must be a sector number from 0 to 51. 0x00330000 holds 51 and 0 and
    // passes; 52 or 0xFFFF in either half gives 1.
    const Row rows[] = {{(10u << 16) | 10u, 0}, {(51u << 16) | 51u, 0}, {52u, 1},        {(52u << 16), 1},
                        {0xFFFF0000u, 1},       {0x0000FFFFu, 1},       {0x00330000u, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.word);
        int32_t params[3] = {static_cast<int32_t>(row.word), 0, 0};
        EXPECT_EQ(SectorQueryAction(&Player(), nullptr, params, nullptr), row.answer);
    }
    // Word 0 names sector (0, 0), so the refusal comes from the missing model.
    int32_t params[3] = {0, 0, 0};
    EXPECT_EQ(SectorQueryAction(nullptr, nullptr, params, nullptr), 1);
}

} // namespace
