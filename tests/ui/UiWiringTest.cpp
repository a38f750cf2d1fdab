// The client's wiring of the user interface into the real start-up hooks, frame and device-loss
// handling (null back end): the UI pass in the frame, the showcase's answer, and the state blocks
// given up and recorded again around a device loss.

#include "client/UiWiring.h"
#include "client/Showcase.h"
#include "engine/CreaturePicking.h"
#include "engine/Frustum.h"
#include "engine/SelectionColorFade.h"
#include "logic/ItemHolder.h"
#include "logic/MobClient.h"
#include "net/ChatSystem.h"
#include "net/NetScreens.h"
#include "net/PlayerLogic.h"
#include "net/UpdateInfoDownload.h"

#include "UITestDevice.h"

#include "engine/D3DWrapper.h"
#include "engine/DefaultStateBlock.h"
#include "engine/Frame.h"
#include "engine/FrameHooks.h"
#include "engine/InputStep.h"
#include "engine/MainWindow.h"
#include "engine/ViewState.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/WinTestInput.h"
#include "ui/Cursor.h"
#include "ui/UI.h"
#include "ui/UIHooks.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Reports a fixed 60 Hz display in place of the machine's own, so that the size of the device does
// not depend on where the tests run.
class WiringAdapter : public RecordingAdapter {
public:
    void describeAdapter(D3D8AdapterInfo& info) override {
        info = D3D8AdapterInfo{};
        info.desktop = {800, 600, 60, D3DFMT_X8R8G8B8};
        // The first mode is the one the fixture starts in; the second is there for the test that
        // changes the mode through a device reset.
        info.modes = {{800, 600, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_X8R8G8B8}};
    }
};

// Builds a window and a device for each test but leaves the user interface to wire(), so that a
// test can set the environment, or make calls with no UI present, before it exists.
class UiWiringTest : public testing::Test {
protected:
    void SetUp() override {
        // A value left in the environment would send the frame into the world branch.
        unsetenv("VR_SHOWCASE");
        sdlSetWindowFlags(0);
        // The factory has to be in place before the wrapper creates its device, or the draws would
        // not be recorded.
        d3d8SetBackendFactory(std::make_shared<WiringAdapter>());
        // Each test registers its own class name (uiwiring1, uiwiring2 and so on), because a name
        // cannot be registered twice while the first is still in use.
        static int serial = 0;
        const std::string className = "uiwiring" + std::to_string(++serial);
        ASSERT_TRUE(registerWindowClass(className.c_str(), mainWndProc, nullptr, 136));
        g_hWnd = createMainWindow(className.c_str(), WS_POPUP, nullptr);
        ASSERT_NE(g_hWnd, nullptr);
        testing::internal::CaptureStderr();
        g_bFullScreenDevice = true;
        // The result is kept and asserted only after the capture has ended: an assertion returning
        // in between would leave stderr captured, and the next capture would abort the run.
        const bool created =
            g_D3DWrapper.create() &&
            g_D3DWrapper.initDirect3DDevice(g_hWnd, 0, FALSE, 1, D3DMULTISAMPLE_NONE, TRUE) == 0;
        SetForegroundWindow(g_hWnd);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(created);
        buildOrthoMatrix(800.0f, 600.0f);
        // These globals outlive a test, so both are set here and again in TearDown, and the order
        // of the tests does not matter.
        g_iUIState = 1;
        g_iDeviceResetState = 0;
    }

    // Wires the frame as the client does and creates the user interface through its start-up hook.
    void wire() {
        // Both wiring functions fill the same set of hooks, which is installed once they are done.
        FrameHooks frame;
        wireUserInterfaceFrame(frame);
        wireShowcase(frame);
        setFrameHooks(frame);
        StartupHooks startup;
        wireUserInterfaceStartup(startup);
        // Kept for TearDown, which has no access to the local start-up hooks.
        destroy = startup.destroyUserInterface;
        startup.createUserInterface(g_D3DWrapper.m_pDevice, &textures);
        ASSERT_NE(g_pUI, nullptr);
        // The one window that the panel counts below expect: its left edge is at 100, and it makes
        // a single quad.
        auto* panel = new CinWnd("panel", 100, 100, 50, 40, nullptr, nullptr);
        panel->SetDevice(g_D3DWrapper.m_pDevice);
        panel->SetColor(0xFF336699);
        g_pUI->AddWindow(panel);
    }

