/*
 * Checks when timers fall due and how their messages leave the queue. The window tests put a
 * ManualClock in place before they set a timer, move it by hand and then pump, so the ticks follow
 * from the steps and not from real time. The lifetime test has no window and ends its process
 * through exit, so it runs as a death test in a child.
 */
#include "WinTestWindow.h"

#include "platform/sys/SysClock.h"

#include <cstdlib>

namespace {

using WindowTimers = WinTestWindow;

TEST_F(WindowTimers, FireThroughTheQueueOnTheProcessClock) {
    ManualClock clock;
    const UINT_PTR id = 0xDEADBACA;
    // Bit 31 of the id is set, so an id passed through a signed 32-bit value would come back
    // changed where UINT_PTR is wider.
    ASSERT_EQ(SetTimer(m_window, id, 500, nullptr), id);
    struct {
        uint64_t advance;
        size_t ticks;
    } steps[] = {{499, 0}, {1, 1}, {0, 0}, {250, 0}, {250, 1}, {5000, 1}, {499, 0}, {1, 1}};
    // With a period of 500 the first tick comes at 499 + 1 and the second at 250 + 250. The step
    // of 5000 spans ten periods but gives one tick, as missed periods are merged, and the next
    // tick is again 500 later.
    for (const auto& step : steps) {
        clock.advance(step.advance);
        std::vector<Received> ticks = pumpOnly(WM_TIMER);
        ASSERT_EQ(ticks.size(), step.ticks) << step.advance;
        for (const Received& tick : ticks) {
            EXPECT_EQ(tick.wParam, id);
            EXPECT_EQ(tick.window, m_window);
        }
    }
    ASSERT_TRUE(KillTimer(m_window, id));
    EXPECT_FALSE(KillTimer(m_window, id));
    clock.advance(2000);
    EXPECT_TRUE(pumpOnly(WM_TIMER).empty());
}

// A timer set after an exit handler was registered, as the client sets its sound timers after its exit
// guard was armed: exit runs that handler after the destructors of the statics made later, and the
// guard's shut-down kills the timers, so the queue must still be there.
UINT_PTR g_LateTimer = 0;

void killTheLateTimer() {
    // _Exit ends the process inside the handler, so its code replaces the 2 given to exit: 0 tells
    // that the timer could still be killed.
    std::_Exit(KillTimer(nullptr, g_LateTimer) ? 0 : 1);
}

TEST(MessageQueueLifetime, TheQueueOutlivesTheStaticDestructors) {
    // The threadsafe style starts the program anew for the child. A plain fork would inherit
    // statics that earlier tests had built, and the handler would then be registered after them
    // instead of before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(killTheLateTimer);
            g_LateTimer = SetTimer(nullptr, 0, 1000, nullptr);
            std::exit(2);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(WindowTimers, WaitBehindOtherMessages) {
    ManualClock clock;
    SetTimer(m_window, 1, 100, nullptr);
    clock.advance(100);
    // The timer is due before this post, yet the posted message is taken first: a timer message
    // waits until the queue holds nothing else.
    PostMessage(m_window, WM_USER, 0, 0);
    std::vector<Received> received = pump();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, WM_USER);
    EXPECT_EQ(received[1].message, WM_TIMER);
}

TEST_F(WindowTimers, SettingAgainRestartsAndAProcedureIsCalled) {
    ManualClock clock;
    SetTimer(m_window, 1, 100, nullptr);
    clock.advance(80);
    // Setting the same id again moves the due time from 100 to 180, so nothing has fired at 160.
    SetTimer(m_window, 1, 100, nullptr);
    clock.advance(80);
    EXPECT_TRUE(pumpOnly(WM_TIMER).empty());

    static int calls = 0;
    calls = 0;
    // Without a window the id passed in is ignored and the returned one is needed to kill the
    // timer. The dispatch inside pump makes the call.
    UINT_PTR threadTimer = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) { ++calls; });
    ASSERT_NE(threadTimer, 0u);
    clock.advance(10);
    pump();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(KillTimer(nullptr, threadTimer));
}

TEST_F(WindowTimers, GetMessageWaitsForTheTimerOnTheManualClock) {
    ManualClock clock;
    SetTimer(m_window, 9, 300, nullptr);
    MSG message;
    // Nothing advances the clock here, so the wait itself has to carry it over the 300, or this
    // call would not return.
    ASSERT_TRUE(GetMessage(&message, nullptr, 0, 0));
    EXPECT_EQ(message.message, WM_TIMER);
    EXPECT_EQ(message.wParam, 9u);
    PostQuitMessage(0);
    EXPECT_FALSE(GetMessage(&message, nullptr, 0, 0));
}

} // namespace
