/*
 * Checks that lowering a thread's priority changes the nice value of the calling thread alone.
 */
#include "platform/sys/SysThread.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// On Linux getpriority accepts a thread id here and answers for that thread.
int niceOf(pid_t thread) {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
}

} // namespace

TEST(SysThread, LowestPriorityMakesOnlyTheCallingThreadNicer) {
    const int before = niceOf(gettid());
    int worker = 0;
    BOOL set = FALSE;
    std::thread thread([&] {
        set = SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_LOWEST);
        worker = niceOf(gettid());
    });
    thread.join();
    EXPECT_EQ(set, TRUE);
    // A thread already nicer than 10 keeps its value: from 5 it goes to 10, from 15 it stays at
    // 15.
    EXPECT_EQ(worker, std::max(before, 10));
    EXPECT_EQ(niceOf(gettid()), before);
}

TEST(SysThread, OtherHandlesAreRefused) {
    int handle = 0;
    EXPECT_EQ(SetThreadPriority(&handle, THREAD_PRIORITY_LOWEST), FALSE);
    EXPECT_EQ(SetThreadPriority(nullptr, THREAD_PRIORITY_NORMAL), FALSE);
}
