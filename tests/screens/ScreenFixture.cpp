/*
 * Runs the game's interface inside a test program, with a window, a Direct3D 8 device on the null
 * or the OpenGL back end, a packed archive, the player logic and a test server on a loopback
 * address. SetUp builds these in the order in which they need one another, and TearDown takes them
 * down from the interface to the device, clearing each global pointer before its object goes. Time
 * passes by frame(), which advances the clock, handles messages, steps the logic and draws, while
 * injected input reaches the interface through the message pump. The pixel helpers share one copy
 * of the back buffer, which is read again after a new drawing.
 */
#include "tests/screens/ScreenFixture.h"

#include "client/PlayerLogicWiring.h"
#include "client/UiWiring.h"
#include "engine/ArchiveFile.h"
#include "engine/D3DWrapper.h"
#include "engine/EngineGlobals.h"
#include "engine/FontCache.h"
#include "engine/InputStep.h"
#include "engine/Log.h"
#include "engine/MainWindow.h"
#include "engine/TextureManager.h"
#include "logic/LogicServices.h"
#include "logic/PlayerClient.h"
#include "logic/StepProtocol.h"
#include "net/GameClient.h"
#include "net/NetLogicServices.h"
#include "net/NetScreens.h"
#include "platform/d3d8/gl/D3D8GLBackend.h"
#include "platform/d3dx/d3dx8.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/WinCursor.h"
#include "platform/win/WinTestInput.h"
#include "screens/MessageBox.h"
#include "screens/OptionsModule.h"
#include "screens/ScreenCalls.h"
#include "screens/ScreenRows.h"
#include "screens/WorldMapHud.h"
#include "tests/engine/TestFiles.h"
#include "tests/support/LoopbackBlocks.h"
#include "tools/chatdict/ChatWordLists.h"
#include "tools/demogen/DemoImages.h"
#include "tools/demogen/DemoStatsDescription.h"
#include "tools/demogen/UiPictures.h"
#include "tools/emfwriter/EMFWorldMap.h"
#include "tools/gamedata/DemoCharacters.h"
#include "tools/gamedata/DemoGameData.h"
#include "tools/uilayout/DemoLayouts.h"
#include "ui/SlideWindow.h"
#include "ui/TextButton.h"
#include "ui/UIHooks.h"
#include "ui/UIModule.h"
#include "ui/UIScreenRows.h"

#include <SDL2/SDL_mouse.h>
#include <SDL2/SDL_video.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <zlib.h>

namespace {

using Entries = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// The choose-character screen's request after the choice (step 944 as a request slot).
constexpr int32_t kChoiceRequestStep = 944;

// The demo map's segments each way (demogen's map).
constexpr int kDemoMapSegments = 16;

// The interface's part of the demo archive: every layout of data/ui compiled, every picture drawn, the
// stand-in picture, the world map's tiles of the demo map. Made once per program.
const Entries& demoInterfaceEntries() {
    // The list is built by the first call and shared by all later ones, so a caller that wants to
    // change entries must take a copy. A failure in the making is reported in the test that
    // happens to call first.
    static const Entries entries = [] {
        Entries made{{"Textures\\dummy.tga", encodeTga(dummyIconPicture())},
                     {"ui\\statsdescription.txt", demoStatsDescription()}};
        std::string error;
        if (!uiPictureEntries(&made, &error, UiStateMarkers::Drawn) ||
            !uilayout::compileDemoLayouts(&made, &error)) {
            ADD_FAILURE() << "the demo's layouts and pictures: " << error;
        }
        for (auto& tile : emfWorldMapTiles(kDemoMapSegments, kDemoMapSegments)) {
            made.push_back(std::move(tile));
        }
        return made;
    }();
    return entries;
}

// The archive of the interface's entries, written once per program (compressing them is most of a
// test's set-up otherwise); each test opens its own copy.
const std::string& demoInterfaceArchive() {
    // Static, and declared ahead of the path, because the archive is written into this folder
    // during the first call and later tests still copy it from there.
    static const ScratchDir folder{"screens_archive"};
    static const std::string path = [] {
        const std::string file = folder.path("archive.dat");
        CArchiveFile writer;
        bool written = writer.Create(file.c_str(), 0);
        for (const auto& [name, bytes] : demoInterfaceEntries()) {
            // Once an entry fails, written stays false and the remaining ones are skipped.
            written = written &&
                      writer.Append(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())) >= 0;
        }
        // Finish stands first in the condition so that it runs even after a failed entry.
        if (!writer.Finish() || !written) {
            ADD_FAILURE() << "the interface archive could not be written to " << file;
        }
        return file;
    }();
    return path;
}

