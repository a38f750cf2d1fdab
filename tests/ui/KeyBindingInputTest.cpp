// The input step reading the Movement bindings of "config.ini" through its hooks.

#include "engine/InputStep.h"
#include "platform/sys/SysClock.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/WinTestInput.h"
#include "platform/win/WinUser.h"
#include "ui/ConfigIni.h"

#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace {

// A global, so that the hook lambda in SetUp can reach it without a capture.
std::vector<int> g_moves;

LRESULT quietProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

class KeyBindingInput : public ::testing::Test {
protected:
    // The player hook records the movement step instead of moving anything. The two key hooks are
    // the real lookups under test. The window class must be registered before the window is
    // created from it.
    void SetUp() override {
        InputHooks hooks;
        hooks.playerMayRun = [] { return true; };
        hooks.playerStep = [](float, int move, int, int, int, int, int) { g_moves.push_back(move); };
        hooks.movementKey = boundMovementKey;
        hooks.cameraKey = boundCameraKey;
        setInputHooks(hooks);
        WNDCLASS windowClass = {};
        windowClass.lpfnWndProc = quietProc;
        windowClass.hInstance = GetModuleHandle(nullptr);
        windowClass.lpszClassName = "keybinding";
        ASSERT_TRUE(RegisterClass(&windowClass));
        sdlSetWindowFlags(0);
        m_window = CreateWindowEx(0, "keybinding", nullptr, WS_POPUP, 0, 0, 320, 240, nullptr, nullptr,
                                  GetModuleHandle(nullptr), nullptr);
        ASSERT_NE(m_window, nullptr);
    }

    // The bindings are global and the tests overwrite them, so the defaults are copied back;
    // otherwise a rebound key would leak into the next test.
    void TearDown() override {
        setInputHooks(InputHooks{});
        winShutdown();
        std::copy(std::begin(g_aDefaultKeyBindings), std::end(g_aDefaultKeyBindings),
                  std::begin(g_aKeyBindings));
    }

    // One frame with the key held; the movement step the player logic got.
    int frameHolding(SDL_Scancode key) {
        // The key goes down before the update and up after it, so no key stays held for the next
        // call. A result of -1 means the hook did not run, while 0 means it ran without movement.
        EXPECT_TRUE(winInjectKey(m_window, key, true));
        g_moves.clear();
        updateInput();
        EXPECT_TRUE(winInjectKey(m_window, key, false));
        EXPECT_EQ(g_moves.size(), 1u);
        return g_moves.empty() ? -1 : g_moves.back();
    }

    HWND m_window = nullptr;
    ManualClock m_clock;
};

TEST_F(KeyBindingInput, ReboundWalkForwardMovesAndTheDefaultKeyDoesNot) {
    EXPECT_EQ(frameHolding(SDL_SCANCODE_UP), kStepWalkForward);
    // 87 is the virtual key code of W. The blank after the equals sign must not spoil the number.
    readConfigIniText("[Movement]\r\nWalk forward= 87\r\n");
    EXPECT_EQ(frameHolding(SDL_SCANCODE_W), kStepWalkForward);
    EXPECT_EQ(frameHolding(SDL_SCANCODE_UP), 0);
}

TEST_F(KeyBindingInput, UnboundEntryIsNeverHeld) {
    // The line stands without its section heading and still takes effect: the default key stops
    // working.
    readConfigIniText("Walk forward= -1\r\n");
    EXPECT_EQ(frameHolding(SDL_SCANCODE_UP), 0);
}

} // namespace
