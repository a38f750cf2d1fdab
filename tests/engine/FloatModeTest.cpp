/*
 * Spoils the rounding mode and exception traps, then checks that setGameFloatMode() repairs both.
 */
#include "engine/FloatMode.h"

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

namespace {

TEST(FloatMode, RestoresNearestRoundingWithEveryExceptionMasked) {
    fesetround(FE_UPWARD);
    feenableexcept(FE_DIVBYZERO | FE_INVALID);
    setGameFloatMode();
    EXPECT_EQ(fegetround(), FE_TONEAREST);
    EXPECT_EQ(fegetexcept(), 0);
#if defined(__i386__) || defined(__x86_64__)
    uint16_t control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    // In the x87 control word, 0x3F masks the six exceptions, 0x0200 selects 53-bit precision and
    // zero rounding bits mean nearest.
    EXPECT_EQ(control & 0x0F3F, 0x023F);
#endif
    // Masked: a division by zero gives infinity instead of a trap.
    volatile double zero = 0.0;
    EXPECT_TRUE(std::isinf(1.0 / zero));
}

} // namespace