// The test program's loopback block, by the name it runs under.
int programBlock() {
    return loopback::blockOf(program_invocation_short_name);
}

// The update hooks capture nothing and hand out a pointer into this string, so it has to outlive
// the call that sets it. Setting a new text invalidates pointers given out before.
std::string g_UpdateText;

} // namespace

ScreenTest::ScreenTest() = default;

// The constructors just note the choices. The window and the device are made in SetUp, where a
// fatal assertion can end the test; gtest does not allow one in a constructor.
ScreenTest::ScreenTest(bool gl) : m_bGL(gl) {}

ScreenTest::ScreenTest(bool gl, int width, int height, bool fullScreen)
    : m_bGL(gl), m_bFullScreen(fullScreen), m_iWidth(width), m_iHeight(height) {}

ScreenTest::~ScreenTest() = default;

void ScreenTest::SetUp() {
    // The layouts are compiled on a device of the null back end, before the test's own device exists.
    d3d8SetBackendFactory(nullptr);
    demoInterfaceEntries();
    m_Previous = std::filesystem::current_path().string();
    dir.writeGameData(demoLogicInfo(), demoProfilesArchive());
    // Later steps use relative paths, such as the connection.ini written for the server's address,
    // so the program has to stand in the test's own folder from here on.
    std::filesystem::current_path(dir.path(""));
    // The chat system writes its typed words there when the player logic goes.
    std::filesystem::create_directories("chat");
    setDebugLogPath(dir.path("debug.log").c_str());
    // A fatal assertion returns from its own function and no further. The wrapper ends SetUp as
    // well, so that no later step works with a device or an archive that was not made.
    ASSERT_NO_FATAL_FAILURE(OpenWindowAndDevice());
    ASSERT_NO_FATAL_FAILURE(OpenArchive());
    ASSERT_NO_FATAL_FAILURE(StartPlayerLogicAndServer());
    ASSERT_NO_FATAL_FAILURE(WireInterface());
    ui->LoadScreens();
    frame();
}

void ScreenTest::TearDown() {
    // This pointer and g_pUI both lead to the UI manager, so both are cleared before it is
    // deleted.
    g_pWindowInput = nullptr;
    // As the client's shut-down: the map display lets its windows and textures go first.
    releaseWorldMapHud();
    g_pUI = nullptr;
    ui.reset();
    g_pCaptureWnd = nullptr;
    // These tables are global. Empty ones keep the next test from calling into objects that go
    // away here.
    setUIScreenRows(UIScreenRows{});
    setUIHooks(UIHooks{});
    setNetScreenCalls(NetScreenCalls{});
    setShellHooks(ShellHooks{});
    g_pPlayerLogic = nullptr;
    g_pPlayer = nullptr;
    m_pLogic.reset();
    // The server is absent if SetUp stopped early, and TearDown runs even then; the device and the
    // Direct3D object below are tested for the same reason.
    if (m_pServer) {
        m_pServer->stop();
    }
    m_pServer.reset();
    setLogicServices(LogicServices{});
    g_iPendingAction = 0;
    g_pFontCache = nullptr;
    m_pFonts.reset();
    g_pTextureManager = nullptr;
    m_pTextures.reset();
    g_pGameArchive = nullptr;
    m_pArchive.reset();
    g_pD3DDevice = nullptr;
    if (device) {
        // Release returns the references that remain. Zero is reached when the interface, fonts
        // and textures have let go of their resources, which is why they are reset before this
        // point.
        EXPECT_EQ(device->Release(), 0u) << "a device resource was left alive";
        device = nullptr;
    }
    if (m_pD3D) {
        m_pD3D->Release();
        m_pD3D = nullptr;
    }
    d3d8SetBackendFactory(nullptr);
    SetCursor(nullptr);
    unloadCursors();
    g_hCursor = nullptr;
    winShutdown();
    sdlSetWindowFlags(0);
    g_D3DWrapper.m_DisplayMode = m_SavedMode;
    g_iDeviceResetState = 0;
    setDebugLogPath("");
    // Back to the folder saved in SetUp, after everything that may still write to relative paths
    // has gone.
    std::filesystem::current_path(m_Previous);
}