    void TearDown() override {
        // Null when the test never called wire() or has destroyed the interface itself. The
        // interface goes first, while the device it was created with still exists.
        if (destroy) {
            destroy();
        }
        EXPECT_EQ(g_pUI, nullptr);
        unsetenv("VR_SHOWCASE");
        // The state block belongs to the device, so it is given up before the wrapper releases
        // that device.
        releaseDefaultStateBlock();
        g_D3DWrapper.release();
        d3d8SetBackendFactory(nullptr);
        g_bFullScreenDevice = false;
        setFrameHooks(FrameHooks{});
        g_iUIState = 1;
        g_iDeviceResetState = 0;
        unloadCursors();
        winShutdown();
        g_hWnd = nullptr;
    }

    // The cast relies on SetUp having installed the recording adapter.
    RecordingBackend& backend() { return static_cast<RecordingBackend&>(g_D3DWrapper.m_pDevice->backend()); }

    // One frame; its debug output is returned.
    std::string frame() {
        // Time moves by a fixed step per frame, so what a test sees depends on its number of
        // frames and not on the speed of the machine.
        clock.advance(33);
        testing::internal::CaptureStderr();
        renderFrame();
        return testing::internal::GetCapturedStderr();
    }

    // The draws of the UI window (the panel's quad) among the recorded ones.
    std::vector<RecordedDraw> panelDraws() {
        // The draws are copied, so a result stays usable after the backend's list has been
        // cleared.
        std::vector<RecordedDraw> found;
        for (const RecordedDraw& draw : backend().draws) {
            if (draw.fvf == kUIVertexFvf) {
                found.push_back(draw);
            }
        }
        return found;
    }

    // Recognises the picture by its vertex format alone: already transformed, with a diffuse
    // colour and one texture coordinate, which differs from the format of the UI windows.
    bool loginPictureDrawn() {
        for (const RecordedDraw& draw : backend().draws) {
            if (draw.fvf == (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1)) {
                return true;
            }
        }
        return false;
    }

    TextureManager textures;
    ManualClock clock;
    void (*destroy)() = nullptr;
};

TEST_F(UiWiringTest, TheFrameRunsTheUIPassAndStoresItsResult) {
    wire();
    frame();
    EXPECT_EQ(g_iUIState, 1);
    EXPECT_TRUE(loginPictureDrawn());
    ASSERT_EQ(panelDraws().size(), 1u);
    // The panel's left edge at 100 less the half pixel by which Direct3D 8 lines texels up with
    // pixels gives 99.5.
    EXPECT_EQ(panelDraws()[0].vertices[1].x, 99.5f);
    // With this depth test the panel covers the picture whatever the depth buffer holds.
    EXPECT_EQ(panelDraws()[0].state.renderStates[D3DRS_ZFUNC], static_cast<DWORD>(D3DCMP_ALWAYS));
}

TEST_F(UiWiringTest, WithTheShowcaseTheFrameRunsTheUIPassAndTakesItsWorldBranch) {
    // Set before wire(), so that the showcase's wiring and the frame both find it.
    setenv("VR_SHOWCASE", "1", 1);
    wire();
    frame();
    EXPECT_EQ(g_iUIState, 0);
    // The first frame began in state 1 and only its result switched to 0, so its draws are dropped
    // and the checks see a frame that began in state 0.
    backend().draws.clear();
    frame();
    EXPECT_EQ(g_iUIState, 0);
    EXPECT_FALSE(loginPictureDrawn()) << "the world branch draws no log-in picture";
    EXPECT_EQ(panelDraws().size(), 1u) << "the UI pass ran in the world picture";
}

