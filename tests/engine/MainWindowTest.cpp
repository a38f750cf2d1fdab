/*
 * Sends messages to the main window procedure and runs WinMain from start to end, then checks what
 * reaches the interface, the sound hook and the graphics device. RecordingInput takes the
 * interface's place and notes calls as short texts, so order and repetition can be compared as one
 * list. The shell hooks record start-up, frames and exit. Device state, mouse look and the hooks
 * are globals, so TearDown puts them back before the window system is shut down. WinMain goes on
 * only with a launch token as its first argument, which token and useCommandLine provide.
 */
#include "engine/MainWindow.h"
#include "engine/CommandLine.h"
#include "engine/D3DWrapper.h"
#include "engine/FatalExit.h"
#include "engine/LaunchToken.h"

#include "platform/d3d8/D3D8NullBackend.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/WinTestInput.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// Records what the window procedure hands to the user interface.
class RecordingInput : public WindowInput {
public:
    std::vector<std::string> calls;
    // The answer HasFocus gives; a test sets it to play an interface that is taking text.
    bool focus = false;

    void OnKeyDown(WPARAM key, LPARAM) override { calls.push_back("down " + std::to_string(key)); }
    void OnKeyUp(WPARAM key) override { calls.push_back("up " + std::to_string(key)); }
    void OnChar(WPARAM c) override { calls.push_back("char " + std::to_string(c)); }
    bool HasFocus() override { return focus; }
    void OnFocusKeyMessage(UINT message, WPARAM wParam, LPARAM) override {
        calls.push_back("focus " + std::to_string(message) + " " + std::to_string(wParam));
    }
    void BuildDrawList() override { calls.push_back("draw list"); }
    void OnLButton(bool down) override { calls.push_back(down ? "left down" : "left up"); }
    void OnLButtonDblClk() override { calls.push_back("left double"); }
    void OnRButton(bool down) override { calls.push_back(down ? "right down" : "right up"); }
    void OnMouseMove() override { calls.push_back("move"); }
};

// Asks the system for the visible state instead of relying on the ShowCursor counter. A failed
// query also gives false.
bool cursorShowing() {
    CURSORINFO info{};
    // GetCursorInfo needs the structure's size filled in before the call.
    info.cbSize = sizeof(info);
    return GetCursorInfo(&info) && (info.flags & CURSOR_SHOWING);
}

// Globals, because the hooks are plain functions with no object to write to; SetUp resets them.
std::vector<UINT_PTR> g_soundTimers;
int g_exitCalls = 0;
int g_frames = 0;
bool g_initResult = true;

void soundTimer(UINT_PTR id) {
    g_soundTimers.push_back(id);
}
void countExit() {
    ++g_exitCalls;
}
RECT g_placedWindow{};
// Runs inside WinMain while the window exists. The rectangle is kept because the window is gone
// once WinMain has returned. A false g_initResult plays a failed start-up.
bool initHook() {
    GetWindowRect(g_hWnd, &g_placedWindow);
    return g_initResult;
}
// Closes the window after three frames, as the user would.
void frameHook() {
    // The close is posted and not sent, so the third frame finishes first. The test for exactly 3
    // posts it once.
    if (++g_frames == 3) {
        PostMessage(g_hWnd, WM_CLOSE, 0, 0);
    }
}

