/*
 * Exercises event handles through creation, signalling, waiting and closing, and through a sleep
 * that a signal can cut short. Tests that must act while another thread is blocked poll
 * sysEventWaitsInProgress() until it reads 1, instead of trusting a fixed delay. That count spans
 * handles and is compared with absolute numbers, so threads that wait have to be joined before a
 * test ends. The count of stale signals is compared with a reading taken earlier in the same test.
 */
#include "platform/sys/SysEvent.h"
#include "platform/sys/SysClock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

// CreateEvent's second argument chooses manual reset and its third the initial state. With both
// FALSE the first wait times out, the wait after SetEvent takes the signal, and nothing is left
// for the last one.
TEST(SysEvent, AutoResetIsTakenByOneWait) {
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    SetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(SysEvent, ManualResetStaysSignalledUntilReset) {
    HANDLE event = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    ResetEvent(event);
    EXPECT_EQ(WaitForSingleObject(event, 10), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(SysEvent, WakesAWaiterOnAnotherThread) {
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    // The signal may come before or after the wait below begins. Both orders pass, because an
    // auto-reset event keeps its signal until a wait takes it.
    std::thread setter([event] { SetEvent(event); });
    EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
    setter.join();
    CloseHandle(event);
}

TEST(SysEvent, NullHandleFails) {
    const int stale = sysEventStaleSignals();
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(nullptr));
    EXPECT_EQ(sysEventStaleSignals(), stale) << "a null handle is no stale one";
}

TEST(SysEvent, ClosedHandleFailsInsteadOfReachingFreedMemory) {
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    EXPECT_TRUE(CloseHandle(event));
    // Read after the close, so that the rise by 1 comes from the SetEvent on the closed handle
    // alone.
    const int stale = sysEventStaleSignals();
    EXPECT_FALSE(SetEvent(event));
    EXPECT_EQ(sysEventStaleSignals(), stale + 1);
    EXPECT_FALSE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    EXPECT_FALSE(CloseHandle(event));
}

// A closed handle never comes back: the next event made (often at the freed event's address) is not
// reached through it, so a stale holder cannot signal, reset or close a live event.
TEST(SysEvent, AClosedHandleNeverNamesALaterEvent) {
    // Gathers two handles from each of 100 rounds; sorting them later puts equal values side by
    // side, where adjacent_find sees them.
    std::vector<HANDLE> closed;
    for (int i = 0; i < 100; ++i) {
        HANDLE old = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        ASSERT_TRUE(CloseHandle(old));
        closed.push_back(old);
        HANDLE live = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        EXPECT_NE(live, old);
        EXPECT_FALSE(SetEvent(old));
        EXPECT_EQ(WaitForSingleObject(live, 0), WAIT_TIMEOUT) << "the stale handle signalled the live event";
        // The live event is signalled before the stale reset and close are tried, so a reset that
        // reached it would show as a timeout in the wait below.
        SetEvent(live);
        EXPECT_FALSE(ResetEvent(old));
        EXPECT_FALSE(CloseHandle(old));
        EXPECT_EQ(WaitForSingleObject(live, 0), WAIT_OBJECT_0);
        EXPECT_TRUE(CloseHandle(live));
        closed.push_back(live);
    }
    std::sort(closed.begin(), closed.end());
    EXPECT_EQ(std::adjacent_find(closed.begin(), closed.end()), closed.end()) << "a handle was given twice";
}

// Closing a handle while another thread waits on it frees nothing under the wait.
TEST(SysEvent, ClosingDuringAWaitLeavesTheWaitItsEvent) {
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::atomic<DWORD> waited{0};
    // Nothing signals this event, so the wait needs a limit. It must run out with WAIT_TIMEOUT and
    // not turn into WAIT_FAILED when the handle is closed under it.
    std::thread waiter([&] { waited = WaitForSingleObject(event, 200); });
    // The close has to come after the wait has begun; a wait started on a closed handle returns
    // WAIT_FAILED.
    while (sysEventWaitsInProgress() != 1) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(CloseHandle(event));
    waiter.join();
    EXPECT_EQ(waited.load(), WAIT_TIMEOUT);
}

TEST(SysEvent, WaitsInProgressCountABlockedWaiter) {
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    // A wait that has already timed out no longer counts.
    EXPECT_EQ(sysEventWaitsInProgress(), 0);
    std::atomic<DWORD> waited{0};
    std::thread waiter([&] { waited = WaitForSingleObject(event, INFINITE); });
    while (sysEventWaitsInProgress() != 1) {
        std::this_thread::yield();
    }
    SetEvent(event);
    waiter.join();
    EXPECT_EQ(waited.load(), WAIT_OBJECT_0);
    EXPECT_EQ(sysEventWaitsInProgress(), 0);
    CloseHandle(event);
}

TEST(SysEvent, SleepEndsWhenTheEventIsSignalled) {
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    const auto before = std::chrono::steady_clock::now();
    std::thread setter([event] {
        // Holding the signal back until the count reads 1 makes it arrive during the sleep, which
        // counts as a wait in progress too.
        while (sysEventWaitsInProgress() != 1) {
            std::this_thread::yield();
        }
        SetEvent(event);
    });
    // A minute's sleep ends with the signal; the signal of an auto-reset event is taken.
    EXPECT_TRUE(sysSleepUntilSignalled(event, 60000));
    setter.join();
    // Half the requested minute leaves room for a slow machine, yet a sleep that ran its full time
    // would still fail.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(30));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_FALSE(sysSleepUntilSignalled(event, 1));
    CloseHandle(event);
}

TEST(SysEvent, SleepUntilSignalledOnAManualClockAdvancesItByTheWholeTime) {
    ManualClock clock;
    HANDLE event = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    const DWORD start = GetTickCount();
    EXPECT_FALSE(sysSleepUntilSignalled(event, 60000));
    EXPECT_EQ(GetTickCount() - start, 60000u);
    SetEvent(event);
    // The event is already signalled, yet the manual clock still moves by the full 500 ms: 60000 +
    // 500 = 60500 since the start.
    EXPECT_TRUE(sysSleepUntilSignalled(event, 500));
    EXPECT_EQ(GetTickCount() - start, 60500u);
    // A manual-reset event stays signalled.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    CloseHandle(event);
}

// A closed or null handle gives the same FALSE as a sleep that ran out, so the result alone does
// not tell a caller which happened.
TEST(SysEvent, SleepUntilSignalledOnAClosedHandleReportsNoSignal) {
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    CloseHandle(event);
    EXPECT_FALSE(sysSleepUntilSignalled(event, 1));
    EXPECT_FALSE(sysSleepUntilSignalled(nullptr, 1));
}