TEST_F(UiWiringTest, ADeviceLossGivesUpTheBlocksAndTheFrameAfterwardsDrawsAsBefore) {
    wire();
    frame();
    // Kept as the reference for the frame drawn after the device has come back.
    const std::vector<RecordedDraw> before = panelDraws();
    ASSERT_EQ(before.size(), 1u);
    const DWORD blockBefore = g_pUI->GetUIStateBlock();
    EXPECT_NE(blockBefore, 0u);

    // The loss takes two frames to work through: the first moves the reset state from 0 to 1, the
    // second from 1 to 2, and by then the blocks are gone.
    g_D3DWrapper.m_pDevice->emulateDeviceLoss();
    frame();
    EXPECT_EQ(g_iDeviceResetState, 1);
    frame();
    EXPECT_EQ(g_iDeviceResetState, 2);
    EXPECT_EQ(g_pUI->GetSavedStateBlock(), 0u) << "released with the device";
    EXPECT_EQ(g_pUI->GetUIStateBlock(), 0u);

    // A pass while the device waits for its reset applies no stale block.
    testing::internal::CaptureStderr();
    // Called directly, without a frame around it, so the log holds the messages of this pass
    // alone. It has to report the lack of blocks and must not hand the device a dead handle.
    g_pUI->DoUI();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("INVALIDCALL"), std::string::npos) << log;
    EXPECT_NE(log.find("no state blocks"), std::string::npos) << log;

    // From here the device can be reset, and a single frame brings the state from 2 back to 0.
    g_D3DWrapper.m_pDevice->emulateFocusRegained();
    frame();
    EXPECT_EQ(g_iDeviceResetState, 0);
    EXPECT_NE(g_pUI->GetUIStateBlock(), 0u) << "recorded again with the restore";
    // Only the draws of the next frame are to be compared with the earlier ones.
    backend().draws.clear();
    const std::string drawn = frame();
    EXPECT_EQ(drawn.find("CUI::DoUI"), std::string::npos) << drawn;
    const std::vector<RecordedDraw> after = panelDraws();
    ASSERT_EQ(after.size(), 1u);
    ASSERT_EQ(after[0].vertices.size(), before[0].vertices.size());
    // Compared byte by byte, so position, colour and texture coordinates must match exactly, with
    // no tolerance.
    for (size_t i = 0; i < after[0].vertices.size(); ++i) {
        EXPECT_EQ(std::memcmp(&after[0].vertices[i], &before[0].vertices[i], sizeof(UIVertex)), 0) << i;
    }
    // Every state the same, except the two fog states the restore sets as its baseline.
    for (int i = 0; i < static_cast<int>(D3DRS_COUNT); ++i) {
        if (i == D3DRS_RANGEFOGENABLE || i == D3DRS_FOGVERTEXMODE) {
            continue;
        }
        EXPECT_EQ(after[0].state.renderStates[i], before[0].state.renderStates[i]) << "render state " << i;
    }
    for (int i = 0; i < static_cast<int>(D3DTSS_COUNT); ++i) {
        EXPECT_EQ(after[0].state.stageStates[0][i], before[0].state.stageStates[0][i])
            << "stage 0 state " << i;
    }
}

// The least a module needs for this test: a root window for the interface to place.
class RightPanel : public CComputerModuleBase {
public:
    explicit RightPanel(CinWnd* root) { m_pRootWnd = root; }
};

TEST_F(UiWiringTest, AModeChangeThroughTheDeviceResetPlacesTheScreensAgain) {
    wire();
    // At 700 with a width of 100 the window touches the right edge of the 800 wide mode.
    auto* root = new CinWnd("computer", 700, 0, 100, 300, nullptr, nullptr);
    g_pUI->AddWindow(root);
    g_pUI->SetModule(UIModuleKind::Computer, new RightPanel(root));
    frame();
    // The wanted mode is global, so it is put back as soon as the frames have run.
    const int saved[] = {g_iGfxWidth, g_iGfxHeight, g_iGfxBpp};
    g_iGfxWidth = 1024;
    g_iGfxHeight = 768;
    g_iGfxBpp = 32;
    // Asks for the reset directly, without a lost device, so the frame goes through its restore
    // with the new size.
    g_iDeviceResetState = 1;
    // The limit of three frames makes a reset that never finishes fail at the check below instead
    // of hanging the test.
    for (int i = 0; i < 3 && g_iDeviceResetState != 0; ++i) {
        frame();
    }
    g_iGfxWidth = saved[0];
    g_iGfxHeight = saved[1];
    g_iGfxBpp = saved[2];
    EXPECT_EQ(g_iDeviceResetState, 0);
    EXPECT_EQ(g_D3DWrapper.m_DisplayMode.Width, 1024u);
    FRect rect;
    root->GetRect(rect);
    // The window keeps its distance from the right edge: 1024 - 100 = 924, a move by the 224
    // pixels the mode has gained.
    EXPECT_FLOAT_EQ(rect.left, 924.0f);
}