void ScreenTest::OpenWindowAndDevice() {
    m_SavedMode = g_D3DWrapper.m_DisplayMode;
    g_D3DWrapper.m_DisplayMode.Width = m_iWidth;
    g_D3DWrapper.m_DisplayMode.Height = m_iHeight;
    g_iDeviceResetState = 0;
    g_bMouseLook = 0;
    static int serial = 0;
    // Each test registers a class of its own, screens1, screens2 and so on, so a name still
    // registered from an earlier test cannot make the registration fail.
    const std::string className = "screens" + std::to_string(++serial);
    // SDL fixes a window's OpenGL ability when the window is made, so the flag must be set before
    // either branch below creates one.
    sdlSetWindowFlags(m_bGL ? SDL_WINDOW_OPENGL : 0);
    ASSERT_TRUE(registerWindowClass(className.c_str(), mainWndProc, nullptr, 136));
    if (m_bFullScreen) {
        // Made at the display's size: SDL's offscreen driver keeps a window's GL picture at the size the
        // window was made with.
        window = CreateWindowEx(WS_EX_TOPMOST, className.c_str(), "", WS_POPUP, 0, 0,
                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                                nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    } else {
        window = createMainWindow(className.c_str(), WS_POPUP, nullptr);
        ASSERT_NE(window, nullptr);
        SetWindowPos(window, nullptr, 0, 0, m_iWidth, m_iHeight, SWP_NOMOVE | SWP_NOZORDER);
    }
    loadCursors();
    if (m_bGL) {
        // The back end is chosen before Direct3DCreate8, so that the object and its device are
        // made on it and not on the null one used for compiling the layouts.
        d3d8SetBackendFactory(std::make_shared<D3D8GLBackendFactory>());
    } else {
        d3d8SetBackendFactory(nullptr);
    }
    m_pD3D = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(m_pD3D, nullptr);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = m_iWidth;
    pp.BackBufferHeight = m_iHeight;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = window;
    pp.Windowed = m_bFullScreen ? FALSE : TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D24S8;
    // Direct3D 8 lets a back buffer be locked only if it was asked for with this flag; Picture()
    // reads the pixels by such a lock.
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(
        m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device),
        D3D_OK);
    if (m_bGL) {
        // The driver stays loaded when the window goes, so that leak checkers do not report its blocks.
        d3d8GLPinDriver();
    }
    g_pD3DDevice = device;
    m_pTextures = std::make_unique<TextureManager>();
    g_pTextureManager = m_pTextures.get();
    m_pFonts = std::make_unique<CFontCache>(device);
    g_pFontCache = m_pFonts.get();
    // Takes the messages left by the window's making, so that they do not mix with the test's
    // first input.
    Pump();
}

void ScreenTest::OpenArchive() {
    const std::string path = dir.path("archive.dat");
    // A copy, since changeInterfaceEntries may alter it and the shared list serves the other
    // tests. If it returns true, the test packs its own archive from the copy; otherwise the ready
    // one is copied, which saves the compressing.
    Entries entries = demoInterfaceEntries();
    if (changeInterfaceEntries(entries)) {
        CArchiveFile writer;
        ASSERT_TRUE(writer.Create(path.c_str(), 0));
        for (const auto& [name, bytes] : entries) {
            ASSERT_GE(writer.Append(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())), 0);
        }
        ASSERT_TRUE(writer.Finish());
    } else {
        std::error_code error;
        std::filesystem::copy_file(demoInterfaceArchive(), path,
                                   std::filesystem::copy_options::overwrite_existing, error);
        ASSERT_FALSE(error) << error.message();
    }
    m_pArchive = std::make_unique<CArchiveFile>();
    // Open returns the number of entries, so this also notices an archive that lacks some of them.
    ASSERT_EQ(m_pArchive->Open(path.c_str()), static_cast<int>(entries.size()));
    g_pGameArchive = m_pArchive.get();
}

