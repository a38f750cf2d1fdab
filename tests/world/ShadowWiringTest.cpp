// The client's wiring of the shadow passes, the shadow projector and the selection marker into the
// start-up, the shut-down, the frame and the device-loss steps.

#include "client/ShadowWiring.h"
#include "emf_tools/EMFShadowPasses.h"
#include "engine/D3DWrapper.h"
#include "engine/EngineGlobals.h"
#include "engine/GameDirectory.h"
#include "engine/SelectionColorFade.h"
#include "engine/shadows/ShadowProjector.h"
#include "engine/shadows/ShadowResources.h"
#include "platform/sys/SysClock.h"
#include "tests/emf_tools/EMFTestMaps.h"
#include "tests/platform/d3d8/TestPresentParams.h"
#include "tools/emfwriter/EMFWriter.h"
#include "world/PlayerSelection.h"

#include <gtest/gtest.h>

namespace {

// Fills the start-up and frame hook tables once per test, so the tests reach the client code
// through the same hooks as the program. The results land in globals that outlive a test, so
// whatever a test sets there must be put back.
class ShadowWiring : public testing::Test {
protected:
    void SetUp() override {
        g_pD3DDevice = createTestDevice();
        ASSERT_NE(g_pD3DDevice, nullptr);
        wireShadowsStartup(m_Startup);
        wireShadowsFrame(m_Frame);
    }
    // The marker and the state blocks go first because they belong to the device. Release returns
    // the references still held, so 0 proves that nothing created through the hooks was leaked.
    void TearDown() override {
        g_PlayerSelection.Release();
        releaseShadowStateBlocks(g_pD3DDevice);
        EXPECT_EQ(g_pD3DDevice->Release(), 0u) << "a resource was left alive";
        g_pD3DDevice = nullptr;
        g_PlayerSelection.device = nullptr;
    }

