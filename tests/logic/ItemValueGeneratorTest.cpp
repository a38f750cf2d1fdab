// The item-value generator: the project's check values, the k and mask rules, the derivation of the
// seeds and the range of the values.

#include "logic/ItemValueGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// The project's words (the default of VR_ITEM_VALUE_SEEDS).
const ItemValueGenerator::Words kProjectWords = {0x3C6EF372, 0xA54FF53A, 0x510E527F, 0x9B05688C, 0x1F83D9AB,
                                                 0x6A09E667, 0xBB67AE85, 0x5BE0CD19, 0x428A2F98, 0x71374491};

// Copies the bits as they are, so 0x3F800000 becomes 1.0; a cast of the number would convert its
// value instead.
float floatOfBits(uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Not a rotation, as both shifts use the same k: 0x80000001 with k = 1 gives 0x40000000 |
// 0x00000002 = 0x40000002. With k at most 15 the shifts stay within the 32 bits.
uint32_t spreadOf(uint32_t seed, uint32_t k) {
    return (seed >> k) | (seed << k);
}

TEST(ItemValueGenerator, GivesTheCheckValues) {
    ItemValueGenerator generator(kProjectWords);
    // The bits form a float from 1 up to but not including 2, which is then stretched to -1 up to
    // 1. For 0x3FA20FB4 that is about 1.266104, and (1.266104 - 1.5) * 2 = -0.467792.
    const struct {
        int state;
        int32_t id;
        uint32_t bits;
        float value;
    } cases[] = {
        {0, 1001, 0x3FA20FB4, -0.467791557f},
        {7, -5, 0x3FB4CBB6, -0.175066471f},
        {10, 16, 0x3FCE9930, 0.228099823f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const float value = generator.Value(c.state, c.id);
        EXPECT_EQ(generator.State(c.state).uBits, c.bits);
        EXPECT_EQ(value, (floatOfBits(c.bits) - 1.5f) * 2.0f);
        EXPECT_FLOAT_EQ(value, c.value);
        EXPECT_EQ(generator.State(c.state).fResult, value);
    }
    // Id 0 leaves every mantissa bit clear, so each state gives (1.0 - 1.5) * 2 = -1, whatever its
    // seed is.
    for (int state = 0; state < ItemValueGenerator::kStates; ++state) {
        EXPECT_EQ(generator.Value(state, 0), -1.0f) << state;
    }
}

TEST(ItemValueGenerator, TakesKFromBitsFourToSeven) {
    ItemValueGenerator generator(kProjectWords);
    ItemValueState& state = generator.State(3);
    // Copied before the first call, so the expected spread does not depend on what Value writes
    // into the state.
    const uint32_t seed = state.uSeed;
    // k = 0: the spread word is the seed itself; 16 has k = 1; the same k with other bits above 7.
    const struct {
        // k is (id >> 4) & 15. 0x1F0 gives 0x1F & 15 = 15. Negative ids count in two's complement:
        // -17 ends in 0xEF and gives 14.
        int32_t id;
        uint32_t k;
    } cases[] = {{0, 0}, {5, 0}, {16, 1}, {0x1F0, 15}, {0x7F0, 15}, {-5, 15}, {-17, 14}};
    for (const auto& c : cases) {
        ItemValueGenerator::Value(state, c.id);
        EXPECT_EQ(state.uSpread, spreadOf(seed, c.k)) << c.id;
    }
    EXPECT_EQ(spreadOf(seed, 0), seed);
    // Ids that differ only above bit 7 share k but not the mantissa mask.
    EXPECT_NE(ItemValueGenerator::Value(state, 0x110), ItemValueGenerator::Value(state, 0x210));
    EXPECT_NE(ItemValueGenerator::Value(state, 0), ItemValueGenerator::Value(state, 16));
}

TEST(ItemValueGenerator, OneIdAlwaysGivesOneValueInRange) {
    ItemValueGenerator generator(kProjectWords);
    const uint32_t seed = generator.State(9).uSeed;
    const float first = generator.Value(9, 123456);
    EXPECT_EQ(generator.Value(9, 123456), first);
    // The seed must survive a call, otherwise the second call with the same id would give another
    // value.
    EXPECT_EQ(generator.State(9).uSeed, seed);
    for (int state = 0; state < ItemValueGenerator::kStates; ++state) {
        float lowest = 1.0f;
        float highest = -1.0f;
        // The step of 7 shares no factor with 256, so the ids run through every pattern of the low
        // byte and with it every k.
        for (int32_t id = -500000; id < 500000; id += 7) {
            const float value = generator.Value(state, id);
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
        EXPECT_GE(lowest, -1.0f) << state;
        EXPECT_LT(highest, 1.0f) << state;
        EXPECT_GT(highest, 0.99f) << state; // the values fill the range
    }
    ItemValueState& state = generator.State(2);
    // The extreme ids lie outside the loop above and check that the range also holds at the ends
    // of the type.
    for (int32_t id : {INT32_MIN, INT32_MAX, -1}) {
        const float value = ItemValueGenerator::Value(state, id);
        EXPECT_GE(value, -1.0f);
        EXPECT_LT(value, 1.0f);
    }
}

TEST(ItemValueGenerator, DerivesTheLaterSeeds) {
    // Words 5 to 8 are not used as seeds directly; the later states are computed from them.
    const uint32_t derivation[4] = {kProjectWords[5], kProjectWords[6], kProjectWords[7], kProjectWords[8]};
    // (word n mod 4 << (n & 31)) | (word >> (31 - (n & 31))).
    const struct {
        int n;
        uint32_t seed;
    } cases[] = {{0, 0x6A09E667}, {5, 0x6CF5D0AE},  {6, 0xF833466D},  {7, 0x4517CC42}, {8, 0x09E667D4},
                 {9, 0xCF5D0AED}, {10, 0x833466DF}, {31, 0x428A2F98}, {33, 0x76CF5D0A}};
    for (const auto& c : cases) {
        EXPECT_EQ(ItemValueGenerator::DerivedSeed(derivation, c.n), c.seed) << c.n;
    }
    ItemValueGenerator generator(kProjectWords);
    for (int i = 0; i < ItemValueGenerator::kSeeds; ++i) {
        EXPECT_EQ(generator.State(i).uSeed, kProjectWords[i]);
    }
    for (int i = 5; i <= 10; ++i) {
        EXPECT_EQ(generator.State(i).uSeed, ItemValueGenerator::DerivedSeed(derivation, i)) << i;
    }
    // State 11 breaks the rule of the states before it: it repeats the seed of state 7 and is not
    // derived with n = 11.
    EXPECT_EQ(generator.State(11).uSeed, generator.State(7).uSeed);
    EXPECT_EQ(generator.Spare().uSeed, kProjectWords[9]);
    for (int i = 0; i < ItemValueGenerator::kStates; ++i) {
        // Each state's target must point at the result inside the same generator.
        EXPECT_EQ(generator.State(i).pTarget, &generator.State(i).fResult);
    }
}

TEST(ItemValueGenerator, TheGameStatesComeFromTheBuildWords) {
    // Built from the words of the build and not from kProjectWords, so the test also holds when
    // the build sets other seeds.
    ItemValueGenerator expected(kItemValueWords);
    for (int i = 0; i < ItemValueGenerator::kStates; ++i) {
        EXPECT_EQ(g_ItemValueGenerator.State(i).uSeed, expected.State(i).uSeed) << i;
        EXPECT_EQ(g_ItemValueGenerator.State(i).pTarget, &g_ItemValueGenerator.State(i).fResult);
    }
}

} // namespace
