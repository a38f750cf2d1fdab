/*
 * Checks the conversions from DirectSound units to linear gain factors, without a device, by
 * running tables of inputs and expected gains through dsVolumeToGain, dsPanToGains and
 * ds3dDistanceGain.
 */
#include "platform/dsound/DSoundMath.h"

#include "platform/dsound/DSound.h"

#include <gtest/gtest.h>

TEST(DSoundMath, VolumeInHundredthsOfADecibelToGain) {
    struct Case {
        LONG volume;
        float gain;
    };
    // The gain is 10^(volume / 2000), so -600 gives 10^-0.3 = 0.501187. From -10000 down it is
    // exactly silent, and above 0 it is held at 1.
    const Case cases[] = {
        {0, 1.0f},          {-600, 0.501187f},  {-2000, 0.1f},      {-4000, 0.01f},
        {-3959, 0.010483f}, {-5000, 0.003162f}, {-7000, 0.000316f}, {-9999, 1.0e-5f},
        {-10000, 0.0f},     {-20000, 0.0f},     {100, 1.0f},
    };
    for (const Case& c : cases) {
        // The tolerance is relative, with a small absolute part for the cases whose gain is 0.
        EXPECT_NEAR(dsVolumeToGain(c.volume), c.gain, c.gain * 1e-3f + 1e-7f) << "volume " << c.volume;
    }
}

TEST(DSoundMath, PanAttenuatesOnlyTheFarSide) {
    struct Case {
        LONG pan;
        float left;
        float right;
    };
    const Case cases[] = {
        {DSBPAN_CENTER, 1.0f, 1.0f}, {-2000, 1.0f, 0.1f},        {2000, 0.1f, 1.0f},
        {DSBPAN_LEFT, 1.0f, 0.0f},   {DSBPAN_RIGHT, 0.0f, 1.0f}, {-600, 1.0f, 0.501187f},
    };
    for (const Case& c : cases) {
        // Starting from -1, an output left unwritten fails the comparison.
        float left = -1.0f;
        float right = -1.0f;
        dsPanToGains(c.pan, &left, &right);
        EXPECT_NEAR(left, c.left, 1e-4f) << "pan " << c.pan;
        EXPECT_NEAR(right, c.right, 1e-4f) << "pan " << c.pan;
    }
}

TEST(DSoundMath, DistanceLawClampsBetweenMinAndMaxAndMutesBeyondMaxWhenAsked) {
    // Expected gains follow (10 / distance)^rolloff with the distance held to 10..20: distance 20
    // with rolloff 2 gives 0.5^2 = 0.25. Exactly 20 is still audible, 20.01 is muted.
    struct Case {
        float distance;
        float rolloff;
        bool mute;
        float gain;
    };
    // Minimum 10, maximum 20, the sound manager's values.
    const Case cases[] = {
        {0.0f, 1.0f, true, 1.0f},     {5.0f, 1.0f, true, 1.0f},       {10.0f, 1.0f, true, 1.0f},
        {12.5f, 1.0f, true, 0.8f},    {15.0f, 1.0f, true, 0.666667f}, {20.0f, 1.0f, true, 0.5f},
        {20.01f, 1.0f, true, 0.0f},   {40.0f, 1.0f, true, 0.0f},      {40.0f, 1.0f, false, 0.5f},
        {1000.0f, 1.0f, false, 0.5f}, {20.0f, 2.0f, false, 0.25f},    {15.0f, 0.0f, false, 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ds3dDistanceGain(c.distance, 10.0f, 20.0f, c.rolloff, c.mute), c.gain, 1e-5f)
            << "distance " << c.distance << " rolloff " << c.rolloff << " mute " << c.mute;
    }
}

// Muting is off, so distance 30 shows that the clamp alone does not attenuate when the range is
// inverted.
TEST(DSoundMath, MaximumBelowMinimumMeansFullLevelUpToTheMinimum) {
    EXPECT_FLOAT_EQ(ds3dDistanceGain(8.0f, 10.0f, 5.0f, 1.0f, false), 1.0f);
    EXPECT_FLOAT_EQ(ds3dDistanceGain(30.0f, 10.0f, 5.0f, 1.0f, false), 1.0f);
}