    StartupHooks m_Startup;
    FrameHooks m_Frame;
};

TEST_F(ShadowWiring, TheSelectionTextureGivesTheMarkerItsDeviceTextureAndFirstColour) {
    ManualClock clock;
    const std::vector<uint8_t> picture = emfEncodeTga(4, 4, 0xFFFFFFFF);
    ASSERT_NE(m_Startup.loadSelectionTexture, nullptr);
    EXPECT_TRUE(
        m_Startup.loadSelectionTexture(g_pD3DDevice, picture.data(), static_cast<DWORD>(picture.size())));
    EXPECT_EQ(g_PlayerSelection.device, g_pD3DDevice);
    EXPECT_NE(g_PlayerSelection.texture, nullptr);
    EXPECT_NE(g_PlayerSelection.applyBlock, 0u);
    EXPECT_EQ(g_PlayerSelection.toColor, 0xFF00FF00u);
    EXPECT_EQ(g_PlayerSelection.duration, 1u);
    // Four zero bytes are no readable picture, so the loader must report failure. The good picture
    // is then loaded again, and the reference count in TearDown would show a texture left over
    // from the earlier load.
    const uint8_t junk[4] = {};
    EXPECT_FALSE(m_Startup.loadSelectionTexture(g_pD3DDevice, junk, sizeof(junk)));
    ASSERT_TRUE(
        m_Startup.loadSelectionTexture(g_pD3DDevice, picture.data(), static_cast<DWORD>(picture.size())));
    // Device loss and shut-down.
    m_Frame.releaseSelectionStateBlocks();
    EXPECT_EQ(g_PlayerSelection.applyBlock, 0u);
    m_Frame.createSelectionStateBlocks();
    EXPECT_NE(g_PlayerSelection.applyBlock, 0u);
    m_Startup.releasePlayerSelection();
    EXPECT_EQ(g_PlayerSelection.texture, nullptr);
    EXPECT_EQ(g_PlayerSelection.applyBlock, 0u);
}

TEST_F(ShadowWiring, ShadowBlocksFollowTheStartUpAndTheDevice) {
    m_Startup.createShadowStateBlocks(g_pD3DDevice);
    EXPECT_NE(g_dwShadowApplyBlock, 0u);
    m_Frame.releaseShadowStateBlocks();
    // The OR of both handles is 0 only when each of them is 0.
    EXPECT_EQ(g_dwShadowApplyBlock | g_dwBlobSaveBlock, 0u);
    m_Frame.createShadowStateBlocks();
    EXPECT_NE(g_dwBlobSaveBlock, 0u);
}

TEST_F(ShadowWiring, TheProjectiveShadowsFollowTheStartUpAndTheDevice) {
    MapScratchDir game; // the start-up log's directory
    std::snprintf(g_szGameDir, sizeof(g_szGameDir), "%s", game.file("").c_str());
    IDirect3D8* adapter = Direct3DCreate8(D3D_SDK_VERSION);
    // initShadows takes no arguments, so the adapter, the device and the display settings have to
    // be in the global wrapper before it is called.
    g_D3DWrapper.m_pD3D = adapter;
    g_D3DWrapper.m_pDevice = g_pD3DDevice;
    g_D3DWrapper.m_DeviceType = D3DDEVTYPE_HAL;
    g_D3DWrapper.m_PresentParams = testPresentParams();
    g_pD3DDevice->GetDisplayMode(&g_D3DWrapper.m_DisplayMode);
    ASSERT_NE(m_Startup.initShadows, nullptr);
    EXPECT_TRUE(m_Startup.initShadows());
    EXPECT_NE(g_ShadowResources.pRenderTexture, nullptr);
    EXPECT_NE(g_ShadowResources.dwPassBlock, 0u);
    // Two losses in a row, then the restore.
    m_Frame.releaseProjectiveShadows();
    // The first release must leave null pointers and zero handles behind, or this one would
    // release the same resources twice.
    m_Frame.releaseProjectiveShadows();
    EXPECT_EQ(g_ShadowResources.pRenderTexture, nullptr);
    EXPECT_EQ(g_ShadowResources.dwPassBlock, 0u);
    m_Frame.createProjectiveShadows();
    EXPECT_NE(g_ShadowResources.pDepthSurface, nullptr);
    m_Startup.releaseShadows();
    EXPECT_EQ(g_ShadowResources.pDepthSurface, nullptr);
    // The projector and the wrapper are globals, so their device pointers are cleared before
    // TearDown destroys the device. The adapter was created by this test and is released here too.
    g_ShadowProjector.SetDevice(nullptr);
    g_D3DWrapper.m_pDevice = nullptr;
    g_D3DWrapper.m_pD3D = nullptr;
    adapter->Release();
    g_szGameDir[0] = '\0';
}

TEST_F(ShadowWiring, TheProjectorFollowsLightZero) {
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Direction = {0.6f, -0.8f, 0.0f};
    ASSERT_EQ(g_pD3DDevice->SetLight(0, &light), D3D_OK);
    m_Frame.setShadowLight();
    D3DXVECTOR3 flat;
    // The light falls 0.8 for every 0.6 it moves along x. From height 4 it needs 4 / 0.8 = 5 units
    // to reach the ground, so x becomes 1 + 5 x 0.6 = 4, y becomes 0 and z stays 2.
    const D3DXVECTOR3 point(1, 4, 2);
    D3DXVec3TransformCoord(&flat, &point, &g_ShadowProjector.shadowMatrix);
    EXPECT_NEAR(flat.x, 4.0f, 1e-5f);
    EXPECT_NEAR(flat.y, 0.0f, 1e-5f);
    EXPECT_NEAR(flat.z, 2.0f, 1e-5f);
}

TEST_F(ShadowWiring, TheSelectionColourFadeColoursTheMarker) {
    ManualClock clock;
    g_SelectionColorFade = SelectionColorFade{};
    // The fade measures from this time, so the clock is only moved by hand: 500 ms is the middle
    // and 1000 ms the end.
    g_SelectionColorFade.start = timeGetTime();
    bool running = true;
    clock.advance(500);
    updateSelectionColorFade(&running);
    // Halfway from green to red, both channels are 255 / 2 = 127.5, cut to 127 or 0x7F, with alpha
    // kept full.
    const D3DCOLOR half = 0xFF7F7F00;
    EXPECT_EQ(g_PlayerSelection.toColor, half);
    EXPECT_EQ(g_PlayerSelection.color, half);
    EXPECT_EQ(g_PlayerSelection.duration, 1u);
    clock.advance(500);
    updateSelectionColorFade(&running);
    EXPECT_EQ(g_PlayerSelection.color, 0xFFFF0000u);
    // The fade clears the caller's flag once the last colour is reached.
    EXPECT_FALSE(running);
    g_SelectionColorFade = SelectionColorFade{};
    setSelectionFadeHooks({});
}

} // namespace
