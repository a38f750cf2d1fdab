// The local time of day: the system's, or the one a test fixes while it lives.

#include "platform/sys/SysLocalTime.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

TEST(SysLocalTime, AnswersTheSystemsLocalTime) {
    // The system time is read on both sides of the call, because a minute, hour or year may turn
    // in between; each field then has to match one of the two readings.
    const std::time_t before = std::time(nullptr);
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const std::time_t after = std::time(nullptr);
    std::tm first{};
    std::tm last{};
    localtime_r(&before, &first);
    localtime_r(&after, &last);
    // tm_year counts from 1900, so 2003 is held as 103.
    EXPECT_TRUE(now.wYear == first.tm_year + 1900 || now.wYear == last.tm_year + 1900);
    EXPECT_TRUE(now.wHour == first.tm_hour || now.wHour == last.tm_hour);
    EXPECT_TRUE(now.wMinute == first.tm_min || now.wMinute == last.tm_min);
    EXPECT_LT(now.wMilliseconds, 1000);
    EXPECT_GE(now.wMonth, 1);
    EXPECT_LE(now.wMonth, 12);
}

TEST(SysLocalTime, AFixedTimeHoldsWhileItLives) {
    SYSTEMTIME fixed{};
    fixed.wYear = 2003;
    fixed.wMonth = 4;
    fixed.wDay = 27;
    fixed.wHour = 23;
    fixed.wMinute = 59;
    fixed.wSecond = 58;
    {
        const FixedLocalTime hold(fixed);
        SYSTEMTIME now{};
        GetLocalTime(&now);
        EXPECT_EQ(now.wYear, 2003);
        EXPECT_EQ(now.wHour, 23);
        EXPECT_EQ(now.wMinute, 59);
        EXPECT_EQ(now.wSecond, 58);
    }
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // With the fixed time ended the system's year is back; this relies on the machine's clock not
    // standing in 2003.
    EXPECT_NE(now.wYear, 2003);
    // A null pointer must be tolerated; returning at all is the check.
    GetLocalTime(nullptr);
}

} // namespace