void ScreenTest::StartPlayerLogicAndServer() {
    // The network's and the screens' services are added to the fakes' table, and the whole is set
    // before PlayerLogic is constructed, so the logic never runs on the empty table that the last
    // TearDown left.
    LogicServices table = m_Fakes.Table();
    addNetLogicServices(table);
    addScreenLogicServices(table);
    setLogicServices(table);
    g_iPendingAction = 0;
    m_pLogic = std::make_unique<PlayerLogic>();
    g_pPlayerLogic = m_pLogic.get();
    g_pPlayer = m_pLogic->Player();
    const int block = programBlock();
    ASSERT_NE(block, 0) << "the program " << program_invocation_short_name
                        << " needs a row in tests/support/LoopbackBlocks.h";
    const std::string words = dir.path("words");
    std::filesystem::create_directories(words);
    std::string error;
    ASSERT_TRUE(chatdict::writeDictionaries(words, chatdict::demoDictionaries(), error)) << error;
    static int next = 0;
    ++next;
    // The counter moves on with every test, so consecutive tests ask for different addresses in
    // the program's block. For each candidate a new server is made, and the address is taken when
    // the words, the scenario and the start all succeed. An empty result means that none did.
    const std::string address = loopback::takeAddress(block, next, [&](const std::string& candidate) {
        m_pServer = std::make_unique<testserver::TestServer>(candidate, GAME_SERVER_PORT);
        return m_pServer->loadChatWords(words, error) && m_pServer->setScenario("basic") &&
               m_pServer->start();
    });
    ASSERT_FALSE(address.empty()) << error;
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and is complete before the logic can read it.
    std::ofstream("connection.ini") << "GameServer= " << address << "\n";
}

// The UI manager as the client makes and wires it, loading the game's screen rows.
void ScreenTest::WireInterface() {
    ui = std::make_unique<CUI>(device, m_pTextures.get());
    g_pUI = ui.get();
    g_pWindowInput = ui.get();
    ShellHooks shell;
    InputHooks input;
    wireUserInterfaceInput(shell, input);
    setShellHooks(shell);
    wireUserInterfaceNetScreens();
    setUIScreenRows(gameScreenRows());
}

// Returns as soon as the queue is empty, without waiting. Injected input has its effect here,
// which is why the input helpers pump right after injecting.
void ScreenTest::Pump() {
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
}

void ScreenTest::frame(uint64_t ms) {
    m_clock.advance(ms);
    Pump();
    // An action left by a click or by the previous drawing is handed to the logic once. The slot
    // is then cleared before Draw, so the action is not repeated in the next frame, while one set
    // during the drawing survives until then.
    stepPlayerLogic(static_cast<float>(ms) / 1000.0f, 0, 0, g_iPendingAction, g_aPendingActionParams[0],
                    g_aPendingActionParams[1], g_aPendingActionParams[2]);
    g_iPendingAction = 0;
    Draw();
}

// The condition is tested after a frame, so at least one frame runs even if it held beforehand.
// The limit counts frames: 200 of 16 ms are 3.2 seconds on the test's clock.
bool ScreenTest::frameUntil(const std::function<bool()>& condition, int frames, uint64_t ms) {
    for (int i = 0; i < frames; ++i) {
        frame(ms);
        if (condition()) {
            return true;
        }
        // The condition is never true, so this simply waits 2 ms of real time for the server's
        // thread to work; the test's clock does not move meanwhile.
        m_pServer->waitUntil([] { return false; }, 2);
    }
    return false;
}

// Whole frames are run, so the time is rounded up: 600 in steps of 16 takes 38 frames, or 608 ms.
// The step must not be zero, or the loop would not end.
void ScreenTest::frameFor(uint64_t total, uint64_t ms) {
    for (uint64_t passed = 0; passed < total; passed += ms) {
        frame(ms);
    }
}

void ScreenTest::settle() {
    // Without an options module or a panel there is no movement to wait for, and the pending tab
    // switch alone decides.
    COptionsModuleBase* options = ui->GetOptionsModule();
    CSlideWindow* panel = options ? options->GetMenuPanel() : nullptr;
    EXPECT_TRUE(frameUntil([&] { return !ui->m_bTabSwitchPending && !(panel && panel->IsMoving()); }, 200))
        << "the menu's panel did not come to rest";
    frameFor(600);
}

// The UI pass as the frame runs it: the screen's projection and the UI's render states, then DoUI.
void ScreenTest::Draw() {
    D3DXMATRIX projection;
    D3DXMATRIX identity;
    // One unit is one pixel, with the origin at the top left and y growing downwards, so window
    // rectangles can be used directly as pixel positions.
    D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, m_iWidth, m_iHeight, 0.0f, 0.0f, 1.0f);
    D3DXMatrixIdentity(&identity);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
    m_iUIResult = ui->DoUI();
    device->EndScene();
    // The back buffer has changed, so the next Picture() must read it again.
    m_bPictureRead = false;
}

