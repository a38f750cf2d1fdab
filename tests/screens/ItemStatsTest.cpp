// The four numbers the item screens show of a thing: the weapon rating from the preset's two weapon
// values, the armour rating from the thing's own armour quality (the generator's armour state for its
// id), the weight and the durability; each truncated toward zero and held inside the int32 range.

#include "screens/ItemStats.h"
#include "logic/ItemValueGenerator.h"
#include "logic/Thing.h"
#include "logic/ThingPreset.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

constexpr int32_t kHigh = std::numeric_limits<int32_t>::max();
constexpr int32_t kLow = std::numeric_limits<int32_t>::min();

struct StatsCase {
    const char* name;
    float weaponBase;
    float weaponFactor;
    float armourBase;
    uint8_t armourSpread;
    uint8_t weight;
    float durability;
    ItemStats expected;
};

class ItemStatsTable : public ::testing::TestWithParam<StatsCase> {};

TEST_P(ItemStatsTable, ShowsTheFourNumbersOfTheThing) {
    const StatsCase& c = GetParam();
    ThingPreset preset(300);
    preset.m_fWeaponValue1 = c.weaponBase;
    preset.m_fWeaponValue2 = c.weaponFactor;
    preset.m_Armour.fBase = c.armourBase;
    preset.m_Armour.uSpread = c.armourSpread;
    preset.m_uWeight = c.weight;
    preset.m_fDurability = c.durability;
    const Thing thing(preset, 4711);
    const ItemStats stats = itemStats(&thing);
    EXPECT_EQ(stats.weapon, c.expected.weapon);
    EXPECT_EQ(stats.armour, c.expected.armour);
    EXPECT_EQ(stats.weight, c.expected.weight);
    EXPECT_EQ(stats.durability, c.expected.durability);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Presets, ItemStatsTable,
                         ::testing::Values(
                             // 12.5 + 20 x 1.0 = 32.5; a spread of 0 leaves the armour base.
                             StatsCase{"sword", 12.5f, 1.0f, 7.9f, 0, 8, 100.75f, {32, 7, 8, 100}},
                             StatsCase{"negative", -12.5f, 0.0f, -3.7f, 0, 0, -0.5f, {-12, -3, 0, 0}},
                             StatsCase{"not a number", kNaN, 1.0f, kNaN, 0, 255, kNaN, {0, 0, 255, 0}},
                             StatsCase{"too high", 1e20f, 1.0f, 1e20f, 0, 1, 1e20f, {kHigh, kHigh, 1, kHigh}},
                             StatsCase{"too low", -1e20f, 0.0f, -1e20f, 0, 1, -1e20f, {kLow, kLow, 1, kLow}},
                             StatsCase{"factor only", 0.0f, 2.45f, 0.0f, 0, 3, 1.0f, {49, 0, 3, 1}}),
                         [](const ::testing::TestParamInfo<StatsCase>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// The armour quality varies by the generator's armour state for the thing's id; that state is derived
// with the same number as the first extra's, so both give the same rating.
TEST(ItemStats, TheArmourRatingIsTheThingsOwnArmourQuality) {
    ThingPreset preset(301);
    preset.m_Armour.fBase = 100.0f;
    preset.m_Armour.uSpread = 60;
    for (int32_t id : {0, 16, 503, 70001, -5}) {
        const Thing thing(preset, id);
        const double armour = 100.0 + 60.0 * g_ItemValueGenerator.Value(ItemValueGenerator::kArmour, id);
        const double sameByExtra =
            100.0 + 60.0 * g_ItemValueGenerator.Value(ItemValueGenerator::kFirstExtra, id);
        EXPECT_EQ(itemStats(&thing).armour, static_cast<int32_t>(std::trunc(armour))) << id;
        EXPECT_EQ(itemStats(&thing).armour, static_cast<int32_t>(std::trunc(sameByExtra))) << id;
    }
}

TEST(ItemStats, NoThingOrNoPresetGivesZeros) {
    const ItemStats none = itemStats(nullptr);
    EXPECT_EQ(none.weapon, 0);
    EXPECT_EQ(none.armour, 0);
    EXPECT_EQ(none.weight, 0);
    EXPECT_EQ(none.durability, 0);
    ThingPreset preset(302);
    preset.m_fWeaponValue1 = 5.0f;
    preset.m_uWeight = 9;
    Thing thing(preset, 12);
    thing.m_pPreset = nullptr;
    const ItemStats withoutPreset = itemStats(&thing);
    thing.m_pPreset = &preset;
    EXPECT_EQ(withoutPreset.weapon, 0);
    EXPECT_EQ(withoutPreset.weight, 0);
}

TEST(ItemStats, RatingsTruncateTowardZeroWithinTheInt32Range) {
    const struct {
        double value;
        int32_t rating;
    } cases[] = {{2.9, 2},
                 {-2.9, -2},
                 {0.0, 0},
                 {std::nan(""), 0},
                 {2147483647.9, kHigh},
                 {1e300, kHigh},
                 {-1e300, kLow},
                 {-2147483648.5, kLow},
                 {HUGE_VAL, kHigh}};
    for (const auto& c : cases) {
        EXPECT_EQ(ratingOf(c.value), c.rating) << c.value;
    }
}

} // namespace
