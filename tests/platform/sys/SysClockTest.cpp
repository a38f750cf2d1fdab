#include "platform/sys/SysClock.h"

#include <gtest/gtest.h>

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
