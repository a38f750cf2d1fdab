// The plants: sectors grown from a plants file of the writer over a flat map (the generator's seed,
// kinds and variants, a sector built twice, the density factor, the directory's checks), the ring of
// sectors around the viewer, the visibility rules, the mesh list, and the drawing by call log.

#include "world/Plants.h"
#include "engine/EngineGlobals.h"
#include "engine/Frame.h"
#include "engine/TextureManager.h"
#include "models/ModelArchive.h"
#include "models/StaticObject.h"
#include "platform/d3d8/D3D8NullBackend.h"
#include "tests/world/GameMapTestDevice.h"
#include "tools/plants/DemoPlants.h"
#include "tools/plants/PlantsFile.h"
#include "world/MapBoxes.h"
#include "world/PlantsMeshes.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <numbers>

namespace {

// Densities of given cells of sector (0, 0); every other cell is bare.
struct CellDensity {
    int x;
    int z;
    PlantCellDensities d;
};

PlantDensityMap cellsOf(std::vector<CellDensity> cells) {
    return [cells](int sx, int sz, int x, int z) {
        for (const CellDensity& c : cells) {
            if (sx == 0 && sz == 0 && c.x == x && c.z == z) {
                return c.d;
            }
        }
        return PlantCellDensities{};
    };
}

PlantDensityMap everywhere(PlantCellDensities d) {
    return [d](int sx, int sz, int, int) { return sx == 0 && sz == 0 ? d : PlantCellDensities{}; };
}

class PlantsTest : public GameMapTest {
protected:
    void SetUp() override {
        GameMapTest::SetUp();
        // Sector (0, 0) is flat ground at height 2.
        ASSERT_EQ(OpenFiles(flatMapFiles(2.0f)), EMF_OK) << m_Log;
        LoadAll();
        plants = std::make_unique<CPlants>(&Grid());
        std::fill(std::begin(plants->kindDensity), std::end(plants->kindDensity), 1.0f);
        for (int k = 0; k < CPlants::kKinds - 1; ++k) {
            plants->variantCount[k] = 1;
            for (float& d : plants->viewDistance[k]) {
                d = 1000.0f;
            }
        }
    }
    void TearDown() override {
        plants.reset();
        GameMapTest::TearDown();
    }

