/*
 * Checks how one input step per frame turns held keys, mouse travel and pending actions into a
 * player step, camera changes and screenshots. Keys are injected into a real window, updateInput
 * reads them and calls the installed hooks, and World records what arrives. The camera, the
 * pending action and the player position are globals, so the fixture resets what its cases depend
 * on. The hooks capture nothing and reach World or TargetWorld through file-scope pointers, which
 * must be set before a hook runs. Mouse camera, key names, heading blink and target selection are
 * called directly, without a window.
 */
#include "engine/InputStep.h"
#include "engine/Camera.h"
#include "engine/FrameTimer.h"
#include "platform/sys/SysClock.h"
#include "platform/win/SdlWindow.h"
#include "platform/win/VirtualKeys.h"
#include "platform/win/WinTestInput.h"
#include "platform/win/WinUser.h"

#include <cmath>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace {

constexpr float kPi = 3.14159265358979f;

// One playerStep call as it was received. The value in move is a code and not a distance: 96 walks
// forward, 80 runs forward, 144 walks backward.
struct StepCall {
    float seconds;
    int move, side, action, param0, param1, param2;
};

// What the layers above would answer, and what the step handed them.
struct World {
    // Emptied by frame() before its update, so it holds the calls of a single frame.
    std::vector<StepCall> steps;
    int screenshots = 0;
    bool focus = false;
    bool mayRun = true;
    bool inWorld = false;
    int warnings = 0;
    // Counted apart from loadNext, so that a test can tell the one full load from the loads of
    // later frames.
    int loadAll = 0;
    int loadNext = 0;
    D3DXVECTOR3 mapPosition{0, 0, 0};
    D3DXVECTOR3 player{50.0f, 1.0f, 60.0f};
    // The hooks carry the addresses of these two, so the input step can read the mouse travel and
    // set it back to zero in place.
    float mouseDX = 0.0f;
    float mouseDY = 0.0f;
};
// Valid only between SetUp and TearDown. The hooks use it without a null test, so they must be
// taken out before it is cleared.
World* g_world = nullptr;

// Returns the hooks without installing them, so a test can replace one and hand the result to
// setInputHooks.
InputHooks worldHooks() {
    InputHooks hooks;
    hooks.getPlayerPosition = [](D3DXVECTOR3* position) {
        *position = g_world->player;
        return true;
    };
    hooks.playerMayRun = [] { return g_world->mayRun; };
    hooks.uiHasFocus = [] { return g_world->focus; };
    hooks.takeScreenshot = [] { ++g_world->screenshots; };
    hooks.playerStep = [](float seconds, int move, int side, int action, int p0, int p1, int p2) {
        g_world->steps.push_back({seconds, move, side, action, p0, p1, p2});
        g_world->player.x += 1.0f; // the step moves the player
    };
    hooks.showServerWarning = [] { ++g_world->warnings; };
    hooks.inWorld = [] { return g_world->inWorld; };
    hooks.setMapPosition = [](const D3DXVECTOR3& position) { g_world->mapPosition = position; };
    hooks.loadAllCachedTextures = [] { ++g_world->loadAll; };
    hooks.loadNextCachedTexture = [] { ++g_world->loadNext; };
    hooks.mouseLookDX = &g_world->mouseDX;
    hooks.mouseLookDY = &g_world->mouseDY;
    return hooks;
}

// Passes each message to the default handling, so the game's own window procedure plays no part in
// these cases.
LRESULT quietProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

