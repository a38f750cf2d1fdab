#pragma once
// The game screens under test as the client runs them: its main window with injected input dispatched
// by the real window procedure, an 800 x 600 device on that window (or one of another display mode; the
// null back end, or OpenGL on Mesa with the picture read back in ScreenGLTest), the demo archive's layouts
// and pictures as the game archive, the UI manager with the client's wiring loading the game's screen rows
// (gameScreenRows), the player logic on the demo's game data in a scratch game directory (the current
// directory while a test runs) and an in-process test server (scenario "basic") on the test program's
// loopback block, all on the test's own clock.
//
//   frame(ms)            the clock moves, the window's messages are dispatched, the player logic steps
//                        with the frame's pending action (as the input step does) and the UI pass runs
//   click("Connect")     the first visible window of that name clicked at its centre (doubleClick too)
//   type("demo"), tap(SDL_SCANCODE_RETURN)
//   logIn(), enterWorld() the player logic logged in (UI state 1), or in the world as "Tessaly" with the
//                        UI in state 5 and the game screens on
//   receivedPackets()    what the server read; server() for the rest of the server
//   markerState(window)  (GL) which state's marker the window's picture shows on screen; pixel(x, y),
//                        countPixels(rect, test); savePicture("/tmp/menu.png") to look at the screen
//
// A program using it needs a row in tests/support/LoopbackBlocks.h (tests/screens/CMakeLists.txt:
// vr_screen_test).

#include "net/PlayerLogic.h"
#include "platform/sys/SysClock.h"
#include "tests/logic/LogicFakes.h"
#include "tests/logic/LogicFiles.h"
#include "tests/support/ClockDriver.h"
#include "tools/testserver/TestServer.h"
#include "ui/FRect.h"
#include "ui/UI.h"

#include <SDL2/SDL_scancode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CArchiveFile;
class CFontCache;
class TextureManager;

// A layout file and the window type of each slot of its module's table.
struct LayoutCase {
    const char* file;
    std::vector<int> types;
};

class ScreenTest : public ::testing::Test {
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;
    // The back buffer's colour before the UI pass draws (not a colour of the demo's pictures).
    static constexpr D3DCOLOR kBackground = 0xFF400040;
    // The demo account and its first character.
    static constexpr const char* kLogin = "demo";
    static constexpr const char* kPassword = "demo";

protected:
    ScreenTest();
    // For ScreenGLTest: the device draws on OpenGL.
    explicit ScreenTest(bool gl);
    // The window, the device and the display mode of another size than 800 x 600; `fullScreen`: the
    // device full screen at that mode, the window covering the display and showing the picture scaled.
    ScreenTest(bool gl, int width, int height, bool fullScreen = false);
    ~ScreenTest() override;

    void SetUp() override;
    void TearDown() override;
    // The game archive's entries (names and bytes), the demo's interface, before they are packed: a
    // test changes them here and answers true (the program's shared archive is used otherwise).
    using ArchiveEntries = std::vector<std::pair<std::string, std::vector<uint8_t>>>;
    virtual bool changeInterfaceEntries(ArchiveEntries&) { return false; }

    // One frame of the client: the clock moves `ms`, the input waiting in the window's queue is
    // dispatched, the player logic steps (receiving what the server sent, sending what the frame asks),
    // and the UI pass draws the screens (CUI::DoUI, which runs the state machine first).
    void frame(uint64_t ms = 16);
    // Frames until the condition holds, at most `frames` of them; each waits up to 2 ms (real time) for
    // the server's answers. False when the condition never held.
    bool frameUntil(const std::function<bool()>& condition, int frames = 600, uint64_t ms = 16);
    // Frames of `ms` until at least `total` ms of the clock have passed.
    void frameFor(uint64_t total, uint64_t ms = 16);
    // Frames until the main menu's panel rests (no slide, no tab switch waiting for the state machine)
    // and then 600 ms more, so that fades have ended and the state machine has enabled the tabs again.
    void settle();
    // What the last frame's CUI::DoUI answered: 1 with the log-in and menu screens up, 0 in the game, -1
    // to quit.
    int uiResult() const { return m_iUIResult; }

    // Input through the window layer's test input and the window procedure (no frame runs). A press
    // comes a second after the last one, so two presses are never a double click.
    void moveTo(int x, int y);
    void press(int button, bool down);
    void click(int x, int y);
    void rightClick(int x, int y);
    // At the window's centre; the window must be shown and drawn once (it is in the last draw list).
    void moveTo(const CinWnd* window);
    void click(const CinWnd* window);
    void rightClick(const CinWnd* window);
    // The n-th (from 1) window of that name drawn on the screen, clicked at its centre; fails the test
    // when there is none.
    void click(const char* name, int n = 1);
    // Two clicks at the window's centre within the double-click time: the second press arrives as a
    // double click.
    void doubleClick(const CinWnd* window);
    void doubleClick(const char* name, int n = 1);
    void key(SDL_Scancode scancode, bool down);
    void tap(SDL_Scancode scancode);
    // Typed text (UTF-8), as an input method delivers it.
    void type(const char* utf8);