    std::string writePlants(const PlantDensityMap& densities) {
        const std::string path = m_Dir.file("map" + std::to_string(++serial) + ".xbm");
        // Every map of these tests grows plants in sector (0, 0) alone.
        const std::vector<uint8_t> bytes = encodePlantsFile(densities, 1);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::unique_ptr<PlantSector> grow(const PlantDensityMap& densities) {
        EXPECT_TRUE(plants->OpenFile(writePlants(densities).c_str()));
        return std::unique_ptr<PlantSector>(Logged([&] { return plants->NewSector(0, 0); }));
    }

    std::unique_ptr<CPlants> plants;
    // The view that the visibility tests give the plants.
    CFrustum frustum;
    int serial = 0;
};

// The kinds and variants the generator gives, worked out here from the numbers alone.
std::vector<uint8_t> expectedKinds(const CPlants& p, const std::vector<CellDensity>& cells) {
    std::vector<uint8_t> kinds;
    uint32_t state = 0; // sector (0, 0)
    for (int z = 0; z < 25; ++z) {
        for (int x = 0; x < 25; ++x) {
            PlantCellDensities d{};
            for (const CellDensity& c : cells) {
                if (c.x == x && c.z == z) {
                    d = c.d;
                }
            }
            float sums[12];
            float total = 0.0f;
            for (int k = 0; k < 12; ++k) {
                total += d[static_cast<size_t>(k)] * p.kindDensity[k] / 15.0f;
                sums[k] = total * p.densityFactor;
            }
            total = std::max(total, 1.0f);
            for (int a = 0; a < 8; ++a) {
                const uint32_t r1 = CPlants::NextRandom(state);
                state = CPlants::NextRandom(CPlants::NextRandom(r1));
                const float u = static_cast<float>(r1 >> 16) * total / 65535.0f;
                int kind = 0;
                while (kind < 12 && !(u < sums[kind])) {
                    ++kind;
                }
                if (kind == 12 || p.variantCount[kind] == 0) {
                    continue;
                }
                const int64_t b = r1 & 255;
                kinds.push_back(
                    static_cast<uint8_t>(kind * 16 + (p.variantCount[kind] - 1) * b * b * b / 16581375));
            }
        }
    }
    return kinds;
}

} // namespace

TEST_F(PlantsTest, WithoutDataASectorIsEmptyAndSeededByItsPlace) {
    CPlants bare(&Grid());
    std::unique_ptr<PlantSector> sector(Logged([&] { return bare.NewSector(5, 7); }));
    ASSERT_NE(sector, nullptr);
    EXPECT_EQ(sector->count, 0);
    EXPECT_EQ(bare.randomState, 5u + 34939u * 7u);
    EXPECT_NE(m_Log.find("NewSect(5,7)\n"), std::string::npos);
    EXPECT_EQ(bare.NewSector(103, 0), nullptr);
    EXPECT_EQ(bare.NewSector(0, -1), nullptr);
    CPlants gridless(nullptr);
    EXPECT_EQ(gridless.NewSector(0, 0), nullptr);
}

TEST_F(PlantsTest, EveryCellTriesEightTimesForAKindByItsDensityAndAVariantByItsCube) {
    plants->variantCount[0] = 15;
    plants->variantCount[3] = 3;
    const std::vector<CellDensity> cells = {
        {0, 0, {15, 0, 0, 15}},                         // two kinds, the sum 2
        {3, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 15}},  // kind 11 never grows
        {4, 2, {0, 7}},                                 // a sum below 1
        {10, 10, {15}},                                 // every attempt a plant
        {24, 24, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, // bare
    };
    const std::unique_ptr<PlantSector> sector = grow(cellsOf(cells));
    const std::vector<uint8_t> expected = expectedKinds(*plants, cells);
    ASSERT_EQ(sector->count, static_cast<int>(expected.size()));
    for (int i = 0; i < sector->count; ++i) {
        const PlantRecord& plant = sector->plants[i];
        EXPECT_EQ(plant.kind, expected[static_cast<size_t>(i)]) << i;
        EXPECT_NE(plant.kind >> 4, 11);
        // On the flat ground, upright, where the matrix puts it.
        EXPECT_FLOAT_EQ(plant.y, 2.0f);
        EXPECT_FLOAT_EQ(plant.world._42, 2.0f);
        EXPECT_NEAR(plant.world._22, 1.0f, 1e-5f);
    }
    EXPECT_GE(sector->count, 8 + 8);
}

TEST_F(PlantsTest, ASectorBuiltTwiceHoldsTheSamePlantsAtTheSamePlaces) {
    plants->alignToGround[0][0] = 1;
    ASSERT_TRUE(plants->OpenFile(writePlants(everywhere({9, 3})).c_str()));
    ASSERT_TRUE(Logged([&] { return plants->Move(0, 0); }));
    const PlantSector* first = plants->GetSector(1, 1);
    ASSERT_GT(first->count, 1000);
    std::vector<PlantRecord> before(first->plants, first->plants + first->count);
    plants->FreeSectors();
    ASSERT_TRUE(Logged([&] { return plants->Move(0, 0); }));
    const PlantSector* second = plants->GetSector(1, 1);
    ASSERT_EQ(second->count, static_cast<int>(before.size()));
    for (int i = 0; i < second->count; ++i) {
        EXPECT_EQ(second->plants[i].kind, before[static_cast<size_t>(i)].kind);
        EXPECT_EQ(second->plants[i].x, before[static_cast<size_t>(i)].x);
        EXPECT_EQ(second->plants[i].z, before[static_cast<size_t>(i)].z);
        EXPECT_EQ(second->plants[i].world, before[static_cast<size_t>(i)].world);
    }
}

TEST_F(PlantsTest, HalfTheDensityFactorGrowsAboutHalfThePlants) {
    const std::unique_ptr<PlantSector> full = grow(everywhere({15}));
    // Every attempt reaches the ground but those on the sector's far edges, which no segment covers.
    EXPECT_GE(full->count, 4990);
    plants->densityFactor = 0.5f;
    const std::unique_ptr<PlantSector> half = grow(everywhere({15}));
    EXPECT_NEAR(half->count, full->count / 2, 150);
}

TEST_F(PlantsTest, TheDirectoryRefusesMissingSizesAndEmptiesBlocksThatRunPastTheEnd) {
    const std::string path = writePlants(everywhere({15}));
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The last sector's block cut short: that sector reads as empty, the others as before.
    const std::string cut = m_Dir.file("cut.xbm");
    std::ofstream(cut, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size() - 10));
    ASSERT_TRUE(plants->OpenFile(cut.c_str()));
    EXPECT_EQ(plants->GetDirectorySize(102, 102), 0);
    EXPECT_GT(plants->GetDirectorySize(0, 0), 40);
    uint8_t data[CPlants::kDecodedBytes];
    EXPECT_FALSE(plants->LoadSectorData(data, 102, 102));
    EXPECT_TRUE(plants->LoadSectorData(data, 0, 0));
    // A file that ends after the first sector has no directory.
    const size_t first = 2 + (static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1]) << 8);
    const std::string shortFile = m_Dir.file("short.xbm");
    std::ofstream(shortFile, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(first));
    EXPECT_FALSE(Logged([&] { return plants->OpenFile(shortFile.c_str()); }));
    EXPECT_FALSE(plants->HasFile());
    EXPECT_EQ(plants->GetDirectorySize(0, 0), 0);
    EXPECT_FALSE(plants->LoadSectorData(data, 0, 0));
}