class InputStep : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the hooks are installed, because they read the world through this pointer.
        g_world = &m_world;
        setInputHooks(worldHooks());
        g_Camera.Reset();
        // With this flag at 1, the first frame inside the world loads all textures; an earlier
        // case may have cleared it.
        g_bLoadAllMapTextures = 1;
        g_iPendingAction = 0;
        WNDCLASS windowClass = {};
        windowClass.lpfnWndProc = quietProc;
        windowClass.hInstance = GetModuleHandle(nullptr);
        windowClass.lpszClassName = "inputstep";
        ASSERT_TRUE(RegisterClass(&windowClass));
        sdlSetWindowFlags(0);
        m_window = CreateWindowEx(0, "inputstep", nullptr, WS_POPUP, 0, 0, 320, 240, nullptr, nullptr,
                                  GetModuleHandle(nullptr), nullptr);
        ASSERT_NE(m_window, nullptr);
    }

    void TearDown() override {
        // Empty hooks come first, so that nothing running during the shut-down can reach a world
        // that is about to go.
        setInputHooks(InputHooks{});
        winShutdown();
        g_world = nullptr;
    }

    // Keys stay down across frames until release is called. A failed ASSERT here leaves only this
    // helper, not the test that called it.
    void hold(std::initializer_list<SDL_Scancode> keys) {
        for (SDL_Scancode key : keys) {
            ASSERT_TRUE(winInjectKey(m_window, key, true));
        }
    }

    void release(std::initializer_list<SDL_Scancode> keys) {
        for (SDL_Scancode key : keys) {
            ASSERT_TRUE(winInjectKey(m_window, key, false));
        }
    }

    // Presses and releases with no frame in between. This flips a lock key; for another key it is
    // a tap that the next frame must still notice.
    void tapLock(SDL_Scancode key) {
        hold({key});
        release({key});
    }

    // One frame; the step the player logic got.
    StepCall frame() {
        // Old steps are dropped so that exactly one is expected. If none came, the expectation
        // fails and a zeroed step is returned instead of reading an empty vector.
        m_world.steps.clear();
        updateInput();
        EXPECT_EQ(m_world.steps.size(), 1u);
        return m_world.steps.empty() ? StepCall{} : m_world.steps.back();
    }

    World m_world;
    HWND m_window = nullptr;
    ManualClock m_clock;
};

// mayRun is what the playerMayRun hook answers during the case, and move is the code that must
// reach playerStep.
struct KeyCase {
    const char* name;
    std::vector<SDL_Scancode> keys;
    bool mayRun;
    int move;
};

TEST_F(InputStep, HeldKeysBecomeMovementSteps) {
    const SDL_Scancode up = SDL_SCANCODE_UP, down = SDL_SCANCODE_DOWN, left = SDL_SCANCODE_LEFT,
                       right = SDL_SCANCODE_RIGHT, strafe = SDL_SCANCODE_LCTRL, run = SDL_SCANCODE_LSHIFT,
                       jump = SDL_SCANCODE_SPACE;
    // The rows fix which key wins. Backward beats forward, strafe with a side key beats the
    // diagonal, and jump beats the side step. Strafe without a side key changes nothing, so it
    // stays at 96. Running needs both the run key and mayRun. A jump gives 64 with forward,
    // walking or running, and 256 when standing or going backward.
    const KeyCase cases[] = {
        {"nothing", {}, true, 0},
        {"walk forward", {up}, true, 96},
        {"walk backward", {down}, true, 144},
        {"backward wins over forward", {up, down}, true, 144},
        {"run forward", {up, run}, true, 80},
        {"run backward", {down, run}, true, 368},
        {"run without the may-run flag", {up, run}, false, 96},
        {"step left", {left}, true, 128},
        {"step right", {right}, true, 112},
        {"jump", {jump}, true, 256},
        {"strafe left", {strafe, left}, true, 48},
        {"strafe right", {strafe, right}, true, 32},
        {"strafe wins over the diagonal", {up, strafe, right}, true, 32},
        {"strafe alone", {up, strafe}, true, 96},
        {"forward and right", {up, right}, true, 160},
        {"forward and left", {up, left}, true, 176},
        {"backward and right", {down, right}, true, 208},
        {"backward and left", {down, left}, true, 192},
        {"run forward and right", {up, run, right}, true, 352},
        {"run forward and left", {up, run, left}, true, 336},
        {"run backward and right", {down, run, right}, true, 400},
        {"run backward and left", {down, run, left}, true, 384},
        {"jump walking forward", {up, jump}, true, 64},
        {"jump running forward", {up, run, jump}, true, 64},
        {"jump walking backward", {down, jump}, true, 256},
        {"jump wins over the side step", {up, left, jump}, true, 64},
    };
    for (const KeyCase& c : cases) {
        m_world.mayRun = c.mayRun;
        // The whole combination goes down before the frame and comes up after it, so the rows do
        // not mix.
        for (SDL_Scancode key : c.keys) {
            ASSERT_TRUE(winInjectKey(m_window, key, true)) << c.name;
        }
        const StepCall step = frame();
        EXPECT_EQ(step.move, c.move) << c.name;
        EXPECT_EQ(step.side, 0) << c.name;
        for (SDL_Scancode key : c.keys) {
            ASSERT_TRUE(winInjectKey(m_window, key, false)) << c.name;
        }
        // The code was handed to playerStep and then cleared, so a later frame starts from zero.
        EXPECT_EQ(g_iMoveStep, 0);
        EXPECT_EQ(g_iSideStep, 0);
    }
}

