/*
 * Runs renderFrame one whole frame at a time on a null Direct3D 8 back end and checks the order of
 * its steps, its draws and clears, and how it comes through a lost device. Hooks write their names
 * into a shared list and the back end logs its calls, so a test sets the global UI or reset state,
 * runs a frame and compares both records. These globals outlive a test, so the fixture sets them
 * up before each one and puts them back after it. Time comes from a manual clock, which lets the
 * death fade pass without waiting.
 */
#include "engine/Frame.h"
#include "engine/ArchiveFile.h"
#include "engine/Camera.h"
#include "engine/D3DUtil.h"
#include "engine/D3DWrapper.h"
#include "engine/DefaultStateBlock.h"
#include "engine/DeviceObjects.h"
#include "engine/EngineGlobals.h"
#include "engine/FixedWaits.h"
#include "engine/FontCache.h"
#include "engine/FrameHooks.h"
#include "engine/InputStep.h"
#include "engine/MainWindow.h"
#include "engine/ViewState.h"

#include "EngineTestDevice.h"
#include "platform/d3d8/D3D8NullBackend.h"
#include "platform/sys/SysClock.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/WinTestInput.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// Laid out as D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1 asks: 16 bytes of position, 4 of colour
// and 8 of texture coordinates, together the stride of 28 that the log-in test expects. Captured
// bytes are copied straight into it, so the order and size of the members must not change.
struct QuadVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};

// Read at each call of buildsProgramsAtFirstDraw, so a test can change the answer of a back end
// that already exists.
bool g_buildsPrograms = false;

// A null back end that also keeps the vertices of the last draw from caller memory, and says that it
// builds programs at first draws when g_buildsPrograms is set.
class CapturingBackend : public D3D8NullBackend {
public:
    CapturingBackend() { setLogging(true); }
    bool buildsProgramsAtFirstDraw() const override { return g_buildsPrograms; }
    void draw(const D3D8DrawCall& call) override {
        // The vertices belong to the caller and need only last for the call, so they are copied
        // here. A draw without caller memory leaves the earlier copy standing.
        if (call.userVertices) {
            const auto* bytes = static_cast<const uint8_t*>(call.userVertices);
            lastVertices.assign(bytes, bytes + call.userVertexBytes);
        }
        // The base class still has to see the call, because its log is what draws() and callsOf
        // read.
        D3D8NullBackend::draw(call);
    }
    // Not emptied by clearing the log, so a test checks the number of draws before it trusts these
    // bytes to be from the draw it means.
    std::vector<uint8_t> lastVertices;
};