TEST_F(PlantsTest, TheRingKeepsWhatStaysGrowsOneSectorAFrameAndRebuildsAfterAJump) {
    CMapBoxes empty;
    CPlants ring(&empty);
    Logged([&] { return ring.Move(10, 10); });
    const PlantSector* before[3][3];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            before[r][c] = ring.GetSector(r, c);
            ASSERT_NE(before[r][c], nullptr);
            EXPECT_EQ(before[r][c]->x, 9 + c);
            EXPECT_EQ(before[r][c]->z, 9 + r);
        }
    }
    const auto built = [&ring] {
        int n = 0;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                n += ring.GetSector(r, c) != nullptr ? 1 : 0;
            }
        }
        return n;
    };
    EXPECT_TRUE(Logged([&] { return ring.Move(11, 10); }));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 2; ++c) {
            EXPECT_EQ(ring.GetSector(r, c), before[r][c + 1]);
        }
    }
    EXPECT_EQ(built(), 7);
    Logged([&] { return ring.Move(11, 10); });
    EXPECT_EQ(built(), 8);
    Logged([&] { return ring.Move(11, 10); });
    EXPECT_EQ(built(), 9);
    EXPECT_EQ(ring.GetSector(1, 2)->x, 12);
    // A jump builds all nine again.
    Logged([&] { return ring.Move(40, 40); });
    EXPECT_EQ(built(), 9);
    EXPECT_EQ(ring.GetSector(0, 0)->x, 39);
    // A viewer outside the sectors gets none.
    EXPECT_FALSE(Logged([&] { return ring.Move(-1, 5); }));
    int count = -1;
    ring.GetVisible(D3DXVECTOR3(20000.0f, 0.0f, 50.0f), &count);
    EXPECT_EQ(count, 0);
}

// A viewer far off the map, or at a place that is not a number, stands in no sector and sees no plants:
// its sector is worked out in floating point and kept to the map's border (a place of 1e12 overflowed
// the int).
TEST_F(PlantsTest, AViewerFarOffTheMapOrAtNoNumberSeesNoPlants) {
    CMapBoxes empty;
    CPlants ring(&empty);
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const D3DXVECTOR3 eyes[] = {{nan, 0.0f, 50.0f},   {50.0f, 0.0f, nan},   {inf, 0.0f, 50.0f},
                                {-inf, 0.0f, -inf},   {1e12f, 0.0f, 50.0f}, {50.0f, 0.0f, -1e12f},
                                {3e38f, 0.0f, 3e38f}, {-3e38f, nan, 50.0f}, {1e12f, 0.0f, -1e12f}};
    for (const D3DXVECTOR3& eye : eyes) {
        int count = -1;
        Logged([&] { return ring.GetVisible(D3DXVECTOR3(1050.0f, 0.0f, 1050.0f), &count); });
        ASSERT_NE(ring.GetSector(1, 1), nullptr);
        Logged([&] { return ring.GetVisible(eye, &count); });
        EXPECT_EQ(count, 0) << eye.x << " " << eye.z;
        EXPECT_EQ(ring.GetSector(1, 1), nullptr) << eye.x << " " << eye.z;
    }
}

