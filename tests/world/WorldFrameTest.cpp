// One world frame of the client in process on the null back end: the map opened and linked through the
// start-up hooks, the showcase's stand-in on the terrain, and the frame calling the terrain in its
// order (visibility, opaque, alpha, liquids, sorted faces) with the texture marks cleared after the
// scene. This test grows with the world's later passes.

#include "client/MapWiring.h"
#include "client/Showcase.h"
#include "emf_tools/EMFErrors.h"
#include "engine/Camera.h"
#include "engine/D3DUtil.h"
#include "engine/D3DWrapper.h"
#include "engine/DefaultStateBlock.h"
#include "engine/EngineGlobals.h"
#include "engine/Frame.h"
#include "engine/MainWindow.h"
#include "engine/ViewState.h"
#include "platform/d3d8/D3D8NullBackend.h"
#include "platform/sys/SysClock.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/WinTestInput.h"
#include "tests/emf_tools/EMFTestMaps.h"
#include "world/EmfInterface.h"
#include "world/GameMap.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class WorldFrameAdapter : public D3D8NullBackendFactory {
public:
    void describeAdapter(D3D8AdapterInfo& info) override {
        info = D3D8AdapterInfo{};
        info.desktop = {800, 600, 60, D3DFMT_X8R8G8B8};
        info.modes = {{800, 600, 60, D3DFMT_X8R8G8B8}};
    }
};

struct Note {
    std::string hook;
    size_t draws; // draws of the null back end before the hook ran
};
std::vector<Note> g_notes;
FrameHooks g_real;

D3D8NullBackend& nullBackend() {
    return static_cast<D3D8NullBackend&>(g_D3DWrapper.m_pDevice->backend());
}

void note(const char* hook) {
    g_notes.push_back({hook, nullBackend().callsOf(D3D8NullCall::Kind::Draw).size()});
}

// The client's terrain hooks, each noting its name before it runs.
FrameHooks notingHooks(const FrameHooks& real) {
    g_real = real;
    FrameHooks h = real;
    h.collectVisibleTerrain = [](const CFrustum& frustum, const D3DXVECTOR3& viewer) {
        note("collectVisibleTerrain");
        g_real.collectVisibleTerrain(frustum, viewer);
    };
    h.renderTerrainOpaque = [] {
        note("renderTerrainOpaque");
        g_real.renderTerrainOpaque();
    };
    h.renderTerrainAlpha = [] {
        note("renderTerrainAlpha");
        g_real.renderTerrainAlpha();
    };
    h.renderTerrainLiquids = [] {
        note("renderTerrainLiquids");
        g_real.renderTerrainLiquids();
    };
    h.renderSortFaces = [](const D3DXVECTOR3& eye) {
        note("renderSortFaces");
        g_real.renderSortFaces(eye);
    };
    h.clearTextureMarks = [] {
        note("clearTextureMarks");
        g_real.clearTextureMarks();
    };
    return h;
}

class WorldFrameTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("VR_SHOWCASE", "1", 1);
        sdlSetWindowFlags(0);
        d3d8SetBackendFactory(std::make_shared<WorldFrameAdapter>());
        static int serial = 0;
        const std::string className = "worldframe" + std::to_string(++serial);
        ASSERT_TRUE(registerWindowClass(className.c_str(), mainWndProc, nullptr, 136));
        g_hWnd = createMainWindow(className.c_str(), WS_POPUP, nullptr);
        ASSERT_NE(g_hWnd, nullptr);
        testing::internal::CaptureStderr();
        g_bFullScreenDevice = true;
        const bool created =
            g_D3DWrapper.create() &&
            g_D3DWrapper.initDirect3DDevice(g_hWnd, 0, FALSE, 1, D3DMULTISAMPLE_NONE, TRUE) == 0;
        SetForegroundWindow(g_hWnd);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(created);
        buildOrthoMatrix(800.0f, 600.0f);
        g_pD3DDevice = g_D3DWrapper.m_pDevice;
        g_iUIState = 0;
        g_iDeviceResetState = 0;
        g_notes.clear();
    }

    void TearDown() override {
        emfCloseMap();
        setFrameHooks(FrameHooks{});
        setInputHooks(InputHooks{});
        releaseDefaultStateBlock();
        g_pD3DDevice = nullptr;
        g_D3DWrapper.release();
        d3d8SetBackendFactory(nullptr);
        g_bFullScreenDevice = false;
        g_iUIState = 1;
        winShutdown();
        g_hWnd = nullptr;
        unsetenv("VR_SHOWCASE");
    }

    ManualClock m_Clock;
    ScratchDir m_Dir;
};

TEST_F(WorldFrameTest, TheFrameDrawsTheTerrainInItsOrder) {
    const std::string base = m_Dir.file("kgb.gm");
    ASSERT_TRUE(emfWriteMap(base, emfGenerateMap(2, 2, 4)));
    StartupHooks startup;
    wireMapStartup(startup);
    testing::internal::CaptureStderr();
    ASSERT_EQ(startup.openMap(base.c_str()), EMF_OK);
    startup.linkMapBoxes();
    FrameHooks frame;
    wireMapFrame(frame);
    wireShowcase(frame);
    setFrameHooks(notingHooks(frame));
    InputHooks input;
    wireMapInput(input);
    wireShowcaseInput(input);
    setInputHooks(input);
    g_bLoadAllMapTextures = 1;
    m_Clock.advance(33);
    renderFrame();
    const std::string log = testing::internal::GetCapturedStderr();

    // The stand-in stands on the ground in the map's middle; the input step streamed the map there.
    const CameraSubject* player = frameHooks().localPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetPosition().x, 50.0f);
    EXPECT_EQ(player->GetPosition().z, 50.0f);
    EXPECT_GT(player->GetPosition().y, 0.0f);
    EXPECT_EQ(g_pGameMap->m_LoadedSegments.size(), 4u) << log;
    std::vector<std::string> order;
    for (const Note& n : g_notes) {
        order.push_back(n.hook);
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"collectVisibleTerrain", "renderTerrainOpaque", "renderTerrainAlpha",
                                        "renderTerrainLiquids", "renderSortFaces", "clearTextureMarks"}))
        << log;
    ASSERT_EQ(g_notes.size(), 6u);
    EXPECT_GT(g_notes[2].draws, g_notes[1].draws) << "the opaque pass drew the ground";
    EXPECT_FALSE(g_pGameMap->VisibleSegments().empty());
}

} // namespace
