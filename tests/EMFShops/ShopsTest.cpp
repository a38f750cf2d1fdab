// The shops: the grid, the shop chunks and their refusals, the spheres, the cells' vertex buffers, the
// near cells, and the drawing by call log on the null back end (board, projectors, holograms, marks).

#include "EMFShops/EMFShops.h"
#include "engine/ArchiveFile.h"
#include "engine/D3DWrapper.h"
#include "engine/MemFile.h"
#include "engine/NearShopList.h"
#include "tests/emf_tools/EMFRenderTestDevice.h"
#include "tools/shopwriter/HoloWriter.h"
#include "tools/shopwriter/ShopWriter.h"
#include "world/TriMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

namespace {

// One triangle: positions 0, 1, 2, texture coordinates 0, 1, 2, colours 0, 1, 2, normals 0, 0, 0.
ShopSource triangleShop(float x, float z) {
    ShopSource shop;
    shop.position[0] = x;
    shop.position[2] = z;
    shop.sphereCentre[0] = x;
    shop.sphereCentre[1] = 5.0f;
    shop.sphereCentre[2] = z;
    shop.sphereRadius = 3.0f;
    ShopMeshSource& m = shop.mesh;
    m.positions = {x, 0, z, x + 1, 0, z, x, 1, z};
    m.texCoords = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    m.normals = {0.0f, 0.0f, -1.0f};
    m.colours = {0x00112233, 0x80445566, 0x00778899};
    m.faces = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 0, 0};
    return shop;
}

class ShopsTest : public EMFDeviceTest {
protected:
    // The shops file of these shops loaded on a map of the size; the load's result.
    bool Load(const std::vector<ShopSource>& sources, float sizeX = 1000.0f, float sizeZ = 1000.0f) {
        const std::string path = dir.file("kgb.shop");
        EXPECT_TRUE(writeShopsFile(path, sources));
        return shops.LoadFile(path.c_str(), sizeX, sizeZ);
    }
    bool LoadBytes(const std::vector<uint8_t>& bytes) {
        const std::string path = dir.file("raw.shop");
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return shops.LoadFile(path.c_str(), 1000.0f, 1000.0f);
    }
    bool Spheres(const std::vector<SphereSource>& spheres) {
        std::vector<uint8_t> bytes = encodeSpheresFile(spheres);
        CMemFile file;
        file.Attach(bytes.data(), static_cast<int>(bytes.size()), false);
        return shops.ReadSpheres(file);
    }
    void TearDown() override {
        shops.Free();
        EMFDeviceTest::TearDown();
    }
    MapScratchDir dir;
    CEMFShops shops;
};

TEST_F(ShopsTest, TheGridHasACellPer150UnitsRoundedUp) {
    struct Case {
        float size;
        int cells;
    };
    // Sizes that are no positive number give no cells; a map beyond what the grid holds is held to it.
    for (const Case c : {Case{1000.0f, 7}, Case{900.0f, 6}, Case{150.0f, 1}, Case{151.0f, 2}, Case{0.0f, 0},
                         Case{-150.0f, 0}, Case{std::numeric_limits<float>::quiet_NaN(), 0},
                         Case{150.0f * kMaxShopGridSide, kMaxShopGridSide}}) {
        shops.CreateGrid(c.size, 300.0f);
        EXPECT_EQ(shops.columns, c.cells) << c.size;
        EXPECT_EQ(shops.rows, 2);
        EXPECT_EQ(shops.cells.size(), static_cast<size_t>(c.cells * 2));
    }
    for (const float size :
         {150.0f * kMaxShopGridSide + 1.0f, 1e30f, std::numeric_limits<float>::infinity()}) {
        ::testing::internal::CaptureStderr();
        shops.CreateGrid(size, size);
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(shops.columns, kMaxShopGridSide) << size;
        EXPECT_EQ(shops.rows, kMaxShopGridSide) << size;
        EXPECT_NE(log.find("cells, the grid holds 256 !\n"), std::string::npos) << size;
    }
}