TEST_F(InputStep, CapsLockRunsAndAHeldKeyRepeatsEveryFrame) {
    hold({SDL_SCANCODE_UP});
    // Two frames with no new key event give the same step: movement follows the held state and not
    // the press.
    EXPECT_EQ(frame().move, 96);
    EXPECT_EQ(frame().move, 96);
    // The lock's state counts here and not the key itself, which is already up: one tap turns 96
    // into 80, the next turns it back.
    tapLock(SDL_SCANCODE_CAPSLOCK);
    EXPECT_EQ(frame().move, 80);
    tapLock(SDL_SCANCODE_CAPSLOCK);
    EXPECT_EQ(frame().move, 96);
}

TEST_F(InputStep, TheInterfacesAutorunRunsLikeTheRunKey) {
    bool autoRun = true;
    // The hook cannot capture the local variable, so it goes through this static pointer. The
    // pointer is assigned separately because a static's initializer runs only once.
    static bool* s_autoRun = nullptr;
    s_autoRun = &autoRun;
    InputHooks hooks = worldHooks();
    hooks.autoRun = [] { return *s_autoRun; };
    setInputHooks(hooks);
    hold({SDL_SCANCODE_UP});
    EXPECT_EQ(frame().move, 80);
    // Autorun obeys the same permission as the run key, so the held key falls back to walking.
    m_world.mayRun = false;
    EXPECT_EQ(frame().move, 96);
    m_world.mayRun = true;
    autoRun = false;
    EXPECT_EQ(frame().move, 96);
}

TEST_F(InputStep, ReboundKeysAreRead) {
    InputHooks hooks = worldHooks();
    // Only one entry is rebound and the rest keep their defaults. Up no longer counts, so the
    // first frame gives 0; W gives 96 while Up is still held.
    hooks.movementKey = [](int entry) {
        return entry == kKeyWalkForward ? int('W') : defaultMovementKey(entry);
    };
    setInputHooks(hooks);
    hold({SDL_SCANCODE_UP});
    EXPECT_EQ(frame().move, 0);
    hold({SDL_SCANCODE_W});
    EXPECT_EQ(frame().move, 96);
}

TEST_F(InputStep, FocusStopsMovementButNotScreenshotsOrActions) {
    m_world.focus = true;
    // Num Lock goes on first so that the pad key counts as the digit 3 and not as a paging key.
    tapLock(SDL_SCANCODE_NUMLOCKCLEAR);
    hold({SDL_SCANCODE_UP, SDL_SCANCODE_KP_3, SDL_SCANCODE_F4});
    g_iPendingAction = 21;
    g_aPendingActionParams[0] = 7;
    g_aPendingActionParams[1] = 8;
    g_aPendingActionParams[2] = 9;
    const StepCall step = frame();
    EXPECT_EQ(step.move, 0);
    EXPECT_EQ(step.action, 21);
    EXPECT_EQ(step.param0, 7);
    EXPECT_EQ(step.param1, 8);
    EXPECT_EQ(step.param2, 9);
    // Only the action code is cleared after the hand-over. The parameters keep their values, so
    // the code alone tells whether an action is waiting.
    EXPECT_EQ(g_iPendingAction, 0);
    EXPECT_EQ(g_aPendingActionParams[2], 9);
    // The held pad key is ignored under focus. It takes effect in the next frame, once the focus
    // is gone, without a new press.
    EXPECT_EQ(g_Camera.m_iMode, 0);
    EXPECT_EQ(m_world.screenshots, 1);

    m_world.focus = false;
    EXPECT_EQ(frame().move, 96);
    EXPECT_EQ(g_Camera.m_iMode, 3);
    EXPECT_EQ(frame().action, 0);
    // F4 held: a picture in every frame.
    EXPECT_EQ(m_world.screenshots, 3);
}

TEST_F(InputStep, ScreenshotKeyPressedBetweenFramesStillCounts) {
    // The key is up again when the frame looks, so the press has to be remembered, and the first
    // frame has to use it up.
    tapLock(SDL_SCANCODE_F4);
    frame();
    EXPECT_EQ(m_world.screenshots, 1);
    frame();
    EXPECT_EQ(m_world.screenshots, 1);
}