TEST_F(PlantsTest, TheVisiblePlantsLieInTheViewWithinTheirDistanceAndAtMostThreeThousand) {
    ASSERT_TRUE(plants->OpenFile(writePlants(everywhere({15})).c_str()));
    // A wide view from the sector's near edge: most of its plants lie in it.
    const D3DXVECTOR3 eye(50.0f, 4.0f, 1.0f);
    const D3DXVECTOR3 at(50.0f, 4.0f, 60.0f);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 2.0f * std::numbers::pi_v<float> / 3.0f, 1.0f, 1.0f, 500.0f);
    frustum.Update(view * projection);
    plants->SetFrustum(&frustum);
    for (const float distance : {30.0f, 1000.0f}) {
        SCOPED_TRACE(distance);
        plants->viewDistance[0][0] = distance;
        int count = 0;
        PlantRecord* const* list = Logged([&] { return plants->GetVisible(eye, &count); });
        const PlantSector& sector = *plants->GetSector(1, 1);
        std::vector<const PlantRecord*> expected;
        for (int i = 0; i < sector.count && expected.size() < 3000; ++i) {
            const PlantRecord& p = sector.plants[i];
            const D3DXVECTOR3 point(p.x, p.y, p.z);
            const D3DXVECTOR3 away = point - eye;
            if (D3DXPlaneDotCoord(&frustum.GetPlane(5), &point) >= 0.0f &&
                D3DXPlaneDotCoord(&frustum.GetPlane(0), &point) >= -0.8f &&
                D3DXPlaneDotCoord(&frustum.GetPlane(1), &point) >= -0.8f &&
                D3DXVec3Length(&away) < distance) {
                expected.push_back(&p);
            }
        }
        ASSERT_EQ(count, static_cast<int>(expected.size()));
        EXPECT_GT(count, 10);
        EXPECT_LE(count, 3000);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(list[i], expected[static_cast<size_t>(i)]);
            const D3DXVECTOR3 away = D3DXVECTOR3(list[i]->x, list[i]->y, list[i]->z) - eye;
            EXPECT_FLOAT_EQ(list[i]->distance, D3DXVec3Length(&away));
        }
        if (distance > 100.0f) {
            EXPECT_EQ(count, 3000);
        }
    }
}

// The blocks of cells that cannot show are passed over: the list is still every plant that passes the
// tests, in the order the plants grew, and a narrow or short view tests few of them one by one.
TEST_F(PlantsTest, TheListingPassesOverBlocksOutOfViewAndListsWhatATestOfEveryPlantLists) {
    ASSERT_TRUE(plants->OpenFile(writePlants(everywhere({15, 15})).c_str()));
    const struct {
        const char* name;
        D3DXVECTOR3 eye, at;
        float fov, distance;
        bool few;
    } views[] = {
        {"wide along z", {50.0f, 4.0f, 1.0f}, {50.0f, 4.0f, 60.0f}, 2.0f, 1000.0f, false},
        {"narrow along -x from the middle", {50.0f, 4.0f, 50.0f}, {0.0f, 4.0f, 50.0f}, 0.5f, 1000.0f, true},
        {"short diagonal", {10.0f, 4.0f, 90.0f}, {60.0f, 4.0f, 40.0f}, 1.0f, 25.0f, true},
        {"down from above", {50.0f, 60.0f, 50.0f}, {50.0f, 0.0f, 52.0f}, 1.0f, 1000.0f, false},
        {"from a corner", {2.0f, 4.0f, 2.0f}, {100.0f, 4.0f, 100.0f}, 0.8f, 1000.0f, false},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        for (int k = 0; k < CPlants::kKinds; ++k) {
            std::fill(std::begin(plants->viewDistance[k]), std::end(plants->viewDistance[k]),
                      k == 1 ? v.distance / 2.0f : v.distance);
        }
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        D3DXMATRIX view, projection;
        D3DXMatrixLookAtLH(&view, &v.eye, &v.at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, v.fov, 1.0f, 1.0f, 500.0f);
        frustum.Update(view * projection);
        plants->SetFrustum(&frustum);
        int count = 0;
        PlantRecord* const* list = Logged([&] { return plants->GetVisible(v.eye, &count); });
        std::vector<const PlantRecord*> expected;
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column) {
                const PlantSector* sector = plants->GetSector(row, column);
                for (int i = 0; sector && i < sector->count && expected.size() < 3000; ++i) {
                    const PlantRecord& p = sector->plants[i];
                    const D3DXVECTOR3 point(p.x, p.y, p.z);
                    const D3DXVECTOR3 away = point - v.eye;
                    if (D3DXPlaneDotCoord(&frustum.GetPlane(5), &point) >= 0.0f &&
                        D3DXPlaneDotCoord(&frustum.GetPlane(0), &point) >= -0.8f &&
                        D3DXPlaneDotCoord(&frustum.GetPlane(1), &point) >= -0.8f &&
                        D3DXVec3Length(&away) < plants->viewDistance[p.kind >> 4][p.kind & 0x0F]) {
                        expected.push_back(&p);
                    }
                }
            }
        }
        ASSERT_EQ(count, static_cast<int>(expected.size()));
        EXPECT_GT(count, 10);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(list[i], expected[static_cast<size_t>(i)]) << i;
        }
        const int grown = plants->GetSector(1, 1)->count;
        if (v.few) {
            EXPECT_LT(plants->GetTestedPlants(), grown * 3 / 5);
        }
    }
}

