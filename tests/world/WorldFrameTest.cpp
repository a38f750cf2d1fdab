// One world frame of the client in process on the null back end: the map opened and linked and the
// atmospherics created through the start-up hooks, the showcase's stand-in on the terrain, and the
// frame calling the weather, the sky dome and the sun, then the terrain in its order (visibility,
// opaque, alpha, liquids, sorted faces) and the shops near the player, with the texture marks cleared
// after the scene; a lost device takes the shops' state blocks and gives them back. This test grows with
// the world's later passes.

#include "EMFShops/EMFShops.h"
#include "client/AtmosphericsWiring.h"
#include "client/MapWiring.h"
#include "client/Showcase.h"
#include "emf_tools/EMFErrors.h"
#include "engine/ArchiveFile.h"
#include "engine/Camera.h"
#include "engine/D3DUtil.h"
#include "engine/D3DWrapper.h"
#include "engine/DefaultStateBlock.h"
#include "engine/DeviceObjects.h"
#include "engine/EngineGlobals.h"
#include "engine/Frame.h"
#include "engine/MainWindow.h"
#include "engine/ViewState.h"
#include "platform/d3d8/D3D8NullBackend.h"
#include "platform/sys/SysClock.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/WinTestInput.h"
#include "platform/win/WinTestKeys.h"
#include "tests/emf_tools/EMFTestMaps.h"
#include "tools/emfwriter/EMFWriter.h"
#include "tools/shopwriter/HoloWriter.h"
#include "tools/shopwriter/ShopWriter.h"
#include "tools/skywriter/SkyWriter.h"
#include "world/Atmospherics.h"
#include "world/EmfInterface.h"
#include "world/GameMap.h"
#include "world/HologramLookup.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

class WorldFrameAdapter : public D3D8NullBackendFactory {
public:
    void describeAdapter(D3D8AdapterInfo& info) override {
        info = D3D8AdapterInfo{};
        info.desktop = {800, 600, 60, D3DFMT_X8R8G8B8};
        info.modes = {{800, 600, 60, D3DFMT_X8R8G8B8}};
    }
    // The tests count the draws in the log.
    std::unique_ptr<D3D8Backend> createBackend() override {
        auto backend = std::make_unique<D3D8NullBackend>();
        backend->setLogging(true);
        return backend;
    }
};

