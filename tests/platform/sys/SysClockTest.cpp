#include "platform/sys/SysClock.h"

#include <gtest/gtest.h>
#include <memory>

TEST(SysClock, ManualClockDrivesEveryReading) {
    ManualClock clock;
    DWORD start = timeGetTime();
    LARGE_INTEGER before{}, after{}, frequency{};
    ASSERT_TRUE(QueryPerformanceCounter(&before));
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    clock.advance(1500);
    ASSERT_TRUE(QueryPerformanceCounter(&after));
    EXPECT_EQ(timeGetTime() - start, 1500u);
    EXPECT_EQ(GetTickCount(), timeGetTime());
    EXPECT_EQ(after.QuadPart - before.QuadPart, 1500 * frequency.QuadPart / 1000);
}

TEST(SysClock, SleepOnManualClockAdvancesIt) {
    ManualClock clock;
    DWORD start = timeGetTime();
    Sleep(40000);
    EXPECT_EQ(timeGetTime() - start, 40000u);
}

TEST(SysClock, RealClockResumesAfterManualClockEnds) {
    { ManualClock clock; }
    DWORD a = timeGetTime();
    Sleep(5);
    EXPECT_GE(timeGetTime() - a, 4u);
}

// A clock given a start reads it, whatever the process's age.
TEST(SysClock, ManualClockStartsAtAGivenReading) {
    ManualClock clock(124000);
    EXPECT_EQ(timeGetTime(), 124u);
    EXPECT_EQ(sysClockMicroseconds(), 124000u);
}

// A clock installed over another starts at its reading and gives it back when it ends.
TEST(SysClock, NestedManualClockRestoresTheOneItReplaced) {
    ManualClock outer(5000000);
    {
        ManualClock inner;
        EXPECT_EQ(timeGetTime(), 5000u);
        inner.advance(300);
        EXPECT_EQ(timeGetTime(), 5300u);
    }
    EXPECT_TRUE(sysClockIsManual());
    EXPECT_EQ(timeGetTime(), 5000u);
    Sleep(20);
    EXPECT_EQ(outer.microseconds(), 5020000u);
}

// A clock that ends before the one installed over it leaves the chain: the later one gives back the
// real clock when it ends.
TEST(SysClock, AClockEndingOutOfOrderLeavesTheChain) {
    auto first = std::make_unique<ManualClock>(1000000);
    auto second = std::make_unique<ManualClock>(2000000);
    first.reset();
    EXPECT_EQ(timeGetTime(), 2000u);
    second.reset();
    EXPECT_FALSE(sysClockIsManual());
}