class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // These windows need no OpenGL surface.
        sdlSetWindowFlags(0);
        g_soundTimers.clear();
        g_exitCalls = 0;
        g_frames = 0;
        g_initResult = true;
        ShellHooks hooks;
        hooks.onSoundTimer = soundTimer;
        hooks.exitGame = countExit;
        hooks.initGame = initHook;
        hooks.renderFrame = frameHook;
        setShellHooks(hooks);
        g_pWindowInput = &m_input;
    }
    void TearDown() override {
        // m_input dies with the fixture, so the pointer to it goes first, before the shut-down
        // below can cause more messages.
        g_pWindowInput = nullptr;
        g_iDeviceResetState = 0;
        g_bMouseLook = 0;
        g_bIgnoreNextMouseMove = 0;
        // The device is released while its window still exists; winShutdown comes later for that
        // reason.
        g_D3DWrapper.release();
        setShellHooks(ShellHooks{});
        setOrderlyShutdown(nullptr);
        setCommandLine(0, nullptr);
        unloadCursors();
        winShutdown();
        g_hWnd = nullptr;
    }
    HWND makeWindow() {
        // The counter lasts for the whole run, giving pod4test1, pod4test2 and so on, so a class
        // name is never registered twice.
        static int serial = 0;
        m_className = "pod4test" + std::to_string(++serial);
        // EXPECT and not ASSERT, because ASSERT works only in functions that return nothing.
        EXPECT_TRUE(registerWindowClass(m_className.c_str(), mainWndProc, nullptr, 136));
        HWND window = createMainWindow(m_className.c_str(), WS_POPUP, nullptr);
        EXPECT_NE(window, nullptr);
        return window;
    }
    // m_args owns the text and m_argv points into it, so the pointers are taken after the strings
    // are in their final place. Another call replaces both, and pointers from the earlier one end.
    void useCommandLine(std::vector<std::string> args) {
        m_args = std::move(args);
        m_argv.clear();
        for (std::string& arg : m_args) {
            m_argv.push_back(arg.data());
        }
        setCommandLine(static_cast<int>(m_argv.size()), m_argv.data());
    }
    static std::string token() {
        // The length does not count the terminator, hence one character more.
        char text[kLaunchTokenLength + 1];
        formatLaunchToken(launchNumber(), text);
        return text;
    }

    RecordingInput m_input;
    std::string m_className;
    std::vector<std::string> m_args;
    std::vector<char*> m_argv;
};

} // namespace

TEST_F(MainWindowTest, WhileTheDeviceIsLostOnlyKeyReleasesGetThrough) {
    HWND window = makeWindow();
    for (int state : {1, 2}) {
        g_iDeviceResetState = state;
        m_input.calls.clear();
        for (UINT message : {WM_KEYDOWN, WM_CHAR, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN,
                             WM_RBUTTONUP, WM_LBUTTONDBLCLK}) {
            // These messages are answered with 1 and go no further.
            EXPECT_EQ(SendMessage(window, message, 65, MAKELPARAM(10, 10)), 1);
        }
        // A key release must pass even now, or a key pressed before the loss would seem held
        // afterwards.
        SendMessage(window, WM_KEYUP, 65, 0);
        EXPECT_EQ(m_input.calls, std::vector<std::string>{"up 65"});
    }
}

// A button pressed before the device was lost and released while it is: the release reaches the
// interface once the device is usable again, before the next input, and once only. A release whose
// press the interface never heard is dropped.
TEST_F(MainWindowTest, AReleaseWhileTheDeviceIsLostReachesTheInterfaceWhenItIsBack) {
    HWND window = makeWindow();
    SendMessage(window, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 10));
    for (int state : {1, 2}) {
        g_iDeviceResetState = state;
        m_input.calls.clear();
        // The left release is sent in both states, so twice in all, yet only one may be handed on
        // later.
        SendMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
        SendMessage(window, WM_RBUTTONUP, 0, MAKELPARAM(10, 10));
        EXPECT_TRUE(m_input.calls.empty()) << state;
    }
    g_iDeviceResetState = 0;
    SendMessage(window, WM_LBUTTONDOWN, 0, MAKELPARAM(20, 20));
    SendMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
    SendMessage(window, WM_KEYUP, 65, 0);
    // The first left up is the one kept from the loss. Mouse calls have a draw list built before
    // them, while the key release has none.
    const std::vector<std::string> expected = {"draw list", "left up", "draw list", "left down",
                                               "draw list", "left up", "up 65"};
    EXPECT_EQ(m_input.calls, expected);
}