// Writes both calls into one list with a prefix, which shows which call arrived, in what order and
// with what text.
class NewsOptions : public COptionsModuleBase {
public:
    void AddNews(const char* text) override { lines.push_back(std::string("news ") + text); }
    void ShowMessage(const char* text) override { lines.push_back(std::string("message ") + text); }
    std::vector<std::string> lines;
};

class Portrait : public CEquipmentModuleBase {
public:
    void Update() override { ++updates; }
    int updates = 0;
};

TEST_F(UiWiringTest, ThePlayerLogicsScreenCallsReachTheOptionsAndThePortrait) {
    wireUserInterfaceNetScreens();
    const NetScreenCalls& calls = netScreenCalls();
    ASSERT_NE(calls.showMessage, nullptr);
    ASSERT_NE(calls.addNews, nullptr);
    ASSERT_NE(calls.setPortraitByRace, nullptr);
    // Without a UI manager nothing happens.
    calls.showMessage("lost");
    calls.setPortraitByRace(1);
    wire();
    auto* options = new NewsOptions;
    auto* equipment = new Portrait;
    g_pUI->SetModule(UIModuleKind::Options, options);
    g_pUI->SetModule(UIModuleKind::Equipment, equipment);
    calls.addNews("Server up\n");
    calls.showMessage("Wrong password");
    // The line break of the news text arrives unchanged.
    EXPECT_EQ(options->lines, (std::vector<std::string>{"news Server up\n", "message Wrong password"}));
    calls.setPortraitByRace(1);
    // Exactly one update: the call made before wire() had no portrait to reach and was not kept
    // for later.
    EXPECT_EQ(equipment->updates, 1);
    // The creature pass's picked creature is the cursor's.
    ASSERT_NE(calls.pickedCreature, nullptr);
    EXPECT_EQ(calls.pickedCreature(), nullptr);
    MobClient hovered(nullptr);
    g_pHoveredCreature = &hovered;
    EXPECT_EQ(calls.pickedCreature(), &hovered);
    // The creature lives on this test's stack, so the global must not keep pointing at it.
    g_pHoveredCreature = nullptr;
    setNetScreenCalls(NetScreenCalls{});
}

TEST_F(UiWiringTest, ShutDownDeletesTheUserInterface) {
    wire();
    EXPECT_EQ(g_pWindowInput, g_pUI);
    destroy();
    // Stops TearDown from destroying the interface a second time.
    destroy = nullptr;
    EXPECT_EQ(g_pUI, nullptr);
    EXPECT_EQ(g_pWindowInput, nullptr);
    EXPECT_EQ(uiDrawMode(), 1);
}

// A window that only takes the keyboard focus.
class FocusWindow : public CinWnd {
public:
    FocusWindow() : CinWnd("focus", 0, 0, 10, 10, nullptr, nullptr) {}
    void OnKeyMessage(UINT message, int wParam, int) override { keys.push_back({message, wParam}); }
    std::vector<std::pair<UINT, int>> keys;
};

// Starts at -1 to tell a step that never ran from one that ran with no movement, which gives 0. It
// is a global because the recording lambda captures nothing.
int g_iLastMove = -1;