TEST_F(ShopsTest, AShopGoesToTheCellOfItsPositionTruncatedTowardsZero) {
    struct Case {
        float x;
        int column; // -1: the file fails
    };
    for (const Case c :
         {Case{150.0f, 1}, Case{-10.0f, 0}, Case{999.0f, 6}, Case{-200.0f, -1}, Case{1050.0f, -1}}) {
        ::testing::internal::CaptureStderr();
        const bool loaded = Load({triangleShop(c.x, 20.0f)});
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(loaded, c.column >= 0) << c.x;
        if (c.column >= 0) {
            ASSERT_EQ(shops.CellAt(c.column, 0)->shops.size(), 1u) << c.x;
            EXPECT_EQ(shops.CellAt(c.column, 0)->faceTotal, 1);
        } else {
            EXPECT_NE(log.find(":: shop :: error - invalid shop entry position - outside map !\n"),
                      std::string::npos);
            EXPECT_NE(log.find("SHOPS: failed to read shops from file !\n"), std::string::npos);
            EXPECT_TRUE(shops.shops.empty());
        }
    }
}

TEST_F(ShopsTest, ABadChunkFailsTheWholeFile) {
    const ShopSource good = triangleShop(10.0f, 10.0f);
    std::vector<std::vector<uint8_t>> files;
    // Another chunk type.
    std::vector<uint8_t> bytes = encodeShopsFile({good, good});
    bytes[4 + 4] = 0x01;
    files.push_back(bytes);
    // A chunk of size 0.
    bytes = encodeShopsFile({good});
    const std::vector<uint8_t> empty = {'C', 'H', 'N', 'K', 0, 0, 0x0A, 0, 0, 0, 0, 0};
    bytes.insert(bytes.end(), empty.begin(), empty.end());
    files.push_back(bytes);
    // Each count negative, and each too large for the chunk.
    for (int k = 0; k < 4; ++k) {
        for (int32_t count : {-5, 1000}) {
            ShopSource bad = good;
            bad.countOverride[k] = count;
            files.push_back(encodeShopsFile({good, bad}));
        }
    }
    // Each kind of index outside its array, and negative.
    for (int slot = 0; slot < 12; slot += 2) {
        for (int16_t index : {int16_t{-1}, int16_t{3}}) {
            ShopSource bad = good;
            bad.mesh.faces[static_cast<size_t>(slot)] =
                slot >= 9 ? static_cast<int16_t>(index == 3 ? 1 : -1) : index;
            files.push_back(encodeShopsFile({bad}));
        }
    }
    // A position, a sphere centre or a radius that is not a number.
    for (int field = 0; field < 3; ++field) {
        ShopSource bad = good;
        const float nan = std::numeric_limits<float>::quiet_NaN();
        (field == 0 ? bad.position[0] : field == 1 ? bad.sphereCentre[1] : bad.sphereRadius) = nan;
        files.push_back(encodeShopsFile({bad}));
    }
    // A chunk shorter than a shop's header.
    bytes = encodeShopsFile({good});
    bytes.resize(4 + 12 + 40);
    bytes[12] = 40;
    bytes[13] = bytes[14] = bytes[15] = 0;
    files.push_back(bytes);
    for (size_t i = 0; i < files.size(); ++i) {
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadBytes(files[i])) << i;
        ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(shops.shops.empty()) << i;
    }
    EXPECT_TRUE(LoadBytes(encodeShopsFile({good, good})));
    EXPECT_EQ(shops.CellAt(0, 0)->shops.size(), 2u);
}