// A key pressed and released between two frames counts in the next frame, once.
TEST_F(InputStep, AKeyTappedBetweenTwoFramesCountsOnce) {
    const struct {
        const char* name;
        std::vector<SDL_Scancode> keys;
        int move;
    } cases[] = {
        {"walk forward", {SDL_SCANCODE_UP}, 96},
        {"jump", {SDL_SCANCODE_SPACE}, 256},
        {"step left", {SDL_SCANCODE_LEFT}, 128},
        {"strafe right: Ctrl and right", {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RIGHT}, 32},
        {"run forward: Shift and up", {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_UP}, 80},
    };
    for (const auto& c : cases) {
        // The keys of a row are all pressed before the first is released, so Ctrl and Right
        // overlap as in a real chord and give 32 even though both are up by the time of the frame.
        for (SDL_Scancode key : c.keys) {
            ASSERT_TRUE(winInjectKey(m_window, key, true)) << c.name;
        }
        for (SDL_Scancode key : c.keys) {
            ASSERT_TRUE(winInjectKey(m_window, key, false)) << c.name;
        }
        EXPECT_EQ(frame().move, c.move) << c.name;
        // No event came since the last frame, so a tap that was not used up would show here as a
        // second step.
        EXPECT_EQ(frame().move, 0) << c.name;
    }
    // Camera keys remember a tap in the same way: pad 5 is up again before the frame and still
    // sets mode 5.
    tapLock(SDL_SCANCODE_NUMLOCKCLEAR);
    tapLock(SDL_SCANCODE_KP_5);
    frame();
    EXPECT_EQ(g_Camera.m_iMode, 5);
}

TEST_F(InputStep, CameraViewKeysTheLastOneWins) {
    tapLock(SDL_SCANCODE_NUMLOCKCLEAR);
    // Both keys are held and the frame ends in the view of 7. After 7 is released, the still held
    // 2 applies again without a new press.
    hold({SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_7});
    frame();
    EXPECT_EQ(g_Camera.m_iMode, 7);
    EXPECT_FLOAT_EQ(g_Camera.m_fYawOffset, -0.7f * kPi);
    release({SDL_SCANCODE_KP_7});
    frame();
    EXPECT_EQ(g_Camera.m_iMode, 2);
    EXPECT_FLOAT_EQ(g_Camera.m_fDistance, 7.0f);
}

TEST_F(InputStep, StepGetsTheFrameTimeAndThePlayerPositionIsTakenAfterIt) {
    g_FrameTimer.Start();
    // The frame lasts 66667 microseconds but the step is given 0.066 seconds, two units of 0.033,
    // and not 0.0667.
    m_clock.advanceMicroseconds(66667);
    g_FrameTimer.Tick();
    const StepCall step = frame();
    EXPECT_NEAR(step.seconds, 2.0f * 0.033f, 1e-5f);
    // The playerStep hook moves x from 50 to 51, so a position read before the step would still be
    // 50.
    EXPECT_FLOAT_EQ(g_vPlayerPosition.x, 51.0f);
}

TEST_F(InputStep, TerrainTexturesStreamOnlyInTheWorld) {
    frame();
    EXPECT_EQ(m_world.loadAll + m_world.loadNext, 0);
    EXPECT_EQ(g_bLoadAllMapTextures, 1);
    m_world.inWorld = true;
    // The first frame in the world makes the full load and clears the flag. After three such
    // frames the counts are one full load and two single ones.
    frame();
    EXPECT_EQ(m_world.loadAll, 1);
    EXPECT_EQ(g_bLoadAllMapTextures, 0);
    EXPECT_FLOAT_EQ(m_world.mapPosition.x, g_vPlayerPosition.x);
    frame();
    frame();
    EXPECT_EQ(m_world.loadAll, 1);
    EXPECT_EQ(m_world.loadNext, 2);
    // Four frames ran, one of them outside the world, so this hook is called whether or not the
    // player is in it.
    EXPECT_EQ(m_world.warnings, 4);
}

