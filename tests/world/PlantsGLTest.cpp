// A tuft of the demo's grass standing on generated ground, drawn through the OpenGL back end on Mesa:
// seen from the side, the plants light up above the ground line in their leaves' green, and nothing is
// drawn beneath it.

#include "engine/EngineGlobals.h"
#include "engine/Frame.h"
#include "engine/TextureManager.h"
#include "tests/emf_tools/EMFRenderTestDevice.h"
#include "tests/platform/d3d8gl/D3D8GLTestDevice.h"
#include "tools/plants/DemoPlants.h"
#include "tools/plants/PlantsFile.h"
#include "world/GameMap.h"
#include "world/Plants.h"
#include "world/PlantsMeshes.h"

#include <fstream>
#include <numbers>

namespace {

// Even, so that the horizon falls between two rows, 31 and 32.
constexpr UINT kSize = 64;

// Builds the whole chain that drawing plants needs: a map for the ground height, a density file
// for where they grow and an archive with their mesh. The parts find each other through globals,
// so each global is set before the step that reads it.
class PlantsGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        createGLTestDevice(kSize, kSize, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, &d3d, &device);
        ASSERT_NE(device, nullptr);
        g_pEMFDevice = device;
        g_pD3DDevice = device;
        // Flat ground at height 2 under sector (0, 0).
        ASSERT_TRUE(emfWriteMap(m_Base, flatMapFiles(2.0f)));
        testing::internal::CaptureStderr();
        ASSERT_EQ(m_Map.Open(m_Base.c_str()), EMF_OK);
        for (int n = 0; n < m_Map.SegmentCount(); ++n) {
            m_Map.LoadSegment(n);
        }
        testing::internal::GetCapturedStderr();
        // Grass everywhere in the sector, the demo's tuft its only mesh.
        const std::vector<uint8_t> file = encodePlantsFile(
            [](int sx, int sz, int, int) {
                // Only sector (0, 0) has a sum of zero. With a kind density of 1, a value of 6 out
                // of 15 lets about 0.4 of the eight tries in each cell succeed, roughly three
                // plants a cell.
                return PlantCellDensities{static_cast<uint8_t>(sx + sz == 0 ? 6 : 0)};
            },
            1);
        std::ofstream(m_Plants, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        const std::string path = m_Dir.file("archive.dat");
        {
            // The inner block ends the writer's life before the same path is opened for reading.
            CArchiveFile writer;
            ASSERT_TRUE(writer.Create(path.c_str(), 0));
            // KIND_1 fills kind index 0, the one the density file grows. Its single line gives one
            // variant, seen up to 100 units and aligned to the ground.
            const std::string list = "KIND_1\r\nplants\\grass_b.msh 100 1\r\nEND_KIND\r\n";
            writer.Append("plantsmeshes.txt", list.data(), static_cast<uint32_t>(list.size()));
            for (const GeneratedFile& f : makePlantMeshes()) {
                writer.Append(f.name.c_str(), f.bytes.data(), static_cast<uint32_t>(f.bytes.size()));
            }
            ASSERT_TRUE(writer.Finish());
        }
        ASSERT_GE(m_Archive.Open(path.c_str()), 0);
        g_pGameArchive = &m_Archive;
        g_pTextureManager = &g_TextureManager;
        plants = std::make_unique<CPlants>(&m_Map.m_MapBoxes);
        // Must come before the mesh list is loaded, since reading the list writes the variant
        // counts and view distances into this object.
        g_pPlants = plants.get();
        ASSERT_TRUE(plants->OpenFile(m_Plants.c_str()));
        std::fill(std::begin(plants->kindDensity), std::end(plants->kindDensity), 1.0f);
        meshes = std::make_unique<PlantsMeshes>();
        ASSERT_TRUE(meshes->Load());
    }

    void TearDown() override {
        // Users go before what they use: the meshes before the textures and the archive pointer,
        // the plants before the map whose boxes they point to, and the device last.
        meshes.reset();
        plants.reset();
        g_pPlants = nullptr;
        g_TextureManager.releaseAll();
        g_pTextureManager = nullptr;
        g_pGameArchive = nullptr;
        m_Map.Close();
        g_pEMFDevice = nullptr;
        g_pD3DDevice = nullptr;
        releaseGLTestDevice(d3d, device);
    }

    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;

    // Declared before the two paths, whose initializers call it; members are initialized in order
    // of declaration.
    MapScratchDir m_Dir;
    std::string m_Base = m_Dir.file("kgb.gm");
    std::string m_Plants = m_Dir.file("map.xbm");
    CGameMap m_Map;
    CArchiveFile m_Archive;
    std::unique_ptr<CPlants> plants;
    std::unique_ptr<PlantsMeshes> meshes;
};

} // namespace

TEST_F(PlantsGLTest, GrassStandsOnTheGroundInItsLeavesGreen) {
    // The eye on the ground, looking along +z over the sector: the ground line is the picture's middle
    // row.
    const D3DXVECTOR3 eye(50.0f, 2.0f, 20.0f);
    const D3DXVECTOR3 at(50.0f, 2.0f, 60.0f);
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    // A right angle of view on a square picture: a plant 1 unit tall at 10 units' distance rises
    // about 32 / 10, or 3 rows, above the middle. The far plane at 200 lies beyond the plants' 100
    // units.
    D3DXMatrixPerspectiveFovLH(&projection, std::numbers::pi_v<float> / 2.0f, 1.0f, 0.5f, 200.0f);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    CFrustum frustum;
    frustum.Update(view * projection);
    plants->SetFrustum(&frustum);
    // Render takes no arguments, so the frustum and this global must both describe the camera
    // before it is called.
    g_vEyePosition = eye;
    // Without lighting and fog the leaves keep their own green, which the colour test below relies
    // on.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // The ground itself is never drawn, so on this black every lit pixel comes from a plant.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    testing::internal::CaptureStderr();
    meshes->Render();
    testing::internal::GetCapturedStderr();
    device->EndScene();
    const std::vector<D3DCOLOR> pixels = readBackBuffer(device, kSize, kSize);
    int greenAbove = 0;
    int litBelow = 0;
    for (UINT y = 0; y < kSize; ++y) {
        for (UINT x = 0; x < kSize; ++x) {
            const DWORD c = pixels[y * kSize + x];
            const int r = static_cast<int>(c >> 16 & 0xFF);
            const int g = static_cast<int>(c >> 8 & 0xFF);
            const int b = static_cast<int>(c & 0xFF);
            // Rows 0 to 30 count as above and 35 to 63 as below; the four rows between are left
            // out, since plants meet the ground line there and rounding could put a pixel on
            // either side.
            if (y < kSize / 2 - 1) {
                greenAbove += g > 40 && g > r && g > b ? 1 : 0;
            } else if (y > kSize / 2 + 2) {
                litBelow += r + g + b > 30 ? 1 : 0;
            }
        }
    }
    EXPECT_GT(greenAbove, 20);
    EXPECT_EQ(litBelow, 0);
}