// The pointer moved while the device was lost: the last of those moves reaches the interface once the
// device is usable again, before the next input and before a release that came meanwhile, and once only,
// so that a click at that place lands there; a move that comes then is the newer place and goes alone.
TEST_F(MainWindowTest, AMoveWhileTheDeviceIsLostReachesTheInterfaceWhenItIsBack) {
    struct Case {
        const char* name;
        bool held;        // the left button pressed before the loss and released during it
        UINT nextMessage; // the first message after the loss, at (300, 200)
        std::vector<std::string> expected;
        float x;
        float y;
    };
    const Case cases[] = {
        {"a click", false, WM_LBUTTONDOWN, {"draw list", "move", "draw list", "left down"}, 120.0f, 30.0f},
        {"a key", false, WM_KEYUP, {"draw list", "move", "up 65"}, 120.0f, 30.0f},
        {"a release due",
         true,
         WM_KEYUP,
         {"draw list", "move", "draw list", "left up", "up 65"},
         120.0f,
         30.0f},
        {"a newer move", false, WM_MOUSEMOVE, {"draw list", "move"}, 300.0f, 200.0f},
    };
    HWND window = makeWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A place none of the moves uses, so a pointer still at 5 proves that moves during the
        // loss did not touch it.
        g_fMouseX = 5.0f;
        g_fMouseY = 5.0f;
        if (c.held) {
            SendMessage(window, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
        }
        m_input.calls.clear();
        // The moves go to x = 10, then 20, then 120 below; only the last of them may come through.
        for (int state : {1, 2}) {
            g_iDeviceResetState = state;
            SendMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(10 * state, 10));
        }
        SendMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(120, 30));
        if (c.held) {
            SendMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(120, 30));
        }
        EXPECT_TRUE(m_input.calls.empty());
        EXPECT_FLOAT_EQ(g_fMouseX, 5.0f);
        g_iDeviceResetState = 0;
        // 65 is the key code for the rows that send a key release; the mouse rows do not show it.
        SendMessage(window, c.nextMessage, 65, MAKELPARAM(300, 200));
        EXPECT_EQ(m_input.calls, c.expected);
        // The click is sent at (300, 200) but the pointer stays at (120, 30): only a move changes
        // it, a button message does not.
        EXPECT_FLOAT_EQ(g_fMouseX, c.x);
        EXPECT_FLOAT_EQ(g_fMouseY, c.y);
        // Handed on once.
        m_input.calls.clear();
        SendMessage(window, WM_KEYUP, 66, 0);
        EXPECT_EQ(m_input.calls, std::vector<std::string>{"up 66"});
        // Releases the button this row left down, so that the next row does not begin with a
        // release still due.
        if (c.nextMessage == WM_LBUTTONDOWN) {
            SendMessage(window, WM_LBUTTONUP, 0, MAKELPARAM(300, 200));
        }
    }
}

TEST_F(MainWindowTest, KeysAndCharactersFollowTheFocusRules) {
    HWND window = makeWindow();
    SendMessage(window, WM_KEYDOWN, 13, 0);
    SendMessage(window, WM_CHAR, 97, 0);
    m_input.focus = true;
    SendMessage(window, WM_KEYDOWN, 13, 0);
    SendMessage(window, WM_CHAR, 98, 0);
    // Without focus a key goes to OnKeyDown and a character to OnChar. With focus a key goes to
    // OnKeyDown and then to OnFocusKeyMessage, while a character goes to the latter only.
    std::vector<std::string> expected = {"down 13", "char 97", "down 13",
                                         "focus " + std::to_string(WM_KEYDOWN) + " 13",
                                         "focus " + std::to_string(WM_CHAR) + " 98"};
    EXPECT_EQ(m_input.calls, expected);
    g_pWindowInput = nullptr;
    // With no interface set, key messages are still answered with 1.
    EXPECT_EQ(SendMessage(window, WM_KEYDOWN, 13, 0), 1);
    EXPECT_EQ(SendMessage(window, WM_SYSCHAR, 13, 0), 1);
}

TEST_F(MainWindowTest, ButtonsBuildTheDrawListAndPressesToggleTheCursor) {
    HWND window = makeWindow();
    // ShowCursor returns the counter after changing it, so raising it and subtracting 1 gives the
    // value before. The call after it undoes the probe.
    const int start = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    SendMessage(window, WM_LBUTTONDOWN, 0, 0);
    SendMessage(window, WM_LBUTTONUP, 0, 0);
    SendMessage(window, WM_RBUTTONDOWN, 0, 0);
    SendMessage(window, WM_RBUTTONUP, 0, 0);
    SendMessage(window, WM_LBUTTONDBLCLK, 0, 0);
    std::vector<std::string> expected = {"draw list",  "left down", "draw list", "left up",   "draw list",
                                         "right down", "draw list", "right up",  "draw list", "left double"};
    EXPECT_EQ(m_input.calls, expected);
    // Two presses: raised once and lowered once.
    EXPECT_EQ(ShowCursor(TRUE) - 1, start);
    ShowCursor(FALSE);
    // Two middle presses cancel out in the same way.
    SendMessage(window, WM_MBUTTONDOWN, 0, 0);
    SendMessage(window, WM_MBUTTONDOWN, 0, 0);
    EXPECT_EQ(ShowCursor(TRUE) - 1, start);
    ShowCursor(FALSE);
}