TEST_F(UiWiringTest, TheWindowsInputReachesTheUserInterfaceAndTheFocusStopsTheMovementKeys) {
    wire();
    ShellHooks shell;
    InputHooks input;
    wireUserInterfaceInput(shell, input);
    // Replaced after the wiring, which might otherwise overwrite it, and before the hooks are
    // installed.
    input.playerStep = [](float, int move, int, int, int, int, int) { g_iLastMove = move; };
    setShellHooks(shell);
    setInputHooks(input);

    // The mouse stays inside the 800 x 600 mode.
    const auto pump = [] {
        // Injected input takes effect only when its messages are dispatched, so the queue is
        // emptied after each injection.
        MSG message;
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    };
    ASSERT_TRUE(winInjectMouseMove(g_hWnd, 900, 700));
    pump();
    // The position 900, 700 is held to the last pixel of the mode, 799, 599.
    EXPECT_FLOAT_EQ(g_fMouseX, 799.0f);
    EXPECT_FLOAT_EQ(g_fMouseY, 599.0f);

    auto* focus = new FocusWindow;
    g_pUI->AddWindow(focus);
    g_pUI->SetFocus(focus);
    ASSERT_TRUE(winInjectKey(g_hWnd, SDL_SCANCODE_UP, true));
    pump();
    ASSERT_EQ(focus->keys.size(), 1u);
    EXPECT_EQ(focus->keys[0].first, static_cast<UINT>(WM_KEYDOWN));
    updateInput();
    // The key is down, but the focused window has taken the keyboard, so the step runs with no
    // movement.
    EXPECT_EQ(g_iLastMove, 0);
    g_pUI->ReleaseFocus(focus);
    updateInput();
    // The key is still held, so walking begins without a new press once the focus is released.
    EXPECT_EQ(g_iLastMove, kStepWalkForward);
    // The interface's autorun runs the step.
    g_iAutoRun = 1;
    input.playerMayRun = [] { return true; };
    setInputHooks(input);
    updateInput();
    EXPECT_EQ(g_iLastMove, kStepRunForward);
    g_iAutoRun = 0;
    // Released so that the key does not stay down for later tests.
    ASSERT_TRUE(winInjectKey(g_hWnd, SDL_SCANCODE_UP, false));

    // Without a local player the target and the battle mode read as none.
    ASSERT_NE(uiHooks().selectTargetByKey, nullptr);
    EXPECT_EQ(uiHooks().selectedTargetId(), 0);
    uiHooks().setSelectedTargetId(5);
    EXPECT_FALSE(uiHooks().playerInBattleMode());
    EXPECT_EQ(uiHooks().selectTargetByKey(kTargetNearest), nullptr);
    // Without a player logic: not connected, reason 0; the stage is the player logic's.
    ASSERT_NE(uiHooks().gameConnected, nullptr);
    EXPECT_FALSE(uiHooks().gameConnected());
    EXPECT_EQ(uiHooks().disconnectReason(), 0);
    EXPECT_EQ(uiHooks().startStage(), g_iStartInforamtionsStatus);
    // Without a local player: no race, no destination; the update text comes from its download.
    ASSERT_NE(uiHooks().playerRace, nullptr);
    EXPECT_EQ(uiHooks().playerRace(), -1);
    D3DXVECTOR3 point;
    D3DXVECTOR3 position;
    float heading = 0.0f;
    ASSERT_NE(uiHooks().playerDestination, nullptr);
    EXPECT_FALSE(uiHooks().playerDestination(&point, &position, &heading));
    // The addresses are compared, so the hooks must be the download's own functions and not
    // wrappers around them.
    EXPECT_EQ(uiHooks().updateInfoState, &getUpdateInfoState);
    EXPECT_EQ(uiHooks().updateInfoText, &getUpdateInfoText);
    // The console answers no line, so every typed line goes to the chat.
    ASSERT_NE(uiHooks().consoleCommand, nullptr);
    EXPECT_EQ(uiHooks().consoleCommand("/help"), nullptr);
    // The UI pass runs the marker's colour fade while its flag is set; the fade clears it at its end.
    ASSERT_EQ(uiHooks().updateSelectionColorFade, &updateSelectionColorFade);
    g_SelectionColorFade = SelectionColorFade{};
    g_SelectionColorFade.start = timeGetTime();
    g_pUI->m_bAttackFade = true;
    frame();
    EXPECT_TRUE(g_pUI->m_bAttackFade);
    // The fade was still running after the first frame. This step together with the one in frame()
    // carries the time past its end.
    clock.advance(SelectionColorFade::kDuration);
    frame();
    EXPECT_FALSE(g_pUI->m_bAttackFade);
    EXPECT_EQ(g_SelectionColorFade.current, g_SelectionColorFade.to);
    g_SelectionColorFade = SelectionColorFade{};
    // Picking: a pile of the world-thing pass under the pointer comes back as the pile.
    ASSERT_NE(uiHooks().pickCreature, nullptr);
    Model* creature = nullptr;
    ItemHolder* pile = nullptr;
    EXPECT_FALSE(uiHooks().pickCreature(400, 300, &creature, &pile));
    EXPECT_EQ(pile, nullptr);
    // Static so that the lambda below can use it without a capture.
    static ItemHolder s_Pile(nullptr);
    PickHooks picks;
    // Offers a list of one: index 0 is the pile, and false for a higher index ends the list.
    picks.thing = [](int i, PickCandidate* out) {
        out->pObject = &s_Pile;
        out->bHasBox = false;
        return i == 0;
    };
    setPickHooks(picks);
    const D3DXVECTOR3 at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
    g_vEyePosition = D3DXVECTOR3(0.0f, 2.0f, -5.0f);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &g_vEyePosition, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, 1.0f, 800.0f / 600.0f, 0.1f, 100.0f);
    const D3DVIEWPORT8 savedViewport = g_D3DWrapper.viewport;
    const D3DMATRIX savedView = g_D3DWrapper.m_matView, savedProjection = g_D3DWrapper.m_matProj;
    g_D3DWrapper.viewport = {0, 0, 800, 600, 0.0f, 1.0f};
    g_D3DWrapper.m_matView = view;
    g_D3DWrapper.m_matProj = projection;
    D3DXVECTOR3 screen;
    // The camera looks straight at the origin, so this lands at the middle of the viewport, about
    // 400, 300, where the pick without the hook found nothing.
    D3DXVec3Project(&screen, &at, &g_D3DWrapper.viewport, &projection, &view, nullptr);
    EXPECT_TRUE(
        uiHooks().pickCreature(static_cast<int>(screen.x), static_cast<int>(screen.y), &creature, &pile));
    EXPECT_EQ(pile, &s_Pile);
    EXPECT_EQ(creature, nullptr);
    setPickHooks({});
    g_D3DWrapper.viewport = savedViewport;
    g_D3DWrapper.m_matView = savedView;
    g_D3DWrapper.m_matProj = savedProjection;
    setInputHooks(InputHooks{});
    setShellHooks(ShellHooks{});
    setUIHooks(UIHooks{});
}