TEST_F(ShopsTest, SpheresGoToTheCellsTheyReach) {
    shops.CreateGrid(1000.0f, 1000.0f);
    ASSERT_TRUE(Spheres({{10.0f, 1.0f, 10.0f, 40.0f, 7, 0}, {10.0f, 1.0f, 10.0f, 40.0f, 7, 0}}));
    int holding = 0;
    for (const ShopCell& cell : shops.cells) {
        holding += cell.spheres.empty() ? 0 : 1;
    }
    EXPECT_EQ(holding, 1);
    EXPECT_EQ(shops.CellAt(0, 0)->spheres.size(), 1u) << "the same record once";
    // Radius 41 around (300, 300): x and z from 259 to 341, the cells 1 and 2 in both directions.
    ASSERT_TRUE(Spheres({{300.0f, 0.0f, 300.0f, 41.0f, 8, 0}}));
    for (int row = 0; row < shops.rows; ++row) {
        for (int column = 0; column < shops.columns; ++column) {
            const bool inside = column >= 1 && column <= 2 && row >= 1 && row <= 2;
            const ShopCell* cell = shops.CellAt(column, row);
            EXPECT_EQ(!cell->spheres.empty() && cell->spheres.back().id == 8, inside) << column << "," << row;
        }
    }
    // A sphere as large as the map reaches every cell, clamped to the grid; one larger than the map is
    // refused, counted in the file's line, and the read goes on.
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(Spheres({{500.0f, 0.0f, 500.0f, 1e30f, 10, 0}, {500.0f, 0.0f, 500.0f, 2000.0f, 9, 0}}));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log,
              ":: sphere :: 1 spheres ignored - 1 larger than the map, 0 beyond the 65536 copies the grid "
              "holds !\n");
    for (const ShopCell& cell : shops.cells) {
        EXPECT_EQ(cell.spheres.back().id, 9);
    }
    // A record the grid holds from an earlier file is not taken again.
    ASSERT_TRUE(Spheres({{500.0f, 0.0f, 500.0f, 2000.0f, 9, 0}, {10.0f, 1.0f, 10.0f, 40.0f, 7, 0}}));
    EXPECT_EQ(shops.CellAt(0, 0)->spheres.size(), 2u);
    EXPECT_EQ(shops.CellAt(3, 3)->spheres.size(), 1u);
    // A small sphere outside the map, or one that is not a number, fails the read.
    EXPECT_FALSE(Spheres({{-500.0f, 0.0f, 10.0f, 5.0f, 1, 0}}));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(Spheres({{std::numeric_limits<float>::infinity(), 0.0f, 10.0f, 5.0f, 1, 0}}));
    ::testing::internal::GetCapturedStderr();
    // Another file's first bytes fail; bytes after the last whole record are ignored with a line.
    std::vector<uint8_t> bytes = encodeSpheresFile({{20.0f, 0.0f, 20.0f, 5.0f, 2, 0}});
    bytes.push_back(1);
    CMemFile file;
    file.Attach(bytes.data(), static_cast<int>(bytes.size()), false);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(shops.ReadSpheres(file));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("1 bytes after the last whole sphere"),
              std::string::npos);
    bytes[0] = 's';
    file.Attach(bytes.data(), static_cast<int>(bytes.size()), false);
    EXPECT_FALSE(shops.ReadSpheres(file));
    EXPECT_NE(shops.FindSphereAt(20.0f, 0.0f, 20.0f), nullptr);
    float distance = 0.0f;
    EXPECT_EQ(shops.NearestSphere(22.0f, 20.0f, 10.0f, &distance)->id, 2);
    EXPECT_FLOAT_EQ(distance, 4.0f);
}

