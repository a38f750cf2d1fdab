// The client's wiring of the terrain map: the start-up opens and links it (the camera collision and the
// effects' terrain queries get the grid), the input step streams it, the frame's terrain hooks draw it,
// every hook does nothing without a map, and the showcase's stand-in walks it.

#include "client/MapWiring.h"
#include "client/ShowcasePlayer.h"
#include "emf_tools/EMFErrors.h"
#include "emf_tools/EMFRenderTexture.h"
#include "engine/D3DWrapper.h"
#include "engine/EngineGlobals.h"
#include "engine/Frame.h"
#include "fx/FxTerrainHooks.h"
#include "platform/d3d8/D3D8NullBackend.h"
#include "tests/emf_tools/EMFRenderTestDevice.h"
#include "world/EmfInterface.h"
#include "world/GameMap.h"

#include <cmath>
#include <gmock/gmock.h>
#include <numbers>

namespace {

class MapWiringTest : public EMFDeviceTest {
protected:
    void SetUp() override {
        EMFDeviceTest::SetUp();
        g_pD3DDevice = m_pDevice;
        setFxTerrainHooks(FxTerrainHooks{});
        wireMapStartup(m_Startup);
        wireMapFrame(m_Frame);
        wireMapInput(m_Input);
    }
    void TearDown() override {
        setFxTerrainHooks(FxTerrainHooks{});
        m_Startup.closeMap();
        g_pD3DDevice = nullptr;
        EMFDeviceTest::TearDown();
    }

    // A floor at 10 with a stair of 0.3 at x = 16 and a wall at x = 22, in the first of two segments.
    void OpenYard() {
        EMFSegmentBuilder builder(0, 2);
        builder.BeginBatch(EMFFaceKind::Opaque, kGreen);
        builder.Floor(1, 1, 16, 49, 10.0f);
        builder.WallX(16, 1, 49, 10.0f, 10.3f, false);
        builder.Floor(16, 1, 49, 49, 10.3f);
        builder.WallX(22, 1, 49, 10.0f, 14.0f, false);
        ASSERT_TRUE(emfWriteMap(m_Base, builtMapFiles(2, 1, {builder})));
        testing::internal::CaptureStderr();
        const int opened = m_Startup.openMap(m_Base.c_str());
        const std::string log = testing::internal::GetCapturedStderr();
        ASSERT_EQ(opened, EMF_OK) << log;
    }

