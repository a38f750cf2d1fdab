/*
 * Checks the frame timer against a manual clock: Start sets the reference, and each Tick measures
 * from the call before it.
 */
#include "engine/FrameTimer.h"

#include "platform/sys/SysClock.h"

#include <gtest/gtest.h>

namespace {

struct RateCase {
    uint64_t frameMicroseconds;
    double factor;
};

TEST(FrameTimer, FactorScalesTheFrameToThirtyFramesASecond) {
    ManualClock clock;
    CFrameTimer timer;
    timer.Start();
    const RateCase cases[] = {{16667, 0.5}, {66667, 2.0}, {33333, 1.0}, {1000000, 30.0}};
    for (const RateCase& c : cases) {
        clock.advanceMicroseconds(c.frameMicroseconds);
        timer.Tick();
        EXPECT_NEAR(timer.GetFrameFactor(), c.factor, 1e-3) << c.frameMicroseconds;
        EXPECT_NEAR(timer.GetFramesPerSecond(), 1e6 / c.frameMicroseconds, 1e-2);
        // Seconds are the factor times 0.033, not the measured time: a frame of one second has
        // factor 30 and reports 0.99.
        EXPECT_NEAR(timer.GetFrameSeconds(), c.factor * 0.033, 1e-4);
    }
}

TEST(FrameTimer, StartForgetsTheTimeBeforeIt) {
    ManualClock clock;
    CFrameTimer timer;
    clock.advance(5000);
    // Without this call the tick would cover 5016.667 ms and give a factor of about 150.5.
    timer.Start();
    clock.advanceMicroseconds(16667);
    timer.Tick();
    EXPECT_NEAR(timer.GetFrameFactor(), 0.5, 1e-3);
}

TEST(FrameTimer, TwoTicksWithoutTimeBetweenThemGiveAStillFrame) {
    ManualClock clock;
    CFrameTimer timer;
    timer.Start();
    clock.advanceMicroseconds(33333);
    timer.Tick();
    timer.Tick();
    // No time has passed, so the earlier factor of 1 must not linger.
    EXPECT_EQ(timer.GetFrameFactor(), 0.0);
    clock.advanceMicroseconds(66667);
    timer.Tick();
    EXPECT_NEAR(timer.GetFrameFactor(), 2.0, 1e-3);
}

TEST(FrameTimer, SecondsFollowTheCounter) {
    ManualClock clock;
    CFrameTimer timer;
    const double before = timer.GetSeconds();
    clock.advance(2500);
    // Only the difference is checked, as the counter's starting value is not fixed.
    EXPECT_NEAR(timer.GetSeconds() - before, 2.5, 1e-6);
}

} // namespace