class CapturingAdapter : public D3D8BackendFactory {
public:
    void describeAdapter(D3D8AdapterInfo& info) override {
        info = D3D8AdapterInfo{};
        info.desktop = {800, 600, 60, D3DFMT_X8R8G8B8};
        // The loss test switches to the second mode and looks it up as 1024 by 768 at 32 bits, so
        // that entry must stay in the list.
        info.modes = {{800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
    }
    std::unique_ptr<D3D8Backend> createBackend() override { return std::make_unique<CapturingBackend>(); }
};

// The hooks capture nothing, so what they record and what they answer lives in these globals.
// SetUp resets them before each test.
std::vector<std::string> g_calls;
int g_musicUpdates = 0;
int g_alive = 1;
int g_uiResult = 1;
bool g_addShop = true;

void note(const char* name) {
    g_calls.emplace_back(name);
}

class TestPlayer : public CameraSubject {
public:
    D3DXVECTOR3 GetPosition() const override { return {352.0f, 170.0f, 342.0f}; }
    float GetHeading() const override { return 0.5f; }
    void SetHeading(float) override {}
    float GetSizeFactor() const override { return 1.0f; }
    float GetBobDivisor() const override { return 0.0f; }
};
TestPlayer g_player;

// Every hook notes its name; the queries answer without noting.
FrameHooks recordingHooks() {
    FrameHooks h;
    // Counted instead of noted, so the expected call lists can leave the music out and a test can
    // still see that it ran, even in the frame that quits.
    h.updateMusic = [] { ++g_musicUpdates; };
    h.stopRainSounds = [] { note("stopRainSounds"); };
    h.startInformationsStatus = [] { return 0; };
    h.doUI = [] {
        note("doUI");
        return g_uiResult;
    };
    h.localPlayer = []() -> CameraSubject* { return &g_player; };
    h.setPlayerLookPitch = [](float) { note("setPlayerLookPitch"); };
    h.playerAlive = [] { return g_alive; };
    h.updateEffects = [](float) { note("updateEffects"); };
    h.updateSoundListener = [](const D3DXVECTOR3&, const D3DXVECTOR3&, const D3DXVECTOR3&) {
        note("updateSoundListener");
    };
    h.viewDistance = [] { return 150.0f; };
    h.placeWeatherEmitters = [](const D3DXVECTOR3&, float) { note("placeWeatherEmitters"); };
    h.collectVisibleTerrain = [](const CFrustum&, const D3DXVECTOR3&) { note("collectVisibleTerrain"); };
    h.updateWeather = [](const D3DXVECTOR3&) { note("updateWeather"); };
    // Sets light 0 and the ambient light afresh, as the atmospherics do every frame.
    h.updateAtmospherics = [] {
        note("updateAtmospherics");
        D3DLIGHT8 light{};
        initDirectionalLight(light);
        // Full white, so that after the death fade has scaled the light each component equals the
        // brightness itself.
        light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        light.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
        g_D3DWrapper.m_pDevice->SetLight(0, &light);
        g_D3DWrapper.m_pDevice->SetRenderState(D3DRS_AMBIENT, 0xFF808080);
    };
    // The radius must be the 150 that the viewDistance hook answers.
    h.collectNearShops = [](float, float, float radius, NearShopList& shops) {
        note("collectNearShops");
        EXPECT_EQ(radius, 150.0f);
        if (g_addShop) {
            // Only the number of entries is looked at later, in renderShops, so the player's
            // address will do as a shop.
            shops.add(&g_player);
        }
    };
    h.skyColor = [] { return D3DCOLOR{0xFF8040C0}; };
    h.sunAngle = [] { return 270.0f; };
    // A sun angle of 270 is the peak in the TerrainLightValue table, hence 0xFF808080. The hook is
    // also installed in the death fade test, so the terrain grey is expected undimmed there.
    h.setTerrainLightValue = [](D3DCOLOR grey) {
        note("setTerrainLightValue");
        EXPECT_EQ(grey, 0xFF808080u);
    };
    h.renderSkyDome = [](const D3DXVECTOR3&) { note("renderSkyDome"); };
    h.renderSun = [](const D3DXVECTOR3&, const D3DXVECTOR3&) { note("renderSun"); };
    h.setShadowLight = [] { note("setShadowLight"); };
    h.renderTerrainOpaque = [] { note("renderTerrainOpaque"); };
    h.renderTerrainAlpha = [] { note("renderTerrainAlpha"); };
    h.renderPlayers = [](float) { note("renderPlayers"); };
    h.renderTerrainLiquids = [] { note("renderTerrainLiquids"); };
    h.renderPlants = [] { note("renderPlants"); };
    h.renderPlayerAttachments = [] { note("renderPlayerAttachments"); };
    h.renderSortFaces = [](const D3DXVECTOR3&) { note("renderSortFaces"); };
    h.renderShops = [](const NearShopList& shops) {
        note("renderShops");
        // An empty list must not get here: with g_addShop false the frame has to leave this hook
        // out.
        EXPECT_EQ(shops.count(), 1);
    };
    h.renderEffects = [] { note("renderEffects"); };
    h.clearTextureMarks = [] { note("clearTextureMarks"); };

    h.releaseRaceModels = [] { note("releaseRaceModels"); };
    h.releaseLogicModels = [] { note("releaseLogicModels"); };
    h.invalidatePlants = [] { note("invalidatePlants"); };
    h.releaseSkyDomeStateBlocks = [] { note("releaseSkyDomeStateBlocks"); };
    h.releaseSunStateBlocks = [] { note("releaseSunStateBlocks"); };
    h.releaseSkyNoise = [] { note("releaseSkyNoise"); };
    h.releaseProjectiveShadows = [] { note("releaseProjectiveShadows"); };
    h.releaseSelectionStateBlocks = [] { note("releaseSelectionStateBlocks"); };
    h.releaseTerrainDeviceObjects = [] { note("releaseTerrainDeviceObjects"); };
    h.releaseShopStateBlocks = [] { note("releaseShopStateBlocks"); };
    h.releaseShadowStateBlocks = [] { note("releaseShadowStateBlocks"); };
    h.releaseUIStateBlocks = [] { note("releaseUIStateBlocks"); };

    h.recreateRaceModels = [] { note("recreateRaceModels"); };
    h.recreateLogicModels = [] { note("recreateLogicModels"); };
    h.restorePlants = [] { note("restorePlants"); };
    h.createSkyNoise = [] { note("createSkyNoise"); };
    h.initSunStateBlocks = [] { note("initSunStateBlocks"); };
    h.initSkyDomeStateBlocks = [] { note("initSkyDomeStateBlocks"); };
    h.createProjectiveShadows = [] { note("createProjectiveShadows"); };
    h.recordUIStateBlocks = [] { note("recordUIStateBlocks"); };
    h.createSelectionStateBlocks = [] { note("createSelectionStateBlocks"); };
    h.createShadowStateBlocks = [] { note("createShadowStateBlocks"); };
    h.initTerrainDeviceObjects = [] { note("initTerrainDeviceObjects"); };
    h.initShopStateBlocks = [] { note("initShopStateBlocks"); };
    h.setCloudTexture = [] { note("setCloudTexture"); };
    h.rescaleUIWindows = [] { note("rescaleUIWindows"); };
    return h;
}

// Compared as a whole with the noted calls, so a missing, extra or swapped hook fails the test,
// and so does an input or UI step run in the releasing frame.
const std::vector<std::string> kReleaseOrder = {
    "releaseRaceModels",         "releaseLogicModels",          "invalidatePlants",
    "releaseSkyDomeStateBlocks", "releaseSunStateBlocks",       "releaseSkyNoise",
    "releaseProjectiveShadows",  "releaseSelectionStateBlocks", "releaseTerrainDeviceObjects",
    "releaseShopStateBlocks",    "releaseShadowStateBlocks",    "releaseUIStateBlocks",
};

// Not the reverse of the release order: race models, logic models and plants come first in both.
// Each release has its counterpart here, and the last two entries, the cloud texture and the
// window scale, have none among the releases.
const std::vector<std::string> kRestoreOrder = {
    "recreateRaceModels",      "recreateLogicModels",      "restorePlants",
    "createSkyNoise",          "initSunStateBlocks",       "initSkyDomeStateBlocks",
    "createProjectiveShadows", "recordUIStateBlocks",      "createSelectionStateBlocks",
    "createShadowStateBlocks", "initTerrainDeviceObjects", "initShopStateBlocks",
    "setCloudTexture",         "rescaleUIWindows",
};

int g_exitCalls = 0;

// Gives each test its own window and device, with the recording hooks installed only after both
// exist. Calls made while setting up therefore never reach the lists the tests compare.
class FrameTest : public testing::Test {
protected:
    void SetUp() override {
        sdlSetWindowFlags(0);
        // Must be in place before g_D3DWrapper creates the device, since the factory supplies the
        // CapturingBackend that backend() casts to.
        d3d8SetBackendFactory(std::make_shared<CapturingAdapter>());
        // Counts on over all tests of the run, because Windows refuses to register a class name
        // that is still registered.
        static int serial = 0;
        m_className = "frametest" + std::to_string(++serial);
        ASSERT_TRUE(registerWindowClass(m_className.c_str(), mainWndProc, nullptr, 136));
        g_hWnd = createMainWindow(m_className.c_str(), WS_POPUP, nullptr);
        ASSERT_NE(g_hWnd, nullptr);
        ShellHooks shell;
        shell.exitGame = [] { ++g_exitCalls; };
        setShellHooks(shell);

        testing::internal::CaptureStderr();
        g_bFullScreenDevice = true;
        // The result is kept and asserted after the capture has ended. An ASSERT in between would
        // leave SetUp with stderr still captured, and Google Test allows only one such capture at
        // a time.
        const bool created =
            g_D3DWrapper.create() &&
            g_D3DWrapper.initDirect3DDevice(g_hWnd, 0, FALSE, 1, D3DMULTISAMPLE_NONE, TRUE) == 0;
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(created);
        buildOrthoMatrix(800.0f, 600.0f);
        // Active from the start, so that the frame's own SetForegroundWindow activates nothing.
        testing::internal::CaptureStderr();
        SetForegroundWindow(g_hWnd);
        testing::internal::GetCapturedStderr();
        // Presents made so far are taken as the zero point, so presents() counts only the test's
        // own frames.
        m_basePresents = backend().presentCount();

        g_calls.clear();
        g_musicUpdates = 0;
        g_alive = 1;
        g_uiResult = 1;
        g_addShop = true;
        g_exitCalls = 0;
        // The tests start on the log-in picture with no reset pending; those about the world set
        // the UI state to 0 themselves.
        g_iUIState = 1;
        g_iDeviceResetState = 0;
        setFrameHooks(recordingHooks());
        InputHooks input;
        input.playerStep = [](float, int, int, int, int, int, int) { note("playerStep"); };
        setInputHooks(input);
    }

    // What was made on the device goes before the device: first the font cache, with its global
    // pointer cleared so that nothing reaches a dead object, then the log-in texture and the
    // default state block. The hooks and archive pointers are cleared too, since they would
    // otherwise carry over into the next test.
    void TearDown() override {
        g_pFontCache = nullptr;
        m_fonts.reset();
        if (g_pLoginBackTexture) {
            g_pLoginBackTexture->Release();
            g_pLoginBackTexture = nullptr;
        }
        releaseDefaultStateBlock();
        g_D3DWrapper.release();
        d3d8SetBackendFactory(nullptr);
        g_bFullScreenDevice = false;
        setFrameHooks(FrameHooks{});
        setInputHooks(InputHooks{});
        setShellHooks(ShellHooks{});
        g_pGameArchive = nullptr;
        g_pSoundArchive = nullptr;
        g_iUIState = 1;
        g_iDeviceResetState = 0;
        g_iGfxWidth = g_iGfxHeight = g_iGfxBpp = 0;
        g_DeathFade = DeathFade{};
        g_buildsPrograms = false;
        unloadCursors();
        winShutdown();
        g_hWnd = nullptr;
    }

    // The cast holds because CapturingAdapter, installed in SetUp, creates no other kind of back
    // end.
    CapturingBackend& backend() { return static_cast<CapturingBackend&>(g_D3DWrapper.m_pDevice->backend()); }

    // One frame; its debug output is returned.
    std::string frame() {
        // Time moves by 33 ms in every frame, on top of what a test advances itself; the death
        // fade numbers take this into account.
        m_clock.advance(33);
        testing::internal::CaptureStderr();
        renderFrame();
        return testing::internal::GetCapturedStderr();
    }

    // Presents since the set-up.
    UINT presents() { return backend().presentCount() - m_basePresents; }

    // Counts the draws since the log was last cleared, not those of the last frame. Tests that run
    // several frames rely on the sum.
    size_t draws() const {
        return static_cast<CapturingBackend&>(g_D3DWrapper.m_pDevice->backend())
            .callsOf(D3D8NullCall::Kind::Draw)
            .size();
    }

    // Writes the entries to a scratch file, then opens that file for reading and checks that the
    // entry count comes back. An ASSERT in here leaves only this helper, in which case
    // g_pGameArchive stays unset and the test goes on.
    void useArchive(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
        const std::string path = m_scratch.path("archive.dat");
        CArchiveFile writer;
        ASSERT_TRUE(writer.Create(path.c_str(), 0));
        for (const auto& [name, data] : entries) {
            ASSERT_GE(writer.Append(name.c_str(), data.data(), static_cast<uint32_t>(data.size())), 0);
        }
        ASSERT_TRUE(writer.Finish());
        ASSERT_EQ(m_archive.Open(path.c_str()), static_cast<int>(entries.size()));
        g_pGameArchive = &m_archive;
    }

    // Declared first, so it is there before SetUp runs and is destroyed after all the other
    // members.
    ManualClock m_clock;
    ScratchDir m_scratch{"frame"};
    // Declared after m_scratch, so it is destroyed before the directory that holds its file. It is
    // a member because g_pGameArchive points to it until TearDown.
    CArchiveFile m_archive;
    std::string m_className;
    UINT m_basePresents = 0;
    std::unique_ptr<CFontCache> m_fonts;
};

} // namespace

// Follows g_iDeviceResetState through its round: a failed Present sets 1, the next frame releases
// everything and sets 2, frames then wait at 2 while the device refuses, and the first frame after
// it is ready restores and returns to 0. Drawing starts again one frame later.
TEST_F(FrameTest, DeviceLossReleasesWaitsRestoresInOrderAndDrawsAgain) {
    useArchive({{"util_textures\\login_back", makeTga(8, 8, 0xFF336699)}});
    frame();
    ASSERT_NE(g_pLoginBackTexture, nullptr);
    EXPECT_EQ(g_dwDefaultStateBlock, 0u) << "no default state block before the first reset";
    EXPECT_EQ(presents(), 1u);
    // Asks for another mode before the loss. The releasing frame picks it and the restoring frame
    // applies it, which the back buffer width and the ortho matrix show: _11 becomes 2/1024.
    g_iGfxWidth = 1024;
    g_iGfxHeight = 768;
    g_iGfxBpp = 32;
    // The font cache's texts are given up with the device and made again after the reset.
    m_fonts = std::make_unique<CFontCache>(g_D3DWrapper.m_pDevice);
    g_pFontCache = m_fonts.get();
    CD3DFont2* font = g_pFontCache->getFont("Arial", 12);
    const int text = font->addText("Hello", 80.0f, 20.0f, 0xFF00FF00, 0);
    ASSERT_GE(text, 0);
    ASSERT_EQ(font->getTextColor(text), 0xFF00FF00u);

    // Present reports the loss; the next frame releases and changes mode without drawing.
    g_D3DWrapper.m_pDevice->emulateDeviceLoss();
    std::string log = frame();
    EXPECT_EQ(g_iDeviceResetState, 1);
    EXPECT_NE(log.find("D3DERR_DEVICELOST\n"), std::string::npos) << log;
    g_calls.clear();
    // The log is not cleared again in this test before the later draw counts, so they cover the
    // releasing, waiting and restoring frames together.
    backend().clearLog();
    const UINT presentsBefore = presents();
    frame();
    EXPECT_EQ(g_iDeviceResetState, 2);
    EXPECT_EQ(g_calls, kReleaseOrder);
    EXPECT_EQ(g_pLoginBackTexture, nullptr);
    EXPECT_EQ(g_D3DWrapper.m_iCurrentMode, g_D3DWrapper.findMode(1024, 768, 32));
    // Direct3D 8 fails a Reset while default-pool resources or state blocks are still alive, so
    // nothing of the kind may be left.
    EXPECT_EQ(g_D3DWrapper.m_pDevice->losableCount(), 0u);
    // A text that has been given up reports colour 0; after the restore the same number must give
    // its old colour again.
    EXPECT_EQ(font->getTextColor(text), 0u);

    // While the device refuses, frames wait and draw nothing.
    g_calls.clear();
    const double resetWaits = fixedWaits().deviceResetMs;
    for (int i = 0; i < 3; ++i) {
        frame();
    }
    EXPECT_EQ(fixedWaits().deviceResetMs, resetWaits) << "no reset, no reset wait";
    EXPECT_EQ(g_iDeviceResetState, 2);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(presents(), presentsBefore);
    EXPECT_EQ(draws(), 0u);

    // Back: the restore runs in its fixed order, the baseline exists, drawing resumes.
    g_D3DWrapper.m_pDevice->emulateFocusRegained();
    frame();
    EXPECT_EQ(g_iDeviceResetState, 0);
    EXPECT_GT(fixedWaits().deviceResetMs, resetWaits) << "the wait after the reset is counted as it took";
    EXPECT_EQ(g_calls, kRestoreOrder);
    EXPECT_NE(g_dwDefaultStateBlock, 0u);
    EXPECT_FLOAT_EQ(g_matOrtho._11, 2.0f / 1024.0f);
    EXPECT_EQ(g_D3DWrapper.m_PresentParams.BackBufferWidth, 1024u);
    EXPECT_EQ(font->getTextColor(text), 0xFF00FF00u) << "the font cache's texts are made again";

    // Spoils a state on purpose. The draw can only show LESSEQUAL if the frame applies the default
    // state block before it draws.
    g_D3DWrapper.m_pDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    frame();
    // Exactly one more than before the release, so the restoring frame itself presented nothing.
    EXPECT_EQ(presents(), presentsBefore + 1);
    ASSERT_EQ(draws(), 1u);
    const D3D8NullCall* draw = backend().callsOf(D3D8NullCall::Kind::Draw)[0];
    EXPECT_EQ(draw->state.renderStates[D3DRS_ZFUNC], static_cast<DWORD>(D3DCMP_LESSEQUAL))
        << "the default state block starts the frame";
    EXPECT_NE(draw->state.textures[0].texture, 0u) << "the log-in picture is loaded again";

    // Two losses in a row: the second release finds nothing left to delete.
    g_D3DWrapper.m_pDevice->emulateDeviceLoss();
    // Set by hand, so the release runs at once without a frame whose Present has to fail first.
    g_iDeviceResetState = 1;
    frame();
    EXPECT_EQ(g_dwDefaultStateBlock, 0u);
    g_iDeviceResetState = 1;
    g_calls.clear();
    frame();
    // The hooks are called in full even when there is nothing left, so a release hook must bear
    // being called twice in a row.
    EXPECT_EQ(g_calls, kReleaseOrder);
    EXPECT_EQ(g_dwDefaultStateBlock, 0u);
    EXPECT_EQ(g_pLoginBackTexture, nullptr);
    g_D3DWrapper.m_pDevice->emulateFocusRegained();
    frame();
    EXPECT_EQ(g_iDeviceResetState, 0);
}

// Each failure prints its own name, but only the two that mean the device is gone move the reset
// state to 1. After the others the next frame would go on drawing.
TEST_F(FrameTest, PresentFailuresOnlyLostOrUnavailableStartTheLossHandling) {
    const struct {
        HRESULT result;
        const char* line;
        int state;
    } cases[] = {
        {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE\n", 1},
        {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL\n", 0},
        {E_FAIL, "E_FAIL\n", 0},
        // Last: the device stays lost after this one.
        {D3DERR_DEVICELOST, "D3DERR_DEVICELOST\n", 1},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the state seen afterwards comes from this Present alone and
        // the frame draws instead of releasing.
        g_iDeviceResetState = 0;
        backend().failNextPresent(c.result);
        const std::string log = frame();
        EXPECT_EQ(g_iDeviceResetState, c.state) << c.line;
        EXPECT_NE(log.find(c.line), std::string::npos) << log;
    }
}

// A UI state of -1 ends the game inside the frame: exitGame runs once, and neither the input step
// nor a Present follows.
TEST_F(FrameTest, QuitDestroysTheWindowBeforeTheInputStep) {
    frame();
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "playerStep"), 1);
    g_calls.clear();
    const UINT presentsBefore = presents();
    g_iUIState = -1;
    frame();
    EXPECT_EQ(g_exitCalls, 1);
    // One from the ordinary frame and one from the quitting frame, so the music is updated before
    // the window goes.
    EXPECT_EQ(g_musicUpdates, 2);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(presents(), presentsBefore);
}

TEST_F(FrameTest, LoginPictureTilesTheBackgroundFourTimesOverTheScreen) {
    // Spelt with capitals, unlike in the other tests; the picture must be found either way, as the
    // texture check below shows.
    useArchive({{"UTIL_TEXTURES\\Login_Back", makeTga(16, 16, 0xFF204060)}});
    frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"playerStep", "stopRainSounds", "doUI"}));
    EXPECT_EQ(g_musicUpdates, 1);
    ASSERT_EQ(draws(), 1u);
    const D3D8NullCall* draw = backend().callsOf(D3D8NullCall::Kind::Draw)[0];
    EXPECT_EQ(draw->type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(draw->primitiveCount, 2u);
    EXPECT_EQ(draw->fvf, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    EXPECT_EQ(draw->stride, 28u);
    EXPECT_NE(draw->state.textures[0].texture, 0u);
    // The coordinates run up to 4, so the picture repeats only if the address mode wraps.
    EXPECT_EQ(draw->state.stageStates[0][D3DTSS_ADDRESSU], static_cast<DWORD>(D3DTADDRESS_WRAP));
    EXPECT_EQ(draw->state.stageStates[1][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_DISABLE));
    const auto clears = backend().callsOf(D3D8NullCall::Kind::Clear);
    ASSERT_FALSE(clears.empty());
    EXPECT_EQ(clears[0]->color, 0xFF000000u);

    const std::vector<uint8_t>& bytes = backend().lastVertices;
    ASSERT_EQ(bytes.size(), 4 * sizeof(QuadVertex));
    QuadVertex quad[4];
    std::memcpy(quad, bytes.data(), bytes.size());
    // Each row is x, y, u, v, in strip order: top left, top right, bottom left, bottom right. Over
    // the 800 pixels of width u goes from 0 to 4, so one tile is 200 pixels wide and, over 600
    // pixels, 150 high.
    const float expected[4][4] = {{0, 0, 0, 0}, {800, 0, 4, 0}, {0, 600, 0, 4}, {800, 600, 4, 4}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(quad[i].x, expected[i][0]) << i;
        EXPECT_EQ(quad[i].y, expected[i][1]) << i;
        EXPECT_EQ(quad[i].z, 0.5f);
        EXPECT_EQ(quad[i].rhw, 1.0f);
        EXPECT_EQ(quad[i].color, 0xFFFFFFFFu);
        EXPECT_EQ(quad[i].u, expected[i][2]) << i;
        EXPECT_EQ(quad[i].v, expected[i][3]) << i;
    }

    // Entering the world gives the texture up.
    g_iUIState = 0;
    frame();
    EXPECT_EQ(g_pLoginBackTexture, nullptr);
}

// The device states a draw depends on, as the device reports them.
std::vector<DWORD> drawStates(IDirect3DDevice8* device) {
    IDirect3DBaseTexture8* texture = nullptr;
    device->GetTexture(0, &texture);
    if (texture) {
        // GetTexture adds a reference, which is given back at once. The pointer is afterwards used
        // only as a number to compare.
        texture->Release();
    }
    std::vector<DWORD> states{static_cast<DWORD>(reinterpret_cast<uintptr_t>(texture))};
    DWORD value = 0;
    // For fixed-function drawing this gives the vertex format code, so a changed format shows up
    // as well.
    device->GetVertexShader(&value);
    states.push_back(value);
    for (D3DTEXTURESTAGESTATETYPE type : {D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ADDRESSU,
                                          D3DTSS_ADDRESSV, D3DTSS_MINFILTER}) {
        for (DWORD stage = 0; stage < 2; ++stage) {
            device->GetTextureStageState(stage, type, &value);
            states.push_back(value);
        }
    }
    for (D3DRENDERSTATETYPE type : {D3DRS_ALPHABLENDENABLE, D3DRS_ZENABLE, D3DRS_ZFUNC, D3DRS_SRCBLEND,
                                    D3DRS_LIGHTING, D3DRS_FOGENABLE, D3DRS_CULLMODE}) {
        device->GetRenderState(type, &value);
        states.push_back(value);
    }
    return states;
}

// Runs the same loss twice, first with a back end that does not build programs and then with one
// that does. Only the second may draw during the restoring frame, and the device states afterwards
// must be equal in both runs.
TEST_F(FrameTest, ABackEndThatBuildsProgramsGetsTheLogInDrawWithNoAreaInTheResetWaitWithStatesPutBack) {
    useArchive({{"util_textures\\login_back", makeTga(16, 16, 0xFF204060)}});
    IDirect3DDevice8* device = g_D3DWrapper.m_pDevice;
    // The states after a reset's wait, once without the preparation and once with it.
    std::vector<DWORD> after[2];
    for (bool builds : {false, true}) {
        g_buildsPrograms = builds;
        frame();
        // Three frames make up one run: the one above loads the picture, the next releases it with
        // the device, and the third, after the log is cleared, does the reset. The loss is only
        // declared, so the device does not refuse.
        g_iDeviceResetState = 1;
        frame();
        backend().clearLog();
        const UINT presentsBefore = presents();
        frame();
        EXPECT_EQ(g_iDeviceResetState, 0);
        EXPECT_EQ(presents(), presentsBefore);
        // The flag serves as the index: 0 without the preparation, 1 with it.
        after[builds] = drawStates(device);
        if (!builds) {
            EXPECT_EQ(draws(), 0u);
            continue;
        }
        // One draw, of the log-in background under its states, with every corner on the first pixel.
        ASSERT_EQ(draws(), 1u);
        const D3D8NullCall* draw = backend().callsOf(D3D8NullCall::Kind::Draw)[0];
        EXPECT_EQ(draw->fvf, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        EXPECT_NE(draw->state.textures[0].texture, 0u) << "the log-in picture is loaded for it";
        EXPECT_EQ(draw->state.renderStates[D3DRS_ZFUNC], static_cast<DWORD>(D3DCMP_LESSEQUAL));
        EXPECT_EQ(draw->state.stageStates[1][D3DTSS_COLOROP], static_cast<DWORD>(D3DTOP_DISABLE));
        QuadVertex quad[4];
        ASSERT_EQ(backend().lastVertices.size(), sizeof(quad));
        std::memcpy(quad, backend().lastVertices.data(), sizeof(quad));
        // With all corners at 0, 0 the two triangles have no area, so the draw goes through with
        // its full states and covers no pixel.
        for (const QuadVertex& corner : quad) {
            EXPECT_EQ(corner.x, 0.0f);
            EXPECT_EQ(corner.y, 0.0f);
        }
        // The next frame draws the whole background as ever.
        frame();
        // Two because the log still holds the preparation's draw from the frame before.
        ASSERT_EQ(draws(), 2u);
        std::memcpy(quad, backend().lastVertices.data(), sizeof(quad));
        EXPECT_EQ(quad[3].x, 800.0f);
        EXPECT_EQ(quad[3].y, 600.0f);
    }
    EXPECT_EQ(after[1], after[0]) << "the preparation puts the states back";
}

// A missing archive entry must not stop the frame: the quad is drawn with no texture set, and the
// frame is presented.
TEST_F(FrameTest, LoginPictureWithoutItsEntryDrawsTheQuadUntextured) {
    useArchive({{"util_textures\\other", makeTga(4, 4, 0xFFFFFFFF)}});
    frame();
    EXPECT_EQ(g_pLoginBackTexture, nullptr);
    ASSERT_EQ(draws(), 1u);
    EXPECT_EQ(backend().callsOf(D3D8NullCall::Kind::Draw)[0]->state.textures[0].texture, 0u);
    EXPECT_EQ(presents(), 1u);
}

TEST_F(FrameTest, WorldPictureCallsTheLayersInTheirOrder) {
    CArchiveFile sounds;
    // The archive is never opened; a pointer that is not null is enough for the listener step to
    // run.
    g_pSoundArchive = &sounds;
    g_iUIState = 0;
    g_uiResult = 0;
    frame();
    const std::vector<std::string> expected = {
        "playerStep",
        "updateEffects",
        "updateSoundListener",
        "setPlayerLookPitch",
        "placeWeatherEmitters",
        "collectVisibleTerrain",
        "updateWeather",
        "updateAtmospherics",
        "collectNearShops",
        "setTerrainLightValue",
        "renderSkyDome",
        "renderSun",
        "setShadowLight",
        "renderTerrainOpaque",
        "renderTerrainAlpha",
        "renderPlayers",
        "renderTerrainLiquids",
        "renderPlants",
        "renderPlayerAttachments",
        "renderSortFaces",
        "renderShops",
        "renderEffects",
        "doUI",
        "clearTextureMarks",
    };
    EXPECT_EQ(g_calls, expected);
    EXPECT_EQ(presents(), 1u);
    const auto clears = backend().callsOf(D3D8NullCall::Kind::Clear);
    // A single clear, in the colour of the skyColor hook. The depth flag is masked out because the
    // clear may carry other flags too.
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0]->color, 0xFF8040C0u);
    EXPECT_EQ(clears[0]->clearFlags & D3DCLEAR_ZBUFFER, static_cast<DWORD>(D3DCLEAR_ZBUFFER));

    // Without a sound archive ("/nosound") the listener step is skipped; an empty shop list is not drawn.
    g_pSoundArchive = nullptr;
    g_addShop = false;
    g_calls.clear();
    frame();
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "updateSoundListener"), 0);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "renderShops"), 0);
    // Leaving out the shops must not take the effects behind them along.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "renderEffects"), 1);
}