    MapScratchDir m_Dir;
    std::string m_Base = m_Dir.file("kgb.gm");
    StartupHooks m_Startup;
    FrameHooks m_Frame;
    InputHooks m_Input;
};

TEST_F(MapWiringTest, WithoutAMapEveryHookDoesNothing) {
    m_Startup.linkMapBoxes();
    EXPECT_EQ(fxTerrainHooks().groundUnder, nullptr);
    EXPECT_EQ(fxTerrainHooks().buildDecal, nullptr);
    EXPECT_EQ(fxTerrainHooks().renderBlobShadow, nullptr);
    EXPECT_EQ(fxTerrainHooks().sweepRadius, nullptr);
    EXPECT_EQ(m_Frame.cameraCollision(), nullptr);
    EXPECT_EQ(m_Startup.mapTextureArchive(), nullptr);
    EXPECT_EQ(m_Frame.viewDistance(), kNoMapViewDistance);
    const D3DXVECTOR3 p(1.0f, 2.0f, 3.0f);
    m_Frame.collectVisibleTerrain(frustumAbove(0.0f, 0.0f), p);
    m_Frame.renderTerrainOpaque();
    m_Frame.renderTerrainAlpha();
    m_Frame.renderTerrainLiquids();
    m_Frame.renderSortFaces(p);
    m_Frame.clearTextureMarks();
    m_Frame.releaseTerrainDeviceObjects();
    m_Frame.initTerrainDeviceObjects();
    m_Input.setMapPosition(p);
    m_Input.loadAllCachedTextures();
    m_Input.loadNextCachedTexture();
    m_Startup.closeMap();
    EXPECT_EQ(g_pGameMap, nullptr);
}

TEST_F(MapWiringTest, LinkingHandsTheGridToTheCameraAndTheEffects) {
    OpenYard();
    ASSERT_NE(m_Startup.mapTextureArchive(), nullptr);
    EXPECT_TRUE(m_Startup.mapTextureArchive()->IsOpen());
    EXPECT_EQ(m_Frame.cameraCollision(), nullptr) << "not linked yet";
    m_Startup.linkMapBoxes();
    const FxTerrainHooks& terrain = fxTerrainHooks();
    ASSERT_NE(terrain.groundUnder, nullptr);
    // A rain drop asks from 200 above it, along its velocity.
    D3DXVECTOR3 drop(5.0f, 215.0f, 5.0f);
    terrain.groundUnder(&drop, D3DXVECTOR3(0.0f, -3.0f, 0.0f));
    EXPECT_NEAR(drop.y, 10.0f, 1e-4f);
    CameraCollision* camera = m_Frame.cameraCollision();
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->TestLine(D3DXVECTOR3(20.0f, 12.0f, 5.0f), D3DXVECTOR3(24.0f, 12.0f, 5.0f)));
    EXPECT_FALSE(camera->TestLine(D3DXVECTOR3(5.0f, 12.0f, 5.0f), D3DXVECTOR3(15.0f, 12.0f, 5.0f)));
    // A puddle's decal, and its blob drawn on it.
    IDirect3DVertexBuffer8* decal = terrain.buildDecal(D3DXVECTOR3(5.0f, 10.0f, 5.0f), 1.0f, 0xFFFFFFFF);
    ASSERT_NE(decal, nullptr);
    IDirect3DTexture8* blob = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &blob), D3D_OK);
    EXPECT_TRUE(terrain.renderBlobShadow(m_pDevice, decal, blob, 1.0f, 2.0f, 4.0f));
    blob->Release();
    decal->Release();
    // The arc trace: a thrown arc lands on the floor (2 units down at g = -9.81: t = sqrt(4 / 9.81)),
    // a flat one strikes the wall at x = 22 after 0.4 s, and one that ends short keeps its time.
    ASSERT_NE(terrain.sweepRadius, nullptr);
    float time = 5.0f;
    D3DXVECTOR3 normal(7.0f, 7.0f, 7.0f);
    terrain.sweepRadius(D3DXVECTOR3(5.0f, 12.0f, 5.0f), D3DXVECTOR3(3.0f, 0.0f, 0.0f), -9.81f, &time,
                        &normal);
    EXPECT_NEAR(time, std::sqrt(4.0f / 9.81f), 1e-3f);
    EXPECT_EQ(normal, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    time = 5.0f;
    terrain.sweepRadius(D3DXVECTOR3(18.0f, 12.0f, 5.0f), D3DXVECTOR3(10.0f, 0.0f, 0.0f), 0.0f, &time,
                        &normal);
    EXPECT_NEAR(time, 0.4f, 1e-3f);
    EXPECT_EQ(std::fabs(normal.x), 1.0f);
    time = 0.1f;
    normal = D3DXVECTOR3(7.0f, 7.0f, 7.0f);
    terrain.sweepRadius(D3DXVECTOR3(5.0f, 12.0f, 5.0f), D3DXVECTOR3(3.0f, 0.0f, 0.0f), 0.0f, &time, &normal);
    EXPECT_EQ(time, 0.1f);
    EXPECT_EQ(normal, D3DXVECTOR3(7.0f, 7.0f, 7.0f));
    // Closed: the holders are left with nothing to ask.
    m_Startup.closeMap();
    EXPECT_EQ(m_Frame.cameraCollision(), nullptr);
    D3DXVECTOR3 late(5.0f, 215.0f, 5.0f);
    EXPECT_EQ(terrain.groundUnder(&late, D3DXVECTOR3(0.0f, -1.0f, 0.0f)), 0u);
    time = 5.0f;
    terrain.sweepRadius(D3DXVECTOR3(5.0f, 12.0f, 5.0f), D3DXVECTOR3(3.0f, 0.0f, 0.0f), -9.81f, &time,
                        &normal);
    EXPECT_EQ(time, 5.0f) << "no grid: the trace returns at once";
    // Opened again: nothing points at the closed map's grid until the new one is linked.
    OpenYard();
    EXPECT_EQ(m_Frame.cameraCollision(), nullptr);
    EXPECT_EQ(linkedMapBoxes(), nullptr);
    m_Startup.linkMapBoxes();
    EXPECT_EQ(linkedMapBoxes(), &g_pGameMap->m_MapBoxes);
}