    // The n-th (from 1) window of that name that is drawn on the screen (CUI::FindShownWindow); null when
    // there is none.
    CinWnd* findWindow(const char* name, int n = 1) const;
    template <typename Window> Window* findWindowAs(const char* name, int n = 1) const {
        return dynamic_cast<Window*>(findWindow(name, n));
    }
    // The module of a kind as its class; null when it is not loaded or of another class.
    template <typename Module> Module* module(UIModuleKind kind) const {
        return dynamic_cast<Module*>(ui->GetModule(kind));
    }
    // The window's rectangle on screen (the UI's coordinates are the back buffer's pixels).
    static FRect screenRect(const CinWnd* window);
    // The window's rectangle relative to its parent.
    static FRect rectOf(const CinWnd* window);

    // The player logic logs in to the server as "demo" (as the log-in window does) and the UI moves to
    // the connected menu (state 1, sub-state 0); the start-up stage is 5 afterwards.
    void logIn();
    // Logged in (when not yet), the character "Tessaly" chosen and played to stage 0, and the UI in
    // the game (state 5, its entry run: the options screen hidden, the game screens on).
    void enterWorld();
    // From the menu's Connect tab: Disconnect answered Yes, then Connect, Log in and the demo account
    // typed into the log-in window; the UI in the connected menu (state 1) afterwards.
    void disconnectAndLogInAgain();
    // The menu's Connect tab, its Log in window and the demo account typed, as a player logs in: the UI
    // in the connected menu afterwards.
    void logInThroughTheWindow();
    // The data messages the server has read, in order.
    std::vector<testserver::ClientPacket> receivedPackets() const;
    testserver::TestServer& server() { return *m_pServer; }
    // Moves the clock on its own (stepMs every real millisecond) while it lives: for a call that waits
    // on the clock, such as a log-in the server does not answer.
    std::unique_ptr<ClockDriver> driveClock(uint64_t stepMs = 250) {
        return std::make_unique<ClockDriver>(m_clock, stepMs);
    }
    // The update text's download as the log-in screen polls it: ended with this text, or without one
    // (null). Until called: no download (ended without text).
    void setUpdateText(const char* text);
    // What logDebug wrote since the test began.
    std::string debugLog() const;
    // The layout file read by the real loader for a module of as many slots as types: every slot holds a
    // window of its type, and the reader logs no failure (the layouts' table tests).
    void expectLayoutTypes(const char* file, const std::vector<int>& types);

    // The picture of the last frame (ScreenGLTest only): the pixel at (x, y), opaque.
    D3DCOLOR pixel(int x, int y);
    // How many pixels inside the rectangle (clipped to the screen) pass the test.
    int countPixels(const FRect& rect, const std::function<bool(D3DCOLOR)>& test);
    // How many pixels inside the rectangle differ from the colour by more than the tolerance.
    int countPixelsUnlike(const FRect& rect, D3DCOLOR color, int tolerance = 8);
    // The last frame's picture as a PNG file, to look at a screen while writing its tests.
    void savePicture(const std::string& path);
    // The state (0 to 3) whose marker (tools/demogen/UiPictures.h) the window's picture shows in its
    // bottom-right corner on screen; -1 when no marker is seen there.
    int markerState(const CinWnd* window);
    static bool colorNear(D3DCOLOR a, D3DCOLOR b, int tolerance);

    std::unique_ptr<CUI> ui;
    HWND window = nullptr;
    IDirect3DDevice8* device = nullptr;
    ManualClock m_clock;
    ScratchGameDir dir{"screens"};

private:
    void OpenWindowAndDevice();
    void OpenArchive();
    void StartPlayerLogicAndServer();
    void WireInterface();
    void Pump();
    void Draw();
    const std::vector<D3DCOLOR>& Picture();

    bool m_bGL = false;
    bool m_bFullScreen = false;
    int m_iWidth = kWidth;
    int m_iHeight = kHeight;
    IDirect3D8* m_pD3D = nullptr;
    std::unique_ptr<TextureManager> m_pTextures;
    std::unique_ptr<CFontCache> m_pFonts;
    std::unique_ptr<CArchiveFile> m_pArchive;
    FakeServices m_Fakes;
    std::unique_ptr<PlayerLogic> m_pLogic;
    std::unique_ptr<testserver::TestServer> m_pServer;
    std::string m_Previous;
    std::vector<D3DCOLOR> m_Picture;
    bool m_bPictureRead = false;
    int m_iUIResult = 1;
    D3DDISPLAYMODE m_SavedMode{};
};

// The same on the OpenGL back end: each frame's picture can be read back.
class ScreenGLTest : public ScreenTest {
protected:
    ScreenGLTest() : ScreenTest(true) {}
    ScreenGLTest(int width, int height, bool fullScreen = false)
        : ScreenTest(true, width, height, fullScreen) {}
};