TEST_F(PlantsTest, ARingSectorIsExaminedWhenOneOfItsCornersLiesWithinTwentyUnitsOfTheSides) {
    CMapBoxes empty;
    CPlants ring(&empty);
    ring.SetFrustum(&frustum);
    const D3DXVECTOR3 eye(1050.0f, 4.0f, 1030.0f);
    // The rule worked out here: a corner 100 units below the eye, on the near side's inner side and at
    // most the slack outside the right and left sides.
    const auto examined = [&](float slack) {
        int n = 0;
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                bool seen = r == 1 && c == 1;
                for (int cr = r; cr <= r + 1; ++cr) {
                    for (int cc = c; cc <= c + 1; ++cc) {
                        const D3DXVECTOR3 corner(100.0f * static_cast<float>(9 + cc), eye.y - 100.0f,
                                                 100.0f * static_cast<float>(9 + cr));
                        seen = seen || (D3DXPlaneDotCoord(&frustum.GetPlane(5), &corner) >= 0.0f &&
                                        D3DXPlaneDotCoord(&frustum.GetPlane(0), &corner) >= slack &&
                                        D3DXPlaneDotCoord(&frustum.GetPlane(1), &corner) >= slack);
                    }
                }
                n += seen ? 1 : 0;
            }
        }
        return n;
    };
    int slackMattered = 0;
    int fewer = 0;
    for (int degrees = 0; degrees < 360; degrees += 5) {
        SCOPED_TRACE(degrees);
        const float heading = static_cast<float>(degrees) * std::numbers::pi_v<float> / 180.0f;
        const D3DXVECTOR3 at = eye + D3DXVECTOR3(std::sin(heading), -0.2f, std::cos(heading));
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        D3DXMATRIX view, projection;
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, std::numbers::pi_v<float> / 6.0f, 1.0f, 1.0f, 500.0f);
        frustum.Update(view * projection);
        int count = 0;
        Logged([&] { return ring.GetVisible(eye, &count); });
        EXPECT_EQ(ring.GetExaminedSectors(), examined(-20.0f));
        slackMattered += examined(-20.0f) != examined(0.0f) ? 1 : 0;
        fewer += examined(-20.0f) < 9 ? 1 : 0;
    }
    EXPECT_GT(slackMattered, 0);
    EXPECT_GT(fewer, 0);
}

// ---- the mesh list ----

class PlantsMeshList : public PlantsTest {
protected:
    void SetUp() override {
        PlantsTest::SetUp();
        g_pPlants = plants.get();
    }
    void TearDown() override {
        meshes.reset();
        g_pPlants = nullptr;
        PlantsTest::TearDown();
    }
    std::unique_ptr<PlantsMeshes> meshes = std::make_unique<PlantsMeshes>();
};