// Large spheres are copied into every cell of their square: on the largest grid a file of a few
// hundred of them once took minutes and gigabytes. The grid takes copies up to its bound and refuses
// the spheres beyond it, counted in one line for the file (there was one for each); repeated records
// cost one look-up each.
TEST_F(ShopsTest, LargeSpheresStayWithinWhatTheGridHolds) {
    const float side = 150.0f * kMaxShopGridSide;
    shops.CreateGrid(side, side);
    const int64_t everyCell = int64_t{kMaxShopGridSide} * kMaxShopGridSide;
    const int fitting = static_cast<int>(kMaxLargeSphereEntries / everyCell);
    std::vector<SphereSource> spheres;
    for (int i = 0; i < 3 * fitting; ++i) {
        spheres.push_back({side / 2, 0.0f, side / 2, side, 100 + i, 0});
    }
    for (int i = 0; i < 2000; ++i) {
        spheres.push_back({side / 2, 0.0f, side / 2, side, 100, i}); // the first again (extra not compared)
    }
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(Spheres(spheres));
    const std::string log = ::testing::internal::GetCapturedStderr();
    int64_t entries = 0;
    for (const ShopCell& cell : shops.cells) {
        entries += static_cast<int64_t>(cell.spheres.size());
    }
    EXPECT_EQ(entries, fitting * everyCell);
    EXPECT_EQ(shops.largeSphereEntries, entries);
    const ShopCell* corner = shops.CellAt(kMaxShopGridSide - 1, kMaxShopGridSide - 1);
    ASSERT_EQ(corner->spheres.size(), static_cast<size_t>(fitting));
    EXPECT_EQ(corner->spheres.front().id, 100);
    EXPECT_EQ(corner->spheres.front().extra, 0) << "the first of the equal records";
    EXPECT_EQ(log, ":: sphere :: " + std::to_string(2 * fitting) +
                       " spheres ignored - 0 larger than the map, " + std::to_string(2 * fitting) +
                       " beyond the 65536 copies the grid holds !\n");
    // Small spheres still go in: each takes one cell.
    ASSERT_TRUE(Spheres({{10.0f, 0.0f, 10.0f, 5.0f, 1, 0}}));
    EXPECT_EQ(shops.CellAt(0, 0)->spheres.back().id, 1);
}

