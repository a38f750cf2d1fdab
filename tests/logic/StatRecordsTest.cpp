/*
 * Checks the stat records on values built in place: totals that change only when their update
 * method runs, a pool that grows by its rate, injuries handed to a mesh, and ten bytes moved
 * through an advancing pointer. FakeMesh stands in for the mesh and keeps the calls it gets in
 * order. The tests share no state.
 */
#include "logic/StatRecords.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

TEST(StatRecordsTest, TotalsAreRecomputedOnlyWhenAsked) {
    StatValue value{2.0f, 5.0f, 0.0f};
    value.UpdateTotal();
    EXPECT_FLOAT_EQ(value.fTotal, 7.0f);
    // fBase is the field the 5 filled: the assignment alone leaves the total at 7, and the next
    // update gives 2 + 6 = 8.
    value.fBase = 6.0f;
    EXPECT_FLOAT_EQ(value.fTotal, 7.0f);
    value.UpdateTotal();
    EXPECT_FLOAT_EQ(value.fTotal, 8.0f);

    StatValueInverse speed{1.0f, 3.0f, 0.0f, 0.0f, 0.0f};
    speed.UpdateTotalAndInverse();
    EXPECT_FLOAT_EQ(speed.fInverse, 0.25f);
    StatSumFirst sum{0.0f, 2.0f, 3.0f};
    sum.SumIntoFirst();
    EXPECT_FLOAT_EQ(sum.fFirst, 5.0f);
}

TEST(StatRecordsTest, PoolRegenerationSteps) {
    struct Case {
        float current, maximum, rate, elapsed, expected;
    };
    const Case cases[] = {
        {50.0f, 100.0f, 10.0f, 0.5f, 55.0f},   // below the maximum: grows
        {100.0f, 100.0f, 10.0f, 1.0f, 100.0f}, // at the maximum: unchanged
        {99.0f, 100.0f, 10.0f, 1.0f, 109.0f},  // one step below: passes the maximum
        {-5.0f, -10.0f, 1.0f, 1.0f, -1.0f},    // negative maximum: set to -1
        {0.0f, 0.0f, 1.0f, 1.0f, 0.0f},        // at a zero maximum: unchanged
    };
    for (const Case& c : cases) {
        StatPool pool;
        pool.maximum = {0.0f, c.maximum, 0.0f};
        pool.regeneration = {0.0f, c.rate, 0.0f};
        pool.UpdateMaximum();
        pool.fCurrent = c.current;
        // Below the maximum the whole step is added without a cut: 50 + 10 * 0.5 = 55, and 99 + 10
        // = 109.
        pool.Regenerate(c.elapsed);
        EXPECT_FLOAT_EQ(pool.fCurrent, c.expected) << c.current << " of " << c.maximum;
    }
    // A run of steps stops growing once the maximum is passed.
    StatPool pool;
    pool.maximum = {5.0f, 15.0f, 0.0f};
    pool.regeneration = {1.0f, 2.0f, 0.0f};
    pool.UpdateMaximum();
    EXPECT_FLOAT_EQ(pool.Maximum(), 20.0f);
    EXPECT_FLOAT_EQ(pool.Rate(), 3.0f);
    // 10, 13, 16 and 19 are below 20, so four steps add 3 each; at 22 nothing more is added and
    // the excess is not taken back.
    pool.fCurrent = 10.0f;
    std::vector<float> steps;
    for (int i = 0; i < 6; ++i) {
        pool.Regenerate(1.0f);
        steps.push_back(pool.fCurrent);
    }
    EXPECT_EQ(steps, (std::vector<float>{13.0f, 16.0f, 19.0f, 22.0f, 22.0f, 22.0f}));
}

namespace {
struct FakeMesh {
    std::vector<std::tuple<int, int, int>> calls;
    void SetPartInjury(int slot, int kind, int level) { calls.emplace_back(slot, kind, level); }
};
} // namespace

TEST(StatRecordsTest, BodyPartsApplyShowsInjuredPartsInOrder) {
    BodyParts parts;
    for (int i = 0; i < BodyParts::kCount; ++i) {
        parts.aParts[i].iPartSlot = 100 + i;
    }
    // The low four bits are the kind, the high four the level plus one, zero there meaning no
    // injury: 0x37 gives kind 7 and level 3 - 1 = 2.
    parts.aParts[0].uInjury = 0x10; // kind 0, level 0
    parts.aParts[1].uInjury = 0x0F; // no injury
    parts.aParts[9].uInjury = 0x37; // kind 7, level 2
    parts.aParts[11].uInjury = 0xF3;
    parts.aParts[18].uInjury = 0x25; // never applied
    FakeMesh mesh;
    parts.Apply(&mesh);
    // Parts go out from the highest index down, under their iPartSlot rather than their index.
    const std::vector<std::tuple<int, int, int>> expected = {{111, 3, 14}, {109, 7, 2}, {100, 0, 0}};
    EXPECT_EQ(mesh.calls, expected);
    parts.Apply(static_cast<FakeMesh*>(nullptr));
}

TEST(StatRecordsTest, SmallRecordReadsAndWritesTenBytesWithinBounds) {
    SmallRecord record;
    for (uint8_t i = 0; i < 10; ++i) {
        record.aBytes[i] = static_cast<uint8_t>(i * 3 + 1);
    }
    uint8_t buffer[12] = {};
    // Eleven bytes are free from offset 1: one record fits, and the single byte left refuses the
    // second without moving the pointer.
    uint8_t* out = buffer + 1;
    ASSERT_TRUE(record.Write(out, buffer + sizeof buffer));
    EXPECT_EQ(out, buffer + 11);
    EXPECT_FALSE(record.Write(out, buffer + sizeof buffer));
    EXPECT_EQ(out, buffer + 11);

    SmallRecord copy;
    const uint8_t* in = buffer + 1;
    ASSERT_TRUE(copy.Read(in, buffer + sizeof buffer));
    EXPECT_EQ(in, buffer + 11);
    EXPECT_EQ(std::vector<uint8_t>(copy.aBytes, copy.aBytes + 10),
              std::vector<uint8_t>(buffer + 1, buffer + 11));
    // Nine bytes remain, one too few: Read must fail before it changes the pointer or the record.
    const uint8_t* shortIn = buffer + 3;
    SmallRecord untouched;
    EXPECT_FALSE(untouched.Read(shortIn, buffer + 12));
    EXPECT_EQ(shortIn, buffer + 3);
    EXPECT_EQ(untouched.aBytes[0], 0);
}