TEST_F(PlantsMeshList, LinesGiveDistancesFlagsAndVariantCounts) {
    std::string text = "KIND_1 grass\nplants\\a.msh\nplants\\b.msh 55.5 0\nEND_KIND\nKIND_3\n";
    for (int i = 0; i < 16; ++i) {
        text += "plants\\x.msh 10 1\n";
    }
    text += "END_KIND\n";
    meshes->Parse(text);
    ASSERT_EQ(meshes->GetKinds().size(), 11u);
    EXPECT_EQ(plants->variantCount[0], 2);
    EXPECT_FLOAT_EQ(plants->viewDistance[0][0], 100.0f);
    EXPECT_EQ(plants->alignToGround[0][0], 1);
    EXPECT_FLOAT_EQ(plants->viewDistance[0][1], 55.5f);
    EXPECT_EQ(plants->alignToGround[0][1], 0);
    // More than 15 lines: no variants.
    EXPECT_EQ(plants->variantCount[2], 0);
    // A kind without a section keeps its place and has no meshes.
    EXPECT_EQ(meshes->GetKinds()[1]->kindIndex, 1);
    EXPECT_TRUE(meshes->GetKinds()[1]->meshes.empty());
    EXPECT_EQ(plants->variantCount[1], 0);
}

TEST_F(PlantsMeshList, KindTenIsReadAsKindZeroWhenKindOneIsMissing) {
    meshes->Parse("KIND_10 tall\nplants\\t.msh 33 0\nEND_KIND\n");
    EXPECT_EQ(plants->variantCount[0], 1);
    EXPECT_EQ(plants->variantCount[9], 1);
    EXPECT_FLOAT_EQ(plants->viewDistance[0][0], 33.0f);
}

TEST_F(PlantsMeshList, ALongNameIsCutAndAMissingListDrawsNothing) {
    const std::string longName(300, 'n');
    Logged([&] {
        meshes->Parse("KIND_1\n" + longName + " 20 1\nEND_KIND\n");
        return 0;
    });
    ASSERT_EQ(meshes->GetKinds()[0]->meshes.size(), 1u);
    EXPECT_EQ(std::string(meshes->GetKinds()[0]->meshes[0]->entryName), std::string(255, 'n'));
    EXPECT_NE(m_Log.find("cut to 255"), std::string::npos);
    // No archive: the list is missing.
    PlantsMeshes missing;
    EXPECT_FALSE(Logged([&] { return missing.Load(); }));
    EXPECT_NE(m_Log.find("Failed to open file plantsmeshes.txt\n"), std::string::npos);
    EXPECT_TRUE(missing.GetKinds().empty());
}

// ---- drawing ----

class PlantsDrawing : public PlantsMeshList {
protected:
    void SetUp() override {
        PlantsMeshList::SetUp();
        // The writer's grass tuft as the only mesh of kind 0, seen up to 100 units.
        std::vector<std::pair<std::string, std::vector<uint8_t>>> entries = {
            {"plantsmeshes.txt", bytesOf("KIND_1 grass\r\nplants\\grass_a.msh 100 1\r\nEND_KIND\r\n")}};
        for (GeneratedFile& file : makePlantMeshes()) {
            entries.emplace_back(file.name, std::move(file.bytes));
        }
        const std::string path = m_Dir.file("archive.dat");
        {
            CArchiveFile writer;
            ASSERT_TRUE(writer.Create(path.c_str(), 0));
            for (const auto& [name, bytes] : entries) {
                ASSERT_GE(writer.Append(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
            }
            ASSERT_TRUE(writer.Finish());
        }
        ASSERT_GE(archive.Open(path.c_str()), 0);
        g_pGameArchive = &archive;
        g_pTextureManager = &g_TextureManager;
        g_pD3DDevice = m_pDevice;
        ASSERT_TRUE(meshes->Load());
        ASSERT_TRUE(plants->OpenFile(writePlants(everywhere({15})).c_str()));
        const D3DXVECTOR3 at(50.0f, 4.0f, 60.0f);
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        D3DXMATRIX view, projection;
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, std::numbers::pi_v<float> / 4.0f, 1.0f, 1.0f, 500.0f);
        frustum.Update(view * projection);
        plants->SetFrustum(&frustum);
        g_vEyePosition = eye;
    }
    void TearDown() override {
        meshes.reset();
        g_TextureManager.releaseAll();
        g_pTextureManager = nullptr;
        g_pD3DDevice = nullptr;
        g_pGameArchive = nullptr;
        archive.Close();
        PlantsMeshList::TearDown();
    }
    static std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }
    D3D8NullBackend& backend() const { return static_cast<D3D8NullBackend&>(m_pDevice->backend()); }