TEST_F(ShopsTest, TheCellBufferHoldsEachShopsCornersACBWithOpaqueColours) {
    ShopSource second = triangleShop(20.0f, 20.0f);
    second.mesh.faces.insert(second.mesh.faces.end(), {2, 1, 0, 2, 1, 0, 2, 1, 0, 0, 0, 0});
    ASSERT_TRUE(Load({triangleShop(10.0f, 10.0f), second}));
    ASSERT_TRUE(shops.CreateVertexBuffer(m_pDevice));
    const ShopCell* cell = shops.CellAt(0, 0);
    ASSERT_NE(cell->vertexBuffer, nullptr);
    EXPECT_EQ(cell->faceTotal, 3);
    EXPECT_EQ(shops.shops[0].firstVertex, 0);
    EXPECT_EQ(shops.shops[1].firstVertex, 3);
    BYTE* data = nullptr;
    ASSERT_EQ(cell->vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    const auto* v = reinterpret_cast<const ShopVertex*>(data);
    // Corners a, c, b of the first face.
    EXPECT_EQ(v[0].x, 10.0f);
    EXPECT_EQ(v[1].y, 1.0f);
    EXPECT_EQ(v[2].x, 11.0f);
    EXPECT_EQ(v[1].v, 1.0f);
    EXPECT_EQ(v[0].color, 0xFF112233u);
    EXPECT_EQ(v[1].color, 0xFF778899u);
    EXPECT_EQ(v[2].color, 0xFF445566u);
    EXPECT_EQ(v[0].nz, -1.0f);
    EXPECT_EQ(v[3].x, 20.0f);
    EXPECT_EQ(v[6].y, 1.0f); // the reversed face starts at its c
    cell->vertexBuffer->Unlock();
    EXPECT_EQ(shops.CellAt(1, 1)->vertexBuffer, nullptr) << "empty cells get none";
}

// Seen from the side a kiosk's normals point to, every face in the cell buffer runs clockwise: the
// device's front faces, which the shops' culling keeps.
TEST_F(ShopsTest, TheKiosksFacesTurnTheirFrontsOutwards) {
    ASSERT_TRUE(Load({kioskShop(50.0f, 2.0f, 60.0f, true)}));
    ASSERT_TRUE(shops.CreateVertexBuffer(m_pDevice));
    const ShopCell* cell = shops.CellAt(0, 0);
    ASSERT_NE(cell->vertexBuffer, nullptr);
    ASSERT_EQ(cell->faceTotal, 60) << "five boxes of six sides";
    BYTE* data = nullptr;
    ASSERT_EQ(cell->vertexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    const auto* v = reinterpret_cast<const ShopVertex*>(data);
    for (int face = 0; face < cell->faceTotal; ++face) {
        const ShopVertex* corner = v + 3 * face;
        const D3DXVECTOR3 a(corner[0].x, corner[0].y, corner[0].z);
        const D3DXVECTOR3 b(corner[1].x, corner[1].y, corner[1].z);
        const D3DXVECTOR3 c(corner[2].x, corner[2].y, corner[2].z);
        D3DXVECTOR3 front;
        // In left-handed coordinates this cross product points towards a viewer who sees a, b, c
        // clockwise.
        const D3DXVECTOR3 ab = b - a;
        const D3DXVECTOR3 ac = c - a;
        D3DXVec3Cross(&front, &ab, &ac);
        const D3DXVECTOR3 normal(corner[0].nx, corner[0].ny, corner[0].nz);
        EXPECT_GT(D3DXVec3Dot(&front, &normal), 0.0f) << face;
    }
    cell->vertexBuffer->Unlock();
}

TEST_F(ShopsTest, NearCellsAreTheNonEmptyOnesOfTheSquareWithClampedCorners) {
    ASSERT_TRUE(
        Load({triangleShop(10.0f, 10.0f), triangleShop(160.0f, 10.0f), triangleShop(980.0f, 980.0f)}));
    struct Case {
        float x, z, radius;
        int count;
    };
    // A place that is not a number, or far off the map, clamps to the border cells like any other (a NaN
    // once reached the cast to int, found no cell and the next line dereferenced it).
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Case c :
         {Case{0.0f, 0.0f, 100.0f, 1}, Case{0.0f, 0.0f, 200.0f, 2}, Case{-5000.0f, -5000.0f, 1.0f, 1},
          Case{500.0f, 500.0f, 5000.0f, 3}, Case{995.0f, 995.0f, 10.0f, 1}, Case{nan, nan, 10.0f, 1},
          Case{nan, 0.0f, 200.0f, 1}, Case{0.0f, 0.0f, nan, 1}, Case{inf, inf, 10.0f, 1},
          Case{-inf, -inf, 10.0f, 1}, Case{inf, 0.0f, 10.0f, 0}, Case{0.0f, 0.0f, inf, 3},
          Case{1e12f, 1e12f, 10.0f, 1}, Case{-1e12f, 3e38f, 10.0f, 0}, Case{3e38f, 3e38f, 3e38f, 3}}) {
        NearShopList near;
        EXPECT_EQ(shops.CollectNear(c.x, c.z, c.radius, near), c.count)
            << c.x << " " << c.z << " " << c.radius;
        EXPECT_EQ(near.count(), c.count);
        std::vector<ShopSphere*> spheres;
        shops.CollectSpheres(c.x, c.z, c.radius, spheres);
        EXPECT_TRUE(spheres.empty());
    }
    EXPECT_NE(shops.FindShopAt(160.0f, 0.0f, 10.0f), nullptr);
    EXPECT_EQ(shops.FindShopAt(160.0f, 1.0f, 10.0f), nullptr);
}

int g_Answer = kShopHologramFound;
int32_t g_Hologram = 12;
int query(const D3DXVECTOR3&, int32_t& hologram) {
    hologram = g_Hologram;
    return g_Answer;
}

class ShopsDrawTest : public ShopsTest {
protected:
    void SetUp() override {
        ShopsTest::SetUp();
        ShopSource holo = triangleShop(10.0f, 10.0f);
        holo.flags = kShopHologramFlag;
        ASSERT_TRUE(Load({holo, triangleShop(20.0f, 20.0f)}));
        ASSERT_TRUE(shops.CreateVertexBuffer(m_pDevice));
        // Stand-ins for the hologram meshes and textures.
        ASSERT_EQ(m_pDevice->CreateVertexBuffer(3 * 44, 0, 0, D3DPOOL_MANAGED, &shops.projectorBuffer),
                  D3D_OK);
        shops.projectorTriangles = 1;
        ASSERT_EQ(m_pDevice->CreateVertexBuffer(6 * 36, 0, 0, D3DPOOL_MANAGED, &shops.hologramBuffer),
                  D3D_OK);
        shops.hologramTriangles = 2;
        for (IDirect3DTexture8*& picture : shops.holoPictures) {
            ASSERT_EQ(m_pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &picture),
                      D3D_OK);
        }
        D3DXMATRIX viewProjection;
        D3DXMATRIX view;
        D3DXMATRIX projection;
        const D3DXVECTOR3 eye(10.0f, 5.0f, 0.0f);
        const D3DXVECTOR3 at(10.0f, 5.0f, 10.0f);
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        D3DXMatrixLookAtLH(&view, &eye, &at, &up);
        D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 1.0f, 1.0f, 500.0f);
        D3DXMatrixMultiply(&viewProjection, &view, &projection);
        frustum.Update(viewProjection);
        shops.CollectNear(10.0f, 10.0f, 50.0f, near);
        resetShopHoverCounter();
        g_Answer = kShopHologramFound;
        g_Hologram = 12;
    }
    D3D8NullBackend& backend() { return static_cast<D3D8NullBackend&>(m_pDevice->backend()); }
    std::vector<const D3D8NullCall*> Render(ShopHologramQuery q) {
        backend().clearLog();
        m_pDevice->BeginScene();
        shops.RenderShops(near, frustum, nullptr, q);
        m_pDevice->EndScene();
        return backend().callsOf(D3D8NullCall::Kind::Draw);
    }
    CFrustum frustum;
    NearShopList near;
};