// Needs neither window nor device, so it stands outside the fixture. The wiring fills the global
// UI hooks as well as the two sets passed in, which are not installed here.
TEST(UiChatWiringTest, TheChatInputReachesThePlayerLogicsChatSystem) {
    ShellHooks shell;
    InputHooks input;
    wireUserInterfaceInput(shell, input);
    ASSERT_NE(uiHooks().chatProcessLine, nullptr);
    ASSERT_NE(uiHooks().chatComplete, nullptr);
    // Without a chat system the line goes nowhere and there are no hints.
    ChatSystem* kept = g_pChatSystem;
    g_pChatSystem = nullptr;
    g_iPendingAction = 0;
    uiHooks().chatProcessLine("HELLO THERE");
    EXPECT_EQ(g_iPendingAction, 0);
    const char(*results)[20] = nullptr;
    // Starts at 5 so that the 0 expected below shows the hook wrote the count.
    int count = 5;
    uiHooks().chatComplete("HEL", &results, &count);
    EXPECT_EQ(count, 0);
    {
        // The block bounds the chat system's life: the hints are read inside it, and the global
        // pointer is put back right after it.
        ChatSystem chat(nullptr, nullptr, nullptr, nullptr);
        g_pChatSystem = &chat;
        uiHooks().chatProcessLine("HELLO THERE");
        EXPECT_EQ(g_iPendingAction, ChatSystem::kSayChannel);
        uiHooks().chatComplete("HEL", &results, &count);
        ASSERT_EQ(count, 1);
        // Only the word that begins with HEL is offered, not the whole line.
        EXPECT_STREQ(results[0], "HELLO");
    }
    g_pChatSystem = kept;
    g_iPendingAction = 0;
    setUIHooks(UIHooks{});
}

} // namespace