void ScreenTest::moveTo(int x, int y) {
    ASSERT_TRUE(winInjectMouseMove(window, x, y));
    Pump();
}

void ScreenTest::press(int button, bool down) {
    if (down) {
        // A second passes before each press, so that two separate clicks on the same place are not
        // taken for a double click.
        m_clock.advance(1000);
    }
    ASSERT_TRUE(winInjectMouseButton(window, button, down));
    Pump();
}

// No frame runs between the press and the release or after them; a test that waits for the outcome
// has to run frames itself.
void ScreenTest::click(int x, int y) {
    moveTo(x, y);
    press(SDL_BUTTON_LEFT, true);
    press(SDL_BUTTON_LEFT, false);
}

void ScreenTest::rightClick(int x, int y) {
    moveTo(x, y);
    press(SDL_BUTTON_RIGHT, true);
    press(SDL_BUTTON_RIGHT, false);
}

FRect ScreenTest::screenRect(const CinWnd* window) {
    FRect rect{};
    window->GetScreenRect(rect);
    return rect;
}

FRect ScreenTest::rectOf(const CinWnd* window) {
    FRect rect{};
    window->GetRect(rect);
    return rect;
}

namespace {

int centreX(const FRect& rect) {
    // Halves are cut off: edges 21 and 397 give 209, edges 10 and 15 give 12.
    return static_cast<int>((rect.left + rect.right) * 0.5f);
}

int centreY(const FRect& rect) {
    return static_cast<int>((rect.top + rect.bottom) * 0.5f);
}

} // namespace

void ScreenTest::moveTo(const CinWnd* target) {
    ASSERT_NE(target, nullptr);
    const FRect rect = screenRect(target);
    moveTo(centreX(rect), centreY(rect));
}

// The centre is worked out once, from where the window lies now. A window that is still sliding
// should come to rest first, or the click may land beside its final place.
void ScreenTest::click(const CinWnd* target) {
    ASSERT_NE(target, nullptr);
    const FRect rect = screenRect(target);
    click(centreX(rect), centreY(rect));
}

void ScreenTest::rightClick(const CinWnd* target) {
    ASSERT_NE(target, nullptr);
    const FRect rect = screenRect(target);
    rightClick(centreX(rect), centreY(rect));
}

void ScreenTest::click(const char* name, int n) {
    // The search covers shown windows, so a window that exists but is hidden ends in the failure
    // below.
    const CinWnd* target = findWindow(name, n);
    ASSERT_NE(target, nullptr) << "no visible window " << name << " (" << n << ")";
    click(target);
}

void ScreenTest::doubleClick(const CinWnd* target) {
    ASSERT_NE(target, nullptr);
    const FRect rect = screenRect(target);
    moveTo(centreX(rect), centreY(rect));
    // This press moves the clock on by a second, which parts it from any earlier click. The second
    // one is injected directly, because press() would add another second and the two would no
    // longer make a pair.
    press(SDL_BUTTON_LEFT, true);
    press(SDL_BUTTON_LEFT, false);
    // The second press at the same time and place.
    ASSERT_TRUE(winInjectMouseButton(window, SDL_BUTTON_LEFT, true));
    ASSERT_TRUE(winInjectMouseButton(window, SDL_BUTTON_LEFT, false));
    Pump();
}

void ScreenTest::doubleClick(const char* name, int n) {
    const CinWnd* target = findWindow(name, n);
    ASSERT_NE(target, nullptr) << "no visible window " << name << " (" << n << ")";
    doubleClick(target);
}

void ScreenTest::key(SDL_Scancode scancode, bool down) {
    ASSERT_TRUE(winInjectKey(window, scancode, down));
    Pump();
}

void ScreenTest::tap(SDL_Scancode scancode) {
    key(scancode, true);
    key(scancode, false);
}

// Gives characters, not key presses; keys such as Tab and Return have to go through tap().
void ScreenTest::type(const char* utf8) {
    ASSERT_TRUE(winInjectText(window, utf8));
    Pump();
}

CinWnd* ScreenTest::findWindow(const char* name, int n) const {
    return ui->FindShownWindow(name, n);
}

