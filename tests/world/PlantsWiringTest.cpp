// The client's wiring of the plants: the start-up makes the plants with their file and the grid that the
// map's link handed out, every kind's density 1 and the mesh list; without a map no sector grows; the
// frame and device hooks reach the plant meshes; the shut-down deletes both.

#include "client/PlantsWiring.h"
#include "client/MapWiring.h"
#include "emf_tools/EMFErrors.h"
#include "engine/EngineGlobals.h"
#include "engine/Frame.h"
#include "tests/emf_tools/EMFRenderTestDevice.h"
#include "tools/plants/PlantsFile.h"
#include "world/GameMap.h"
#include "world/Plants.h"
#include "world/PlantsMeshes.h"

#include <fstream>
#include <gmock/gmock.h>

namespace {

class PlantsWiringTest : public EMFDeviceTest {
protected:
    void SetUp() override {
        EMFDeviceTest::SetUp();
        g_pD3DDevice = m_pDevice;
        wireMapStartup(m_Startup);
        wirePlantsStartup(m_Startup);
        wirePlantsFrame(m_Frame);
        const std::vector<uint8_t> bytes = encodePlantsFile(
            [](int sx, int sz, int, int) {
                return PlantCellDensities{static_cast<uint8_t>(sx == 0 && sz == 0 ? 15 : 0)};
            },
            1);
        std::ofstream(m_Plants, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void TearDown() override {
        m_Startup.releasePlants();
        m_Startup.closeMap();
        g_pD3DDevice = nullptr;
        EMFDeviceTest::TearDown();
    }

    // Sector (0, 0) on flat ground.
    void OpenGround() {
        ASSERT_TRUE(emfWriteMap(m_Base, flatMapFiles(1.0f)));
        testing::internal::CaptureStderr();
        ASSERT_EQ(m_Startup.openMap(m_Base.c_str()), EMF_OK);
        testing::internal::GetCapturedStderr();
    }

    int plantsAround(const D3DXVECTOR3& eye) {
        testing::internal::CaptureStderr();
        g_pPlants->GetVisible(eye, &m_Count);
        testing::internal::GetCapturedStderr();
        const PlantSector* centre = g_pPlants->GetSector(1, 1);
        return centre != nullptr ? centre->count : -1;
    }

    MapScratchDir m_Dir;
    std::string m_Base = m_Dir.file("kgb.gm");
    std::string m_Plants = m_Dir.file("map.xbm");
    StartupHooks m_Startup;
    FrameHooks m_Frame;
    int m_Count = 0;
};

} // namespace

TEST_F(PlantsWiringTest, AfterTheLinkTheSectorsAroundTheEyeHoldPlants) {
    OpenGround();
    m_Startup.linkMapBoxes();
    testing::internal::CaptureStderr();
    m_Startup.initPlants(m_Plants.c_str());
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(g_pPlants, nullptr);
    ASSERT_NE(g_pPlantsMeshes, nullptr);
    EXPECT_TRUE(g_pPlants->HasFile());
    EXPECT_THAT(log, testing::HasSubstr("Failed to open file plantsmeshes.txt\n"));
    for (float density : g_pPlants->kindDensity) {
        EXPECT_EQ(density, 1.0f);
    }
    // The list is missing here, so kind 0 is given a variant by hand.
    g_pPlants->variantCount[0] = 1;
    EXPECT_EQ(plantsAround(D3DXVECTOR3(50.0f, 5.0f, 50.0f)), 5000);
    // The frame and device hooks reach the meshes (nothing to draw without a list).
    m_Frame.renderPlants();
    m_Frame.invalidatePlants();
    m_Frame.restorePlants();
    m_Startup.releasePlants();
    EXPECT_EQ(g_pPlants, nullptr);
    EXPECT_EQ(g_pPlantsMeshes, nullptr);
}

TEST_F(PlantsWiringTest, WithoutALinkedGridNoSectorGrows) {
    testing::internal::CaptureStderr();
    m_Startup.initPlants(m_Plants.c_str());
    testing::internal::GetCapturedStderr();
    ASSERT_NE(g_pPlants, nullptr);
    g_pPlants->variantCount[0] = 1;
    EXPECT_EQ(plantsAround(D3DXVECTOR3(50.0f, 5.0f, 50.0f)), -1);
    EXPECT_EQ(m_Count, 0);
}