TEST_F(MainWindowTest, MouseLookGivesOneDeltaAndDropsTheWarpEcho) {
    HWND window = makeWindow();
    loadCursors();
    SetCursor(g_hCursor);
    g_fMouseX = 100.0f;
    g_fMouseY = 100.0f;
    g_bMouseLook = 1;
    // From (100, 100) to (110, 95) the travel is 10 and -5. The flag set by this move marks the
    // next one as an echo.
    SendMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(110, 95));
    EXPECT_FLOAT_EQ(g_fMouseLookDX, 10.0f);
    EXPECT_FLOAT_EQ(g_fMouseLookDY, -5.0f);
    EXPECT_FLOAT_EQ(g_fLastMouseMessageX, 110.0f);
    EXPECT_EQ(g_bIgnoreNextMouseMove, 1);
    EXPECT_FALSE(cursorShowing());
    // Taken as the echo of the pointer being moved back: it clears the flag and leaves the last
    // position at 110, however far away it is.
    SendMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(300, 300));
    EXPECT_EQ(g_bIgnoreNextMouseMove, 0);
    EXPECT_FLOAT_EQ(g_fLastMouseMessageX, 110.0f);
    EXPECT_TRUE(m_input.calls.empty());

    g_bMouseLook = 0;
    g_fCursorRestoreX = 7.0f;
    g_fCursorRestoreY = 9.0f;
    // The first move after mouse look sets two places: the game's pointer takes the message's (40,
    // 50), while the system cursor returns to the stored (7, 9) and is shown again.
    SendMessage(window, WM_MOUSEMOVE, 0, MAKELPARAM(40, 50));
    EXPECT_FLOAT_EQ(g_fMouseX, 40.0f);
    EXPECT_FLOAT_EQ(g_fMouseY, 50.0f);
    EXPECT_EQ(m_input.calls, (std::vector<std::string>{"draw list", "move"}));
    EXPECT_TRUE(cursorShowing());
    POINT position{};
    GetCursorPos(&position);
    EXPECT_EQ(position.x, 7);
    EXPECT_EQ(position.y, 9);
}

TEST_F(MainWindowTest, TimerReachesTheSoundManagerOnlyWhileSoundIsOn) {
    HWND window = makeWindow();
    SendMessage(window, WM_TIMER, 0xDEADBACA, 0);
    // Without a sound hook the same timer message has to be ignored, so the list keeps its one
    // entry.
    ShellHooks noSound;
    setShellHooks(noSound);
    SendMessage(window, WM_TIMER, 0xDEADBACA, 0);
    EXPECT_EQ(g_soundTimers, std::vector<UINT_PTR>{0xDEADBACA});
}

TEST_F(MainWindowTest, ActivationTestsTheDeviceWithOnePresent) {
    HWND window = makeWindow();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(g_D3DWrapper.create());
    ASSERT_EQ(g_D3DWrapper.initDirect3DDevice(window, 0, FALSE, 1, D3DMULTISAMPLE_NONE, TRUE), 0);
    // This backend counts presents and can be told to fail the next one. The cast relies on the
    // device having been created with it.
    auto& backend = static_cast<D3D8NullBackend&>(g_D3DWrapper.m_pDevice->backend());
    const UINT presents = backend.presentCount();
    SendMessage(window, WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_EQ(g_bAppActive, 1);
    // Activation presents exactly once to learn the device's state.
    EXPECT_EQ(backend.presentCount(), presents + 1);
    EXPECT_EQ(g_iDeviceResetState, 0);
    EXPECT_NE(g_hCursor, nullptr);
    EXPECT_EQ(g_hCursor, g_hCursors[3]);
    testing::internal::GetCapturedStderr();

    backend.failNextPresent(D3DERR_INVALIDCALL);
    setOrderlyShutdown([] { std::fputs("orderly shut-down ran\n", stderr); });
    // An error other than a lost device ends the game, but only after the orderly shut-down, whose
    // text must follow the error message.
    EXPECT_EXIT(SendMessage(window, WM_ACTIVATEAPP, TRUE, 0), testing::ExitedWithCode(255),
                "Unknown error with DX D3DERR_INVALIDCALL. Exiting game\n(.|\n)*orderly shut-down ran");
    // EXPECT_EXIT ran the failing present in a child process, so in this one the failure is still
    // waiting and has to be cleared.
    backend.failNextPresent(0);

    testing::internal::CaptureStderr();
    // A lost device is not fatal: it is logged and the reset state becomes 1.
    backend.failNextPresent(D3DERR_DEVICELOST);
    SendMessage(window, WM_ACTIVATEAPP, TRUE, 0);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_iDeviceResetState, 1);
    EXPECT_NE(log.find("ActiveApp DX8 Present Result: D3DERR_DEVICELOST\n"), std::string::npos);
    SendMessage(window, WM_ACTIVATEAPP, FALSE, 0);
    EXPECT_EQ(g_bAppActive, 0);
}