TEST_F(InputStep, MouseLookMovesTheCameraWithCtrlOrAlt) {
    m_world.mouseDX = 10.0f;
    m_world.mouseDY = 10.0f;
    // Without Ctrl or Alt the travel is thrown away. If it were kept, the camera would jump as
    // soon as a modifier went down.
    frame();
    EXPECT_EQ(g_Camera.m_fYawOffset, 0.0f);
    EXPECT_EQ(m_world.mouseDX, 0.0f);
    EXPECT_EQ(m_world.mouseDY, 0.0f);

    hold({SDL_SCANCODE_RCTRL});
    m_world.mouseDX = 100.0f;
    m_world.mouseDY = 50.0f;
    frame();
    // A travel of 100 times 0.002 gives the yaw of 0.2; 50 times 0.002 takes 0.1 off the starting
    // pitch of pi / 10.
    EXPECT_FLOAT_EQ(g_Camera.m_fYawOffset, 0.2f);
    EXPECT_FLOAT_EQ(g_Camera.m_fPitchOffset, kPi / 10 - 0.1f);
    EXPECT_FLOAT_EQ(g_Camera.m_fResponsiveness, 3.0f);
    EXPECT_EQ(m_world.mouseDX, 0.0f);
}

// The arguments of one applyMouseCamera call and the camera expected after it. The row with
// nothing held shows the reset values: pitch offset pi / 10, distance 6, height 2, the rest 0.
struct MouseCase {
    const char* name;
    float dx, dy;
    bool ctrl, alt, invert;
    float yawOffset, pitchOffset, distance, height, yawSpeed, pitchSpeed;
};

TEST(MouseCamera, TurnsZoomsAndClamps) {
    const float p0 = kPi / 10;
    // Ctrl turns by 0.002 per unit, so 2000 gives 4.0, which is past pi and loses one full turn.
    // Ctrl with Alt takes distance from dy, 50 * 0.02 = 1, and height from dx, 100 * 0.004 = 0.4
    // upwards for a negative dx. Alt adds speeds of 0.002 per unit of dx and 0.003 per unit of dy.
    // Its pitch speed is cut so that offset plus speed stays within the limits Ctrl has. The
    // invert flag flips dy only.
    const MouseCase cases[] = {
        {"nothing held", 50, 50, false, false, false, 0, p0, 6, 2, 0, 0},
        {"ctrl turns", 10, 10, true, false, false, 0.02f, p0 - 0.02f, 6, 2, 0, 0},
        {"ctrl inverted", 10, 10, true, false, true, 0.02f, p0 + 0.02f, 6, 2, 0, 0},
        {"ctrl pitch clamps up", 0, -1000, true, false, false, 0, 1.5676548f, 6, 2, 0, 0},
        {"ctrl pitch clamps down", 0, 1000, true, false, false, 0, -1.2566371f, 6, 2, 0, 0},
        {"ctrl yaw wraps once", 2000, 0, true, false, false, 4.0f - 2 * kPi, p0, 6, 2, 0, 0},
        {"ctrl alt zooms and lifts", -100, 50, true, true, false, 0, p0, 7, 2.4f, 0, 0},
        {"ctrl alt inverted", -100, 50, true, true, true, 0, p0, 5, 2.4f, 0, 0},
        {"ctrl alt clamps", 1000, 1000, true, true, false, 0, p0, 12, 1, 0, 0},
        {"alt adds turn speed", 100, 100, false, true, false, 0, p0, 6, 2, 0.2f, 0.3f},
        {"alt inverted", 100, 100, false, true, true, 0, p0, 6, 2, 0.2f, -0.3f},
        {"alt pitch speed stops at the top", 0, 1000, false, true, false, 0, p0, 6, 2, 0, 1.5676548f - p0},
        {"alt pitch speed stops at the bottom", 0, -1000, false, true, false, 0, p0, 6, 2, 0,
         -1.2566371f - p0},
    };
    for (const MouseCase& c : cases) {
        // The call adds to what the camera already holds, so each row starts from a reset one.
        g_Camera.Reset();
        applyMouseCamera(c.dx, c.dy, c.ctrl, c.alt, c.invert);
        EXPECT_NEAR(g_Camera.m_fYawOffset, c.yawOffset, 1e-5f) << c.name;
        EXPECT_NEAR(g_Camera.m_fPitchOffset, c.pitchOffset, 1e-5f) << c.name;
        EXPECT_NEAR(g_Camera.m_fDistance, c.distance, 1e-5f) << c.name;
        EXPECT_NEAR(g_Camera.m_fHeight, c.height, 1e-5f) << c.name;
        EXPECT_NEAR(g_Camera.m_fYawSpeed, c.yawSpeed, 1e-5f) << c.name;
        EXPECT_NEAR(g_Camera.m_fPitchSpeed, c.pitchSpeed, 1e-5f) << c.name;
        EXPECT_FLOAT_EQ(g_Camera.m_fResponsiveness, (c.ctrl || c.alt) ? 3.0f : 1.0f) << c.name;
    }
    // Close up, the turn speed halves.
    g_Camera.Reset();
    g_Camera.m_fCloseUpBlend = 1.0f;
    applyMouseCamera(100, 0, false, true, false);
    // The same travel of 100 gave 0.2 in the table above.
    EXPECT_NEAR(g_Camera.m_fYawSpeed, 0.1f, 1e-6f);
    // The camera is shared with other tests, so the close-up blend must not stay set.
    g_Camera.Reset();
}