void ScreenTest::logIn() {
    m_pLogic->Login(kLogin, kPassword);
    // Read straight after Login with no frame between, so the answer must have been dealt with
    // inside that call. 5 is where enterWorld picks up, waiting for 4 and then 0.
    ASSERT_EQ(g_iStartInforamtionsStatus, 5) << "the log-in was not accepted";
    // The log-in window is passed over, so the change of state is made by hand: the old state is
    // saved and the menu begins at its entry step.
    ui->m_iSavedState = ui->m_iState;
    ui->m_iSavedSubState = ui->m_iSubState;
    ui->m_iState = kStateMenu;
    ui->m_iSubState = kSubStateEntry;
}

void ScreenTest::disconnectAndLogInAgain() {
    // The UI manager hands out the base type, and the message box is reached through the derived
    // one.
    auto* options = dynamic_cast<COptionsModule*>(ui->GetOptionsModule());
    ASSERT_NE(options, nullptr);
    click("Disconnect");
    frameFor(600);
    ASSERT_TRUE(options->GetMessageBox()->IsVisible());
    click(options->GetMessageBox()->GetFirstButton());
    settle();
    ASSERT_EQ(ui->m_iState, kStateLogin);
    ASSERT_NO_FATAL_FAILURE(logInThroughTheWindow());
}

void ScreenTest::logInThroughTheWindow() {
    click("Connect");
    settle();
    click("LogIn");
    // Time for the log-in window to open. The name is then typed without a click, so its field
    // must already have the focus, and Tab leads on to the password.
    frameFor(600);
    type(kLogin);
    tap(SDL_SCANCODE_TAB);
    type(kPassword);
    tap(SDL_SCANCODE_RETURN);
    // No frame runs after Return, so the handling of the key must itself complete the log-in and
    // the change of state.
    ASSERT_EQ(ui->m_iState, kStateMenu);
}

void ScreenTest::enterWorld() {
    const GameClient* client = m_pLogic->Client();
    // A test that has already logged in, for instance through the window, keeps its connection and
    // continues from there.
    if (!client || !client->IsConnected()) {
        ASSERT_NO_FATAL_FAILURE(logIn());
    }
    // The inner lambda copies the number, since the outer call's parameter is gone by the time
    // frameUntil tests it.
    const auto stage = [](int wanted) { return [wanted] { return g_iStartInforamtionsStatus == wanted; }; };
    // Frames of a third of a logic second: the requests go out once a logic second until answered.
    constexpr uint64_t kStep = 350;
    // Frames enough for the server's answers on a busy machine (a frame waits 2 ms for them); the
    // waits end as soon as the stage is reached.
    constexpr int kStages = 1500;
    ASSERT_TRUE(frameUntil(stage(4), kStages, kStep)) << "no character list";
    // What the choose-character screen does with its choice: the character as a value, then the
    // request with the character's id.
    m_pLogic->SendValue(PlayerLogic::kChooseCharacterStep, kDemoCharacterId);
    // The request is named by the step without its low four bits: 944 >> 4 is 59.
    leaveRequest(*m_pLogic->Player(), kChoiceRequestStep >> 4, kDemoCharacterId);
    ASSERT_TRUE(frameUntil(stage(0), kStages, kStep)) << "not in the world";
    PlayerClient* player = m_pLogic->Player();
    ASSERT_TRUE(
        frameUntil([&] { return player->m_bEntered == 0 && player->m_bRequestPending == 0; }, kStages, kStep))
        << "the entry was not confirmed";
    // The end of the loading state: the character screens hidden.
    if (CCustomizeModuleBase* customize = ui->GetOptionsModule()->GetCustomizeModule()) {
        for (int screen = 0; screen < CCustomizeModuleBase::kScreens; ++screen) {
            customize->GetScreenModule(screen)->Show(false);
        }
    }
    // The game state's entry: no terrain to load here, a second of waiting, then the game screens.
    g_bLoadAllMapTextures = 0;
    ui->m_iSavedState = ui->m_iState;
    ui->m_iSavedSubState = ui->m_iSubState;
    ui->m_iState = kStateGame;
    ui->m_iSubState = kSubStateEntry;
    // Frames of 600 ms get past the second of waiting in two steps; twenty leave ample room.
    ASSERT_TRUE(frameUntil([&] { return ui->m_iSubState == kSubStateRunning; }, 20, 600));
    ASSERT_TRUE(ui->m_bGameUiOn);
}