struct Note {
    std::string hook;
    size_t draws; // draws of the null back end before the hook ran
};
std::vector<Note> g_notes;
size_t g_shopDraws = 0; // draws made by the shops' hook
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
    h.updateWeather = [](const D3DXVECTOR3& player) {
        note("updateWeather");
        g_real.updateWeather(player);
    };
    h.updateAtmospherics = [] {
        note("updateAtmospherics");
        g_real.updateAtmospherics();
    };
    h.renderSkyDome = [](const D3DXVECTOR3& position) {
        note("renderSkyDome");
        g_real.renderSkyDome(position);
    };
    h.renderSun = [](const D3DXVECTOR3& position, const D3DXVECTOR3& look) {
        note("renderSun");
        g_real.renderSun(position, look);
    };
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
    h.collectNearShops = [](float x, float z, float radius, NearShopList& cells) {
        note("collectNearShops");
        g_real.collectNearShops(x, z, radius, cells);
    };
    h.renderShops = [](const NearShopList& cells) {
        note("renderShops");
        const size_t before = nullBackend().callsOf(D3D8NullCall::Kind::Draw).size();
        g_real.renderShops(cells);
        g_shopDraws += nullBackend().callsOf(D3D8NullCall::Kind::Draw).size() - before;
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
        g_shopDraws = 0;
    }

    void TearDown() override {
        g_Atmospherics.Destroy();
        setHologramLookup(nullptr);
        emfFreeShops();
        emfCloseMap();
        g_pGameArchive = nullptr;
        m_Archive.Close();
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

    // A 2 x 2 map with the sky's entries opened, the atmospherics created and every hook wired; the debug
    // output is captured from the opening on, for the test to read.
    void OpenWorld() {
        const std::string base = m_Dir.file("kgb.gm");
        EMFMapFiles map = emfGenerateMap(2, 2, 4);
        for (auto& entry : skyArchiveEntries()) {
            map.textures.push_back(std::move(entry));
        }
        ASSERT_TRUE(emfWriteMap(base, map));
        StartupHooks startup;
        wireMapStartup(startup);
        wireAtmosphericsStartup(startup);
        testing::internal::CaptureStderr();
        ASSERT_EQ(startup.openMap(base.c_str()), EMF_OK);
        ASSERT_TRUE(startup.createAtmospherics());
        startup.initWeather();
        ASSERT_TRUE(startup.loadFogMap());
        startup.linkMapBoxes();
        OpenShops(startup);
        FrameHooks frame;
        wireMapFrame(frame);
        wireAtmosphericsFrame(frame);
        wireShowcase(frame);
        setFrameHooks(notingHooks(frame));
        InputHooks input;
        wireMapInput(input);
        wireShowcaseInput(input);
        setInputHooks(input);
    }

    // A kiosk with a hologram around the stand-in in the map's middle (the camera looks down on it), its
    // sphere, and the hologram resources in the game archive, loaded through the start-up hooks.
    void OpenShops(const StartupHooks& startup) {
        const std::string archive = m_Dir.file("archive.dat");
        ASSERT_TRUE(writeHoloArchive(archive));
        ASSERT_GE(m_Archive.Open(archive.c_str()), 0);
        g_pGameArchive = &m_Archive;
        const float ground = emfHillHeight(50.0f, 50.0f);
        ASSERT_TRUE(writeShopsFile(m_Dir.file("kgb.shop"), {kioskShop(50.0f, ground, 50.0f, true)}));
        ASSERT_TRUE(writeSpheresFile(m_Dir.file("kgb.sph"), {{50.0f, ground, 50.0f, 4.0f, 1, 0}}));
        ASSERT_TRUE(startup.loadShops(m_Dir.file("kgb.shop").c_str()));
        ASSERT_TRUE(startup.loadSpheres(m_Dir.file("kgb.sph").c_str()));
        ASSERT_TRUE(startup.loadHoloObjects());
    }

    ManualClock m_Clock;
    MapScratchDir m_Dir;
    CArchiveFile m_Archive;
};

// The structure at every shop: hologram 12 (picture 1).
HologramAnswer anyStructure(const D3DXVECTOR3&, int32_t& hologram) {
    hologram = 12;
    return HologramAnswer::kFound;
}

TEST_F(WorldFrameTest, TheFrameDrawsTheTerrainInItsOrder) {
    OpenWorld();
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
    EXPECT_EQ(order, (std::vector<std::string>{
                         "collectVisibleTerrain", "updateWeather", "updateAtmospherics", "collectNearShops",
                         "renderSkyDome", "renderSun", "renderTerrainOpaque", "renderTerrainAlpha",
                         "renderTerrainLiquids", "renderSortFaces", "renderShops", "clearTextureMarks"}))
        << log;
    ASSERT_EQ(g_notes.size(), 12u);
    EXPECT_GT(g_notes[5].draws, g_notes[4].draws) << "the sky dome was drawn";
    EXPECT_GT(g_notes[7].draws, g_notes[6].draws) << "the opaque pass drew the ground";
    EXPECT_EQ(g_shopDraws, 1u) << "the kiosk, without its hologram: no player";
    // The clock starts at noon; the weather map over the whole map gives the fog its colour.
    EXPECT_EQ(g_Atmospherics.weather.clock.hour, 12);
    EXPECT_EQ(g_Atmospherics.weather.mapWidth, 16u);
    EXPECT_FALSE(g_pGameMap->VisibleSegments().empty());
}