TEST_F(ShopsDrawTest, ShopsThenAProjectorAndAHologramForAShopWhoseStructureIsFound) {
    m_pDevice->SetRenderState(D3DRS_ZBIAS, 3);
    const std::vector<const D3D8NullCall*> draws = Render(query);
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_EQ(draws[0]->primitiveCount, 1u);
    EXPECT_EQ(draws[0]->vertexOffset, 0u);
    EXPECT_EQ(draws[1]->vertexOffset, 3u * sizeof(ShopVertex));
    EXPECT_EQ(draws[2]->stride, 44u) << "the projector";
    EXPECT_EQ(draws[2]->primitiveCount, 1u);
    EXPECT_EQ(draws[2]->state.renderStates[D3DRS_ALPHABLENDENABLE], 0u);
    EXPECT_EQ(draws[3]->primitiveCount, 2u) << "the hologram";
    EXPECT_EQ(draws[3]->state.renderStates[D3DRS_ALPHATESTENABLE], 1u);
    EXPECT_EQ(draws[3]->state.renderStates[D3DRS_ALPHAREF], 1u);
    EXPECT_EQ(draws[0]->state.renderStates[D3DRS_ZBIAS], 10u);
    EXPECT_EQ(shops.shops[0].Mark(), kHologramShown);
    EXPECT_EQ(shops.shops[0].HologramNumber(), 12);
    EXPECT_EQ(shops.shops[1].Mark(), 0u) << "no hologram flag: untouched";
    // The saved states come back.
    DWORD zbias = 99;
    m_pDevice->GetRenderState(D3DRS_ZBIAS, &zbias);
    EXPECT_EQ(zbias, 3u);
}

TEST_F(ShopsDrawTest, NoStructureOrOutOfViewHidesAndNoPlayerKeepsTheMark) {
    g_Answer = kShopNoStructure;
    EXPECT_EQ(Render(query).size(), 2u);
    EXPECT_EQ(shops.shops[0].Mark(), kHologramHidden);
    g_Answer = kShopNoPlayer;
    shops.shops[0].SetMark(kHologramShown);
    shops.shops[0].SetHologramNumber(-1);
    // The mark stays: its hologram draws with picture 10 (the non-negative remainder of -1).
    EXPECT_EQ(Render(query).size(), 3u);
    EXPECT_EQ(shops.shops[0].Mark(), kHologramShown);
    EXPECT_EQ(Render(nullptr).size(), 3u);
    // Looking away: the sphere is outside the frustum.
    D3DXMATRIX away;
    D3DXMatrixTranslation(&away, 0.0f, 0.0f, 1000.0f);
    frustum.Update(away);
    g_Answer = kShopHologramFound;
    Render(query);
    EXPECT_EQ(shops.shops[0].Mark(), kHologramHidden);
}