    CArchiveFile archive;
    const D3DXVECTOR3 eye{50.0f, 4.0f, 10.0f};
};

TEST_F(PlantsDrawing, EveryPlantIsDrawnAtItsMatrixFadingOverTheLastFifthOfItsDistance) {
    ASSERT_EQ(plants->variantCount[0], 1);
    g_iDrawnFaces = 0;
    backend().clearLog();
    ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
    Logged([&] {
        meshes->Render();
        return 0;
    });
    ASSERT_EQ(m_pDevice->EndScene(), D3D_OK);
    EXPECT_EQ(m_Log.find("Failed to load texture"), std::string::npos) << m_Log;
    int count = 0;
    PlantRecord* const* list = plants->GetVisible(eye, &count);
    ASSERT_GT(count, 100);
    const PlantMesh& mesh = *meshes->GetKinds()[0]->meshes[0];
    ASSERT_NE(mesh.model, nullptr);
    const std::vector<const D3D8NullCall*> draws = backend().callsOf(D3D8NullCall::Kind::Draw);
    // Each drawn copy: culling off, its world matrix and its fade (the model's own state block sets its
    // addressing while it draws).
    int expected = 0;
    int fading = 0;
    size_t next = 0;
    for (int i = 0; i < count; ++i) {
        const float r = list[i]->distance / 100.0f;
        if (!(r < 1.0f)) {
            continue;
        }
        ++expected;
        ASSERT_LT(next, draws.size());
        const D3D8DrawState& state = draws[next]->state;
        EXPECT_EQ(std::memcmp(&state.transforms[D3DTS_WORLD], &list[i]->world, sizeof(D3DMATRIX)), 0) << i;
        EXPECT_EQ(state.renderStates[D3DRS_CULLMODE], static_cast<DWORD>(D3DCULL_NONE));
        // Opaque below 80 units; beyond, 85 units give alpha 191.
        const DWORD alpha = r < 0.8f ? 255 : static_cast<DWORD>((1.0f - (r - 0.8f) * 5.0f) * 255.0f);
        fading += r < 0.8f ? 0 : 1;
        EXPECT_EQ(state.renderStates[D3DRS_TEXTUREFACTOR], alpha << 24 | 0x00FFFFFF) << r;
        // One draw per material of the tuft.
        next += static_cast<size_t>(mesh.model->GetMaterialCount());
    }
    EXPECT_GT(expected, fading);
    EXPECT_GT(fading, 0);
    EXPECT_EQ(next, draws.size());
    EXPECT_EQ(g_iDrawnFaces, expected * mesh.model->GetTotalFaceCount());
    DWORD cull = 0;
    m_pDevice->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, static_cast<DWORD>(D3DCULL_CCW));
    // Stage 0 was clamped before the batch, and the batch's end restores it.
    DWORD u = 0;
    DWORD v = 0;
    m_pDevice->GetTextureStageState(0, D3DTSS_ADDRESSU, &u);
    m_pDevice->GetTextureStageState(0, D3DTSS_ADDRESSV, &v);
    EXPECT_EQ(u, static_cast<DWORD>(D3DTADDRESS_CLAMP));
    EXPECT_EQ(v, static_cast<DWORD>(D3DTADDRESS_CLAMP));
}

TEST_F(PlantsDrawing, HalfTheDensityHalvesTheDistancesAndGrowsTheSectorsAgain) {
    int count = 0;
    Logged([&] { return plants->GetVisible(eye, &count); });
    ASSERT_NE(plants->GetSector(1, 1), nullptr);
    meshes->SetDensity(0.5f);
    EXPECT_FLOAT_EQ(plants->viewDistance[0][0], 50.0f);
    EXPECT_EQ(plants->GetSector(1, 1), nullptr);
    // Device loss: the created models give up their buffers and make them again.
    Logged([&] {
        meshes->Render();
        return 0;
    });
    const PlantMesh& mesh = *meshes->GetKinds()[0]->meshes[0];
    ASSERT_NE(mesh.model, nullptr);
    meshes->InvalidateDeviceObjects();
    meshes->RestoreDeviceObjects();
    EXPECT_NE(mesh.model->GetMainBuffer(), nullptr);
}