// The first frame with the player dead starts the fade. Brightness stays at 1 for 15000 ms and
// then falls to 0 over the 5000 ms of duration.
TEST_F(FrameTest, DeathFadeHoldsFifteenSecondsThenDarkensOverFive) {
    g_iUIState = 0;
    g_uiResult = 0;
    g_alive = 0;
    IDirect3DDevice8* device = g_D3DWrapper.m_pDevice;
    // Takes the last clear, since the log gathers those of all frames so far.
    const auto clearColor = [this] { return backend().callsOf(D3D8NullCall::Kind::Clear).back()->color; };
    frame();
    EXPECT_TRUE(g_DeathFade.running);
    EXPECT_EQ(g_DeathFade.duration, 5000u);
    EXPECT_EQ(clearColor(), 0xFF8040C0u);

    // Every step adds the 33 ms of frame(). The first gives 14933 ms, still held; the second
    // 17500, where 1 - 2500/5000 is 0.5; the third 20033, past the end; the last shows that it
    // stays dark. Half brightness halves each colour channel and leaves alpha alone: 0xFF8040C0
    // becomes 0xFF402060.
    const struct {
        uint64_t advance;
        float brightness;
        DWORD ambient;
        D3DCOLOR clear;
    } steps[] = {
        {14900, 1.0f, 0xFF808080, 0xFF8040C0},
        {2534, 0.5f, 0xFF404040, 0xFF402060},
        {2500, 0.0f, 0xFF000000, 0xFF000000},
        {10000, 0.0f, 0xFF000000, 0xFF000000},
    };
    for (const auto& step : steps) {
        m_clock.advance(step.advance);
        frame();
        EXPECT_NEAR(g_DeathFade.brightness, step.brightness, 1e-3f) << step.advance;
        // Read back from the device, where the updateAtmospherics hook sets full white in each
        // frame, so the values show one scaling and not a product of several.
        D3DLIGHT8 light{};
        ASSERT_EQ(device->GetLight(0, &light), D3D_OK);
        EXPECT_NEAR(light.Diffuse.r, step.brightness, 1e-3f);
        EXPECT_NEAR(light.Ambient.g, step.brightness, 1e-3f);
        DWORD ambient = 0;
        device->GetRenderState(D3DRS_AMBIENT, &ambient);
        EXPECT_EQ(ambient, step.ambient) << step.advance;
        EXPECT_EQ(clearColor(), step.clear) << step.advance;
    }

    // Respawning restores the picture at once.
    g_alive = 1;
    frame();
    EXPECT_FALSE(g_DeathFade.running);
    EXPECT_EQ(g_DeathFade.brightness, 1.0f);
    EXPECT_EQ(clearColor(), 0xFF8040C0u);
}

// The grey rises in a straight line from 180 to 270: 225 is halfway and gives 0x40, half of 0x80.
// The start at 180 counts as inside and gives opaque black, while 179.9 and 360 give 0 without
// alpha. Angles are taken round the circle, so 630 and -90 both act as 270.
TEST(TerrainLightValue, GreyPeaksAtTwoSeventyAndIsZeroOutsideTheNightHalf) {
    const struct {
        float angle;
        D3DCOLOR value;
    } cases[] = {
        {270.0f, 0xFF808080}, {180.0f, 0xFF000000}, {360.0f, 0},          {90.0f, 0},  {0.0f, 0},
        {225.0f, 0xFF404040}, {630.0f, 0xFF808080}, {-90.0f, 0xFF808080}, {179.9f, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(terrainLightValue(c.angle), c.value) << c.angle;
    }
}