std::vector<testserver::ClientPacket> ScreenTest::receivedPackets() const {
    return m_pServer->receivedPackets();
}

void ScreenTest::setUpdateText(const char* text) {
    // Null and an empty text mean the same: the hooks then report state 1 and no text, otherwise
    // state 2 and the string.
    g_UpdateText = text ? text : "";
    // Starts from the hooks in force, so that the others keep working and just these two are
    // replaced.
    UIHooks hooks = uiHooks();
    hooks.updateInfoState = [] { return g_UpdateText.empty() ? 1 : 2; };
    hooks.updateInfoText = [] { return g_UpdateText.empty() ? nullptr : g_UpdateText.c_str(); };
    setUIHooks(hooks);
}

namespace {

// Keeps the table it is bound with.
class TableModule : public CUIModule {
public:
    explicit TableModule(int slots) : m_iSlots(slots) {}
    // The table comes without a length, so the count given to the constructor must be the one
    // given to LoadModuleLayout. If Bind is not called, the list stays empty and the size check in
    // expectLayoutTypes fails.
    void Bind(CinWnd* const* table) override { windows.assign(table, table + m_iSlots); }
    std::vector<CinWnd*> windows;

private:
    int m_iSlots;
};

} // namespace

void ScreenTest::expectLayoutTypes(const char* file, const std::vector<int>& types) {
    // The log grows through the whole test. Remembering its length lets the search below look at
    // this load's messages alone.
    const size_t logBefore = debugLog().size();
    TableModule module(static_cast<int>(types.size()));
    ui->LoadModuleLayout(&module, file, static_cast<int>(types.size()));
    ASSERT_EQ(module.windows.size(), types.size());
    for (size_t slot = 0; slot < types.size(); ++slot) {
        ASSERT_NE(module.windows[slot], nullptr) << file << " slot " << slot;
        EXPECT_EQ(module.windows[slot]->GetType(), types[slot]) << file << " slot " << slot;
    }
    const std::string log = debugLog().substr(logBefore);
    EXPECT_EQ(log.find("Failed"), std::string::npos) << log;
    EXPECT_EQ(log.find("Layout"), std::string::npos) << log;
}

std::string ScreenTest::debugLog() const {
    // Read as binary so that lengths match the file's bytes. If there is no log yet, the result is
    // an empty string.
    std::ifstream in(dir.path("debug.log"), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The reference leads to a member that is overwritten by the first call after a new drawing, so a
// test that compares two drawings must keep a copy or a count.
const std::vector<D3DCOLOR>& ScreenTest::Picture() {
    if (!m_bGL) {
        ADD_FAILURE() << "pictures need ScreenGLTest";
        // The list still gets its full size, so callers can index it after the failure.
        m_Picture.assign(static_cast<size_t>(m_iWidth) * m_iHeight, 0);
        return m_Picture;
    }
    if (m_bPictureRead) {
        return m_Picture;
    }
    m_Picture.assign(static_cast<size_t>(m_iWidth) * m_iHeight, 0);
    IDirect3DSurface8* back = nullptr;
    EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    if (!back) {
        return m_Picture;
    }
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    if (locked.pBits) {
        for (int y = 0; y < m_iHeight; ++y) {
            // Pitch is the distance between rows in bytes and may exceed the width times four, so
            // the row's start is found in bytes before the pointer is cast.
            const auto* row = reinterpret_cast<const D3DCOLOR*>(static_cast<const BYTE*>(locked.pBits) +
                                                                static_cast<size_t>(y) * locked.Pitch);
            std::copy(row, row + m_iWidth, m_Picture.begin() + static_cast<ptrdiff_t>(y) * m_iWidth);
        }
        back->UnlockRect();
    }
    back->Release();
    m_bPictureRead = true;
    return m_Picture;
}

D3DCOLOR ScreenTest::pixel(int x, int y) {
    if (x < 0 || y < 0 || x >= m_iWidth || y >= m_iHeight) {
        ADD_FAILURE() << "pixel " << x << "," << y << " is off the screen";
        return 0;
    }
    // Alpha is forced to opaque, so comparisons depend on the visible colour and not on what the
    // blending left in the buffer.
    return Picture()[static_cast<size_t>(y) * m_iWidth + static_cast<size_t>(x)] | 0xFF000000;
}

int ScreenTest::countPixels(const FRect& rect, const std::function<bool(D3DCOLOR)>& test) {
    const std::vector<D3DCOLOR>& picture = Picture();
    // Edges are cut to whole pixels, and the right and bottom ones are left out: 10.0 to 20.9
    // covers columns 10 to 19. The area is clipped to the screen, so a rectangle wholly outside
    // counts 0 without a failure.
    const int left = std::max(0, static_cast<int>(rect.left));
    const int top = std::max(0, static_cast<int>(rect.top));
    const int right = std::min(m_iWidth, static_cast<int>(rect.right));
    const int bottom = std::min(m_iHeight, static_cast<int>(rect.bottom));
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            count += test(picture[static_cast<size_t>(y) * m_iWidth + static_cast<size_t>(x)] | 0xFF000000)
                         ? 1
                         : 0;
        }
    }
    return count;
}