// With the game model's answer the kiosk's projector and hologram draw too; a lost device takes the
// shops' four state blocks, the restored one records them again, and the next frame draws the same.
TEST_F(WorldFrameTest, TheShopsDrawWithTheirHologramAndComeBackAfterADeviceLoss) {
    OpenWorld();
    setHologramLookup(anyStructure);
    g_bLoadAllMapTextures = 1;
    const auto shopDraws = [this] {
        g_shopDraws = 0;
        m_Clock.advance(33);
        renderFrame();
        return g_shopDraws;
    };
    EXPECT_EQ(shopDraws(), 3u) << "the kiosk, its projector and its hologram";
    ASSERT_NE(g_pShops, nullptr);
    EXPECT_EQ(g_pShops->shops[0].Mark(), kHologramShown);
    EXPECT_EQ(g_pShops->shops[0].HologramNumber(), 12);
    IDirect3DVertexBuffer8* cellBuffer = g_pShops->CellAt(0, 0)->vertexBuffer;
    invalidateDeviceObjects();
    for (DWORD block :
         {g_pShops->saveBlock, g_pShops->shopBlock, g_pShops->projectorBlock, g_pShops->hologramBlock}) {
        EXPECT_EQ(block, 0u);
    }
    restoreDeviceObjects();
    for (DWORD block :
         {g_pShops->saveBlock, g_pShops->shopBlock, g_pShops->projectorBlock, g_pShops->hologramBlock}) {
        EXPECT_NE(block, 0u);
    }
    EXPECT_EQ(g_pShops->CellAt(0, 0)->vertexBuffer, cellBuffer) << "the managed buffers stay";
    EXPECT_EQ(shopDraws(), 3u);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("HRESULT failed"), std::string::npos) << log;
}

TEST_F(WorldFrameTest, PageUpPageDownAndInsertMoveTheClockAndTheWeather) {
    OpenWorld();
    const std::string log = testing::internal::GetCapturedStderr();
    const Weather& weather = g_Atmospherics.weather;
    ASSERT_EQ(weather.clock.hour, 12);
    struct Case {
        const char* key;
        int hour;
        int state;
    };
    for (const Case c :
         {Case{"PageUp", 13, 0}, Case{"PageDown", 12, 0}, Case{"PageDown", 11, 0}, Case{"Insert", 11, 1}}) {
        winInjectNamedKey(g_hWnd, winTestKeyFromName(c.key), true);
        m_Clock.advance(33);
        renderFrame();
        winInjectNamedKey(g_hWnd, winTestKeyFromName(c.key), false);
        EXPECT_EQ(weather.clock.hour, c.hour) << c.key;
        EXPECT_EQ(weather.currentState, c.state) << c.key;
    }
    g_Atmospherics.weather.SetState(0);
}

// The view puts the stand-in on the ground and hands the feet's place and the heading to the hook that
// the player logic's wiring sets (which takes the local player there once it is in the world); every
// move is counted, so that the showcase's timed turns start over.
TEST_F(WorldFrameTest, TheViewTakesThePlayerThroughItsHookAndIsCounted) {
    OpenWorld();
    testing::internal::GetCapturedStderr();
    static std::vector<std::pair<D3DXVECTOR3, float>> placed;
    placed.clear();
    const unsigned views = showcaseViews();
    showcaseView(30.0f, 60.0f, 1.0f);
    EXPECT_EQ(showcaseViews(), views + 1);
    EXPECT_TRUE(placed.empty());
    setShowcaseViewPlayer([](const D3DXVECTOR3& feet, float heading) { placed.emplace_back(feet, heading); });
    showcaseView(50.0f, 40.0f, -2.0f);
    setShowcaseViewPlayer(nullptr);
    EXPECT_EQ(showcaseViews(), views + 2);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].first.x, 50.0f);
    EXPECT_EQ(placed[0].first.z, 40.0f);
    EXPECT_NEAR(placed[0].first.y, emfHillHeight(50.0f, 40.0f), 0.5f);
    EXPECT_EQ(placed[0].second, -2.0f);
    CameraSubject* standIn = frameHooks().localPlayer();
    ASSERT_NE(standIn, nullptr);
    EXPECT_EQ(standIn->GetPosition(), placed[0].first);
    showcaseView(20.0f, 20.0f, 0.0f);
    EXPECT_EQ(placed.size(), 1u);
}

} // namespace