TEST(VirtualKeyName, TableCharactersAndUnknownKeys) {
    // Named keys come from a table, letters and digits stand for themselves, and other codes, 0
    // included, give a question mark, so the caller has a string to print in these cases too.
    const struct {
        int key;
        const char* name;
    } cases[] = {{112, "F1"},     {123, "F12"},     {65, "A"},          {'Z', "Z"},     {'5', "5"},
                 {200, "?"},      {0xBA, "?"},      {0, "?"},           {9, "TAB"},     {44, "PRINT SCREEN"},
                 {96, "NUMPAD0"}, {105, "NUMPAD9"}, {108, "SEPARATOR"}, {33, "PAGE UP"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(virtualKeyName(c.key), c.name) << c.key;
    }
}

TEST(HeadingBlink, ByTheAngleOffTheHeading) {
    const D3DXVECTOR3 player{10.0f, 0.0f, 10.0f};
    // Heading 0 looks down -z.
    const struct {
        // The side does not matter, as 4.5 and -5.5 both give 1. From 0 near the heading the
        // interval rises to 4 at 7 degrees, and at 10 degrees it is -1.
        float degrees;
        int interval;
    } cases[] = {{0.0f, 0}, {2.5f, 0}, {4.5f, 1}, {-5.5f, 1}, {7.0f, 4}, {10.0f, -1}, {180.0f, -1}};
    for (const auto& c : cases) {
        const float a = c.degrees * kPi / 180.0f;
        // The point lies 20 units away, turned by a from -z. It is 5 higher than the player, which
        // must not count towards the angle.
        const D3DXVECTOR3 point{player.x + 20.0f * std::sin(a), 5.0f, player.z - 20.0f * std::cos(a)};
        EXPECT_EQ(headingBlinkInterval(point, player, 0.0f), c.interval) << c.degrees;
    }
    // A point on the player has no direction; the answer is 0, as for one straight ahead.
    EXPECT_EQ(headingBlinkInterval(player, player, 1.0f), 0);
    // Heading pi/2 looks down -x.
    EXPECT_EQ(headingBlinkInterval({0.0f, 0.0f, 10.0f}, player, kPi / 2), 0);
}

} // namespace

namespace {

// Scripted creatures for target selection: ids 1 to n at x = distance along the x axis (squared
// distance = x * x from a player at the origin).
struct TargetWorld {
    std::vector<TargetCandidate> creatures;
    int target = 0;
    // Counts the calls, so a failed selection can be shown not to have written even the old target
    // back.
    int setTargets = 0;
    D3DCOLOR colour = 0;
};
// Points to a local variable of the running test, so it is valid only as long as that variable
// lives.
TargetWorld* g_targets = nullptr;

InputHooks targetHooks() {
    InputHooks hooks;
    hooks.getPlayerPosition = [](D3DXVECTOR3* position) {
        *position = {0.0f, 0.0f, 0.0f};
        return true;
    };
    hooks.creatureCount = [] { return static_cast<int>(g_targets->creatures.size()); };
    hooks.creatureAt = [](int index, Model** creature, int* id, D3DXVECTOR3* position) {
        // The index is not checked; selection has to stay below what creatureCount returned.
        const TargetCandidate& c = g_targets->creatures[static_cast<size_t>(index)];
        *creature = c.creature;
        *id = c.id;
        *position = c.position;
        return true;
    };
    hooks.targetId = [] { return g_targets->target; };
    hooks.setTargetId = [](int id) {
        g_targets->target = id;
        ++g_targets->setTargets;
    };
    hooks.setSelectionColour = [](D3DCOLOR colour) { g_targets->colour = colour; };
    return hooks;
}

// Makes up a distinct address for each id. No Model lives there, so the pointer may be compared
// but never followed.
Model* creatureOf(int id) {
    return reinterpret_cast<Model*>(static_cast<uintptr_t>(0x1000 + id));
}

// Ids count from 1 in list order and not by distance, because 0 means no target. With 30, 10, 20
// the nearest is id 2.
std::vector<TargetCandidate> creaturesAt(std::initializer_list<float> xs) {
    std::vector<TargetCandidate> creatures;
    int id = 0;
    for (float x : xs) {
        ++id;
        creatures.push_back({creatureOf(id), id, {x, 0.0f, 0.0f}});
    }
    return creatures;
}

} // namespace

