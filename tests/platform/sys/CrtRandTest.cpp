/*
 * Seeds the generator with known values and checks its first numbers and then the range of 100000
 * draws.
 */
#include "platform/sys/CrtRand.h"

#include <gtest/gtest.h>

TEST(CrtRand, KnownSequenceOfTheOriginalRuntime) {
    crtSrand(1);
    EXPECT_EQ(crtRand(), 41);
    EXPECT_EQ(crtRand(), 18467);
    EXPECT_EQ(crtRand(), 6334);
    EXPECT_EQ(crtRand(), 26500);
}

TEST(CrtRand, StaysInFifteenBits) {
    crtSrand(0xDEADBEEF);
    int highest = 0;
    for (int i = 0; i < 100000; ++i) {
        int value = crtRand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, CRT_RAND_MAX);
        highest = std::max(highest, value);
    }
    // A generator stuck at low values would pass the range checks, so the largest draw must also
    // come near the fifteen-bit top of 32767.
    EXPECT_GT(highest, 32000);
}