TEST_F(MapWiringTest, TheInputStepStreamsAndTheFrameDraws) {
    OpenYard();
    m_Input.setMapPosition(D3DXVECTOR3(5.0f, 10.0f, 5.0f));
    EXPECT_EQ(g_pGameMap->m_LoadedSegments.size(), 2u);
    // The ground's one texture waits in the queue until the next frame's load.
    ASSERT_EQ(g_pGameMap->TextureQueue(), std::vector<int>{kGreen});
    EXPECT_EQ(g_pGameMap->RenderTexture(kGreen)->m_pTexture, nullptr);
    m_Input.loadNextCachedTexture();
    EXPECT_NE(g_pGameMap->RenderTexture(kGreen)->m_pTexture, nullptr);
    EXPECT_TRUE(g_pGameMap->TextureQueue().empty());
    m_Input.loadAllCachedTextures();
    EXPECT_EQ(m_Frame.viewDistance(), g_pGameMap->m_fViewDistance);
    m_Frame.collectVisibleTerrain(frustumAbove(50.0f, 25.0f), D3DXVECTOR3(50.0f, 2000.0f, 25.0f));
    EXPECT_FALSE(g_pGameMap->VisibleSegments().empty());
    m_Frame.setTerrainLightValue(0xFF707070);
    EXPECT_EQ(emfGetLightValue(), 0xFF707070u);
    auto& backend = static_cast<D3D8NullBackend&>(m_pDevice->backend());
    backend.clearLog();
    m_pDevice->BeginScene();
    m_Frame.renderTerrainOpaque();
    m_pDevice->EndScene();
    EXPECT_FALSE(backend.callsOf(D3D8NullCall::Kind::Draw).empty());
    m_Frame.releaseTerrainDeviceObjects();
    m_Frame.initTerrainDeviceObjects();
}

TEST_F(MapWiringTest, TheStandInClimbsTheStairAndIsStoppedByTheWall) {
    ShowcasePlayer player;
    player.Place(5.0f, 5.0f, 0.0f);
    EXPECT_EQ(player.GetPosition(), D3DXVECTOR3(0.0f, 0.0f, 0.0f)) << "no map: at the origin";
    player.Step(0.5f, kStepRight);
    EXPECT_NEAR(player.GetHeading(), 0.5f, 1e-5f) << "a quarter second's turn at most";
    OpenYard();
    // Facing east (+x) on the floor at 10.
    player.Place(12.0f, 10.0f, std::numbers::pi_v<float> / 2.0f);
    EXPECT_NEAR(player.GetPosition().y, 10.0f, 1e-4f);
    for (int frame = 0; frame < 80; ++frame) {
        player.Step(0.05f, kStepWalkForward);
    }
    const D3DXVECTOR3 feet = player.GetPosition();
    EXPECT_NEAR(feet.y, 10.3f, 1e-2f) << "on the stair";
    EXPECT_GT(feet.x, 21.0f);
    EXPECT_LT(feet.x, 21.5f) << "the wall stops its circle";
    EXPECT_NEAR(feet.z, 10.0f, 1e-3f);
    // Side-stepping right (south, -z when facing east) slides it along the wall.
    for (int frame = 0; frame < 20; ++frame) {
        player.Step(0.05f, kStepStrafeRight);
    }
    EXPECT_NEAR(player.GetPosition().z, 10.0f - 3.0f, 0.05f);
    EXPECT_LT(player.GetPosition().x, 21.5f);
    // A fatal step refills its health.
    player.SetHealth(-5.0f);
    testing::internal::CaptureStderr();
    player.Step(0.05f, 0);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), testing::HasSubstr("stands up again"));
    EXPECT_EQ(player.Health(), ShowcasePlayer::kFullHealth);
}

} // namespace