// A camera turning round the player near a sector's corner takes the ring round the four sectors there,
// straight and across: once each sector of the 4 x 4 about the corner grew, the next rounds grow none.
TEST_F(PlantsTest, RoundsAboutACornerGrowEachSectorOnce) {
    ASSERT_TRUE(plants->OpenFile(writePlants(everywhere({9, 3})).c_str()));
    std::string grown;
    const auto lap = [&] {
        for (const auto& place : {std::pair{1, 1}, {2, 1}, {2, 2}, {1, 2}, {2, 1}, {1, 1}, {2, 2}, {1, 2}}) {
            for (int frame = 0; frame < 9; ++frame) {
                ASSERT_TRUE(Logged([&] { return plants->Move(place.first, place.second); }));
                grown += m_Log;
            }
        }
    };
    lap();
    EXPECT_NE(grown.find("NewSect(3,3)"), std::string::npos) << grown;
    for (int round = 0; round < 2; ++round) {
        grown.clear();
        lap();
        EXPECT_EQ(grown.find("NewSect("), std::string::npos) << round << ": " << grown;
    }
}

// Turning near a sector's edge moves the ring back and forth: a return takes back the sectors a shift
// let go of as they were instead of growing them again, at most sixteen are kept, and a sector grown
// under other settings (or after the sectors were freed) grows afresh.
TEST_F(PlantsTest, TheRingTakesBackTheSectorsAShiftLetGo) {
    ASSERT_TRUE(plants->OpenFile(writePlants(everywhere({9, 3})).c_str()));
    std::string grown; // the log of the moves since it was last cleared
    const auto moveTo = [&](int x, int z) {
        for (int frame = 0; frame < 9; ++frame) {
            ASSERT_TRUE(Logged([&] { return plants->Move(x, z); }));
            grown += m_Log;
        }
    };
    moveTo(1, 1);
    const PlantSector* left = plants->GetSector(0, 0);
    ASSERT_EQ(left->x, 0); // the only sector with plants
    ASSERT_GT(left->count, 1000);
    const std::vector<PlantRecord> before(left->plants, left->plants + left->count);
    moveTo(2, 1);
    EXPECT_EQ(plants->GetKeptSectors(), 3);
    grown.clear();
    moveTo(1, 1);
    EXPECT_EQ(grown.find("NewSect("), std::string::npos) << grown;
    EXPECT_EQ(plants->GetSector(0, 0), left);
    EXPECT_EQ(plants->GetKeptSectors(), 3); // the column at x = 3 now
    // Kept sectors hold what a fresh growth holds.
    const std::unique_ptr<PlantSector> fresh(Logged([&] { return plants->NewSector(0, 0); }));
    ASSERT_EQ(fresh->count, static_cast<int>(before.size()));
    for (int i = 0; i < fresh->count; ++i) {
        EXPECT_EQ(fresh->plants[i].kind, before[static_cast<size_t>(i)].kind);
        EXPECT_EQ(fresh->plants[i].world, before[static_cast<size_t>(i)].world);
    }
    // Round a corner: never more than sixteen are kept.
    for (const auto& [x, z] : {std::pair{2, 2}, {1, 2}, {2, 1}, {1, 1}}) {
        moveTo(x, z);
        EXPECT_LE(plants->GetKeptSectors(), CPlants::kKeptSectors);
    }
    // A sector grown under another density is grown again on return.
    moveTo(2, 1);
    plants->densityFactor = 0.5f;
    grown.clear();
    moveTo(1, 1);
    EXPECT_NE(grown.find("NewSect(0,0)"), std::string::npos);
    EXPECT_NEAR(plants->GetSector(0, 0)->count, static_cast<int>(before.size()) / 2, 150);
    // Freeing the sectors drops the kept ones too.
    plants->FreeSectors();
    EXPECT_EQ(plants->GetKeptSectors(), 0);
}