int ScreenTest::countPixelsUnlike(const FRect& rect, D3DCOLOR color, int tolerance) {
    return countPixels(rect, [&](D3DCOLOR found) { return !colorNear(found, color, tolerance); });
}

bool ScreenTest::colorNear(D3DCOLOR a, D3DCOLOR b, int tolerance) {
    // Compares blue, green and red in turn and leaves out alpha. The tolerance applies to each
    // channel and includes its limit: with 24, a difference of 24 passes and 25 does not.
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
            tolerance) {
            return false;
        }
    }
    return true;
}

namespace {

void putBigEndian32(std::string& out, uint32_t value) {
    // PNG stores its numbers with the highest byte first: 800 becomes 00 00 03 20.
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

void putPngChunk(std::string& out, const char* type, const std::string& data) {
    // The length counts the data alone, while the checksum covers the type and the data together.
    // The type must have four characters.
    putBigEndian32(out, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    out += body;
    putBigEndian32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                    static_cast<uInt>(body.size()))));
}

} // namespace

void ScreenTest::savePicture(const std::string& path) {
    const std::vector<D3DCOLOR>& picture = Picture();
    std::string rows;
    for (int y = 0; y < m_iHeight; ++y) {
        // Every PNG row begins with its filter type; 0 means that the bytes follow unfiltered.
        rows.push_back('\0');
        for (int x = 0; x < m_iWidth; ++x) {
            const D3DCOLOR color = picture[static_cast<size_t>(y) * m_iWidth + static_cast<size_t>(x)];
            rows.push_back(static_cast<char>((color >> 16) & 0xFF));
            rows.push_back(static_cast<char>((color >> 8) & 0xFF));
            rows.push_back(static_cast<char>(color & 0xFF));
        }
    }
    // Room for the worst case; compress() then sets length to the bytes really used, and the rest
    // is cut off.
    std::string compressed(compressBound(static_cast<uLong>(rows.size())), '\0');
    uLongf length = static_cast<uLongf>(compressed.size());
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(compressed.data()), &length,
                       reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size())),
              Z_OK);
    compressed.resize(length);
    std::string header;
    putBigEndian32(header, m_iWidth);
    putBigEndian32(header, m_iHeight);
    // The length is given because the bytes include zeros, at which a plain string would end. They
    // declare 8 bits a channel and RGB without alpha, matching the three bytes written for each
    // pixel.
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::string png = "\x89PNG\r\n\x1a\n";
    putPngChunk(png, "IHDR", header);
    putPngChunk(png, "IDAT", compressed);
    putPngChunk(png, "IEND", std::string());
    std::ofstream(path, std::ios::binary) << png;
}

// The marker is the picture's bottom-right 2 x 2 block; a button draws its picture a pixel higher, so
// the pixel one up and one left of the window's bottom-right pixel lies in the block either way.
int ScreenTest::markerState(const CinWnd* target) {
    if (!target) {
        ADD_FAILURE() << "no window";
        return -1;
    }
    const FRect rect = screenRect(target);
    // With a right edge of 100 the last column is 99 and this reads 98.
    const D3DCOLOR found = pixel(static_cast<int>(rect.right) - 2, static_cast<int>(rect.bottom) - 2);
    // The first marker colour within 24 in each channel gives the state; -1 means that none
    // matched.
    for (int state = 0; state < 4; ++state) {
        if (colorNear(found, 0xFF000000 | kUiStateMarkers[state], 24)) {
            return state;
        }
    }
    return -1;
}