TEST_F(MainWindowTest, WinMainRefusesAMissingOrWrongToken) {
    // No token, a token with one character too many, and a right token in second place: it must be
    // the whole first argument.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"velkari"},
                                                 {"velkari", token() + "0"},
                                                 {"velkari", "/nosound", token()}}) {
        useCommandLine(args);
        testing::internal::CaptureStderr();
        EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT), 0);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("This file cannot be run. Run VelkariZadozu.exe."), std::string::npos);
        // The refusal comes before start-up, so there is nothing to shut down.
        EXPECT_EQ(g_exitCalls, 0);
    }
}

TEST_F(MainWindowTest, WinMainRunsFramesUntilTheWindowIsClosed) {
    useCommandLine({"velkari", token(), "/nosound"});
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT), 1);
    // The close posted in the third frame ends the loop before a fourth.
    EXPECT_EQ(g_frames, 3);
    EXPECT_EQ(g_exitCalls, 1);
    EXPECT_FALSE(IsWindow(g_hWnd));
    for (HCURSOR cursor : g_hCursors) {
        EXPECT_EQ(cursor, nullptr);
    }
}

// exit() while WinMain's loop runs: inside a frame, as Xlib's handler of a fatal X error calls it, or on
// a thread of its own while the frames go on. The orderly shut-down runs first, on the main thread, and
// the process ends with the exit's status.
std::thread::id g_MainThreadId;
void exitInTheFrame() {
    std::exit(7);
}
void exitOnAnotherThread() {
    // Only the first frame starts the thread. It is detached because the frames go on and nothing
    // waits for it.
    if (++g_frames == 1) {
        std::thread([] { std::exit(7); }).detach();
    }
}
void announceShutDown() {
    // Naming the thread in the text makes the match fail if the shut-down runs on another one.
    std::fprintf(stderr, "orderly shut-down ran on the %s thread\n",
                 std::this_thread::get_id() == g_MainThreadId ? "main" : "wrong");
}

TEST_F(MainWindowTest, AnExitWhileTheLoopRunsShutsDownInOrderFirst) {
    useCommandLine({"velkari", token(), "/nosound"});
    g_MainThreadId = std::this_thread::get_id();
    // Both runs happen in a child process, so the exit does not end the tests and g_frames is
    // still 0 here for the second.
    for (void (*frame)() : {exitInTheFrame, exitOnAnotherThread}) {
        ShellHooks hooks;
        hooks.initGame = initHook;
        hooks.exitGame = announceShutDown;
        hooks.renderFrame = frame;
        setShellHooks(hooks);
        EXPECT_EXIT(WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT), testing::ExitedWithCode(7),
                    "orderly shut-down ran on the main thread");
    }
}

TEST_F(MainWindowTest, WinMainPlacesTheWindowAndShutsDownWhenStartUpFails) {
    useCommandLine({"velkari", token()});
    g_initResult = false;
    EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, SW_SHOWDEFAULT), 0);
    // WinMain's own call and the one of WM_DESTROY; the shut-down itself does its work once.
    EXPECT_EQ(g_exitCalls, 2);
    EXPECT_EQ(g_placedWindow.right - g_placedWindow.left, 800);
    EXPECT_EQ(g_placedWindow.bottom - g_placedWindow.top, 600);
    // Centred on the screen: at a width of 1920 the left edge is (1920 - 800) / 2 = 560.
    EXPECT_EQ(g_placedWindow.left, (GetSystemMetrics(SM_CXSCREEN) - 800) / 2);
    EXPECT_EQ(g_placedWindow.top, (GetSystemMetrics(SM_CYSCREEN) - 600) / 2);
    EXPECT_EQ(g_frames, 0);
    EXPECT_FALSE(IsWindow(g_hWnd));
}