TEST(TargetByKey, NearestNextAndPreviousWrapAtBothEnds) {
    struct Case {
        const char* name;
        std::vector<TargetCandidate> creatures;
        int target;
        int kind;
        int chosen; // id, 0 for none
    };
    const auto three = creaturesAt({10.0f, 20.0f, 30.0f});
    // Range limits nearest and next, but not the wrap of previous: 400 is too far to be chosen as
    // nearest, yet previous from the creature at 10 goes to it. A target id that is not in the
    // list counts as no target, so even previous then takes the nearest. A lone creature that is
    // already the target is chosen again.
    const Case cases[] = {
        {"no creatures", {}, 0, kTargetNearest, 0},
        {"no creatures, next", {}, 5, kTargetNext, 0},
        {"one creature that is already the target, next", creaturesAt({10.0f}), 1, kTargetNext, 1},
        {"one creature that is already the target, previous", creaturesAt({10.0f}), 1, kTargetPrevious, 1},
        {"nearest", creaturesAt({30.0f, 10.0f, 20.0f}), 0, kTargetNearest, 2},
        {"nearest ignores the current target", three, 3, kTargetNearest, 1},
        {"nearest only within range", creaturesAt({400.0f}), 0, kTargetNearest, 0},
        {"next without a target is the nearest", three, 0, kTargetNext, 1},
        {"target not among the creatures is no target", three, 9, kTargetPrevious, 1},
        {"next", three, 1, kTargetNext, 2},
        {"next wraps to the nearest", three, 3, kTargetNext, 1},
        {"next skips creatures out of range, then wraps", creaturesAt({10.0f, 20.0f, 400.0f}), 2, kTargetNext,
         1},
        {"previous", three, 3, kTargetPrevious, 2},
        {"previous wraps to the farthest", three, 1, kTargetPrevious, 3},
        {"previous wraps to the farthest even out of range", creaturesAt({10.0f, 400.0f}), 1, kTargetPrevious,
         2},
        {"equal distances: next takes the other one", creaturesAt({10.0f, 10.0f}), 1, kTargetNext, 2},
    };
    for (const Case& c : cases) {
        // A new world for each row starts the call count and the colour at zero.
        TargetWorld world;
        world.creatures = c.creatures;
        world.target = c.target;
        g_targets = &world;
        setInputHooks(targetHooks());
        Model* chosen = selectTargetByKey(c.kind);
        EXPECT_EQ(chosen, c.chosen ? creatureOf(c.chosen) : nullptr) << c.name;
        // Success writes both the target and the colour. Failure writes neither, so a target of 5
        // with no creatures stays 5.
        if (c.chosen) {
            EXPECT_EQ(world.target, c.chosen) << c.name;
            EXPECT_EQ(world.colour, kSelectedTargetColour) << c.name;
        } else {
            EXPECT_EQ(world.setTargets, 0) << c.name;
            EXPECT_EQ(world.target, c.target) << c.name;
            EXPECT_EQ(world.colour, 0u) << c.name;
        }
    }
    // The last world ended with the loop, so the hooks that read it and the pointer to it are both
    // taken away.
    setInputHooks(InputHooks{});
    g_targets = nullptr;
}

TEST(TargetByKey, WithoutHooksNothingIsChosen) {
    // With no hooks to ask, selection has to return null instead of calling an empty one.
    setInputHooks(InputHooks{});
    EXPECT_EQ(selectTargetByKey(kTargetNearest), nullptr);
}