TEST_F(ShopsDrawTest, TheHoverCounterRunsInStepsOfTwoAndWraps) {
    for (int frame = 0; frame < 180; ++frame) {
        EXPECT_EQ(shopHoverCounter(), 2 * frame);
        Render(query);
    }
    EXPECT_EQ(shopHoverCounter(), 0);
}

TEST_F(ShopsDrawTest, DrawingLeavesTheFileOnDiskUnchanged) {
    const std::string path = dir.file("kgb.shop");
    CMemFile before;
    ASSERT_TRUE(before.LoadFile(path.c_str()));
    for (int frame = 0; frame < 3; ++frame) {
        Render(query);
    }
    CMemFile after;
    ASSERT_TRUE(after.LoadFile(path.c_str()));
    ASSERT_EQ(before.GetSize(), after.GetSize());
    EXPECT_EQ(std::memcmp(before.GetData(), after.GetData(), static_cast<size_t>(before.GetSize())), 0);
    // Device loss: the blocks go and come back, the buffers stay.
    shops.ReleaseStateBlocks();
    EXPECT_EQ(shops.shopBlock, 0u);
    shops.InitStateBlocks();
    EXPECT_NE(shops.shopBlock, 0u);
    EXPECT_NE(shops.CellAt(0, 0)->vertexBuffer, nullptr);
    EXPECT_EQ(Render(query).size(), 4u);
}

// The game archive with the hologram entries, less the one named.
class HoloObjectsTest : public ShopsTest {
protected:
    void SetUp() override {
        ShopsTest::SetUp();
        g_D3DWrapper.m_pD3D = m_pD3D;
        g_D3DWrapper.m_pDevice = m_pDevice;
        m_pDevice->GetDisplayMode(&g_D3DWrapper.m_DisplayMode);
        shops.device = m_pDevice;
    }
    void TearDown() override {
        shops.Free();
        g_D3DWrapper.m_pD3D = nullptr;
        g_D3DWrapper.m_pDevice = nullptr;
        ShopsTest::TearDown();
    }
    CArchiveFile* Archive(const std::string& without) {
        const std::string path = dir.file("archive" + std::to_string(++serial) + ".dat");
        CArchiveFile writer;
        EXPECT_TRUE(writer.Create(path.c_str(), 0));
        EXPECT_TRUE(appendHoloEntries(writer, without));
        EXPECT_TRUE(writer.Finish());
        archive = std::make_unique<CArchiveFile>();
        archive->Open(path.c_str());
        return archive.get();
    }
    int serial = 0;
    std::unique_ptr<CArchiveFile> archive;
};

TEST_F(HoloObjectsTest, EveryEntryIsLoadedAndEachMissingOneFailsWithItsLine) {
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(shops.LoadHoloObjects(Archive(""), readHoloMesh2, readHoloMesh1));
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("::info:: loading ufo ... okay !\n"), std::string::npos) << log;
    EXPECT_NE(log.find("::info:: loading rotator ... okay !\n"), std::string::npos) << log;
    EXPECT_NE(log.find("::info:: creating ufo texture ... okay !\n"), std::string::npos) << log;
    EXPECT_NE(log.find("::info:: loading holo texture util_textures\\holo_11_inn_128x256_32 ... okay !\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("::info:: shops rendering data initialized succesfully !\n"), std::string::npos);
    EXPECT_EQ(shops.holoPictureCount, 11);
    EXPECT_EQ(shops.projectorTriangles, 6);
    EXPECT_EQ(shops.hologramTriangles, 2);
    for (const auto& [name, bytes] : holoArchiveEntries()) {
        shops.Free();
        shops.device = m_pDevice;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(shops.LoadHoloObjects(Archive(name), readHoloMesh2, readHoloMesh1)) << name;
        log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("not found in archive.dat\n"), std::string::npos) << name;
        EXPECT_EQ(log.find("initialized succesfully"), std::string::npos) << name;
    }
    shops.Free();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(shops.LoadHoloObjects(nullptr, readHoloMesh2, readHoloMesh1));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("ERROR: Archive was not opened."),
              std::string::npos);
}

} // namespace
