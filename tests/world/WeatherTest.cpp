// The weather's blend of hourly keys and states, its files, the weather map and the game clock.
#include "world/Weather.h"
#include "engine/MemFile.h"
#include "platform/sys/SysClock.h"
#include "tests/engine/TestFiles.h"
#include "tools/weatherwriter/WeatherWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

namespace {

// The channel comes back as an int, so two of them can be added and halved without wrapping at
// 255.
int channelOf(D3DCOLOR colour, int shift) {
    return static_cast<int>((colour >> shift) & 0xFF);
}

// Hours 12 and 13 (and 23 and 0) with distinct values in every field.
void setTwoHours(Weather& weather, int hour, int next) {
    // The angles fall from this hour to the next, because a rising angle is treated as a wrap and
    // changes the key. The colour channels add up to even sums, so halving them leaves no rounding
    // to allow for.
    weather.keys[hour] = {0xFF204060, 0x10305070, 0x80808080, 300.0f, 40.0f, 100, 50};
    weather.keys[next] = {0xFF4060A0, 0x305070B0, 0x40404040, 200.0f, 20.0f, 200, 150};
}

void expectHalfway(const Weather& weather, D3DCOLOR from, D3DCOLOR to, D3DCOLOR got) {
    for (int shift = 0; shift < 32; shift += 8) {
        // Each of the four bytes is compared by itself, so a carry from one channel into its
        // neighbour would show.
        EXPECT_EQ(channelOf(got, shift), (channelOf(from, shift) + channelOf(to, shift)) / 2) << shift;
    }
    (void)weather;
}

TEST(WeatherBlend, HalfPastTheHourLiesHalfwayBetweenTheTwoKeys) {
    struct Case {
        int hour, minute, next;
    };
    // The second case has hour 0 as the next key, where adding one to the hour would leave the
    // table.
    for (const Case c : {Case{12, 30, 13}, Case{23, 30, 0}}) {
        ManualClock clock;
        Weather weather;
        setTwoHours(weather, c.hour, c.next);
        // The keys are copied before Update, which can change a key's light angle in place.
        const HourKey from = weather.keys[c.hour];
        const HourKey to = weather.keys[c.next];
        weather.clock.SetTime(c.hour, c.minute, 0);
        weather.Update(0.0f, 0.0f);
        const WeatherOutput& out = weather.output;
        expectHalfway(weather, from.ambientColor, to.ambientColor, out.ambientColor);
        expectHalfway(weather, from.diffuseColor, to.diffuseColor, out.diffuseColor);
        // The sun's alpha is the state's (255).
        expectHalfway(weather, from.sunColor | 0xFF000000, to.sunColor | 0xFF000000, out.sunColor);
        // Halfway between 300 and 200, and below it between 40 and 20. The sun size is blended by
        // the same weight, 100 and 200 giving 150.
        EXPECT_FLOAT_EQ(out.lightAngle, 250.0f);
        EXPECT_FLOAT_EQ(out.lightTilt, 30.0f);
        EXPECT_EQ(out.sunSize, 150);
    }
}

TEST(WeatherBlend, AQuarterToMidnightBlendsHour23IntoHour0) {
    ManualClock clock;
    Weather weather;
    setTwoHours(weather, 23, 0);
    weather.clock.SetTime(23, 45, 0);
    weather.Update(0.0f, 0.0f);
    // At 45 minutes the next hour has three quarters of the weight: 75 + 150 = 225 for the angle,
    // and 25 + 150 = 175 for the sun size.
    EXPECT_FLOAT_EQ(weather.output.lightAngle, 0.25f * 300.0f + 0.75f * 200.0f);
    EXPECT_EQ(weather.output.sunSize, static_cast<int>(0.25f * 100 + 0.75f * 200));
}

// An angle lower than the next hour's gets 360 added before blending, so that the light moves
// downwards. From 10 to 350 it runs from 370 to 350 and is 360 at half past, not 180. From 20 to
// 10 it already falls and stays as it is.
TEST(WeatherBlend, AnglesThatRiseToTheNextHourWrapDownwards) {
    struct Case {
        float at5, at6, expected, keyAfter;
    };
    for (const Case c : {Case{10.0f, 350.0f, 360.0f, 370.0f}, Case{20.0f, 10.0f, 15.0f, 20.0f}}) {
        ManualClock clock;
        Weather weather;
        weather.keys[5].lightAngle = c.at5;
        weather.keys[6].lightAngle = c.at6;
        weather.clock.SetTime(5, 30, 0);
        weather.Update(0.0f, 0.0f);
        EXPECT_FLOAT_EQ(weather.output.lightAngle, c.expected);
        // The added 360 is stored in the key itself. At 370 the key no longer lies below the 350
        // that follows.
        EXPECT_FLOAT_EQ(weather.keys[5].lightAngle, c.keyAfter);
        EXPECT_FLOAT_EQ(weather.keys[6].lightAngle, c.at6);
    }
}

// Up to 100 a channel is multiplied by the percentage, 128 becoming 64 at 50. Above 100 it moves
// towards 255 by the excess: at 150 half of the remaining 127 is added, giving 191 and not the 192
// of a plain product, and at 200 it arrives at 255.
TEST(WeatherBlend, ScaleColorDarkensUpTo100AndBrightensAbove) {
    struct Case {
        int percent;
        int expected;
    };
    for (const Case c : {Case{50, 64}, Case{150, 191}, Case{100, 128}, Case{0, 0}, Case{200, 255}}) {
        // Multiplying by 0x01010101 repeats the expected byte in all four channels, so alpha is
        // scaled like the colours.
        EXPECT_EQ(scaleColor(0x80808080, c.percent), static_cast<D3DCOLOR>(c.expected) * 0x01010101u)
            << c.percent;
    }
    // The percentage is taken as a byte: 356 is 100.
    EXPECT_EQ(scaleColor(0x12345678, 356), 0x12345678u);
}

TEST(WeatherBlend, StateBlendOutsideZeroToOneChangesNothing) {
    WeatherState from;
    WeatherState to;
    to.rainValue = 200;
    to.cloudSpeed[0] = 0.011f;
    to.kept[0] = 9;
    WeatherState out;
    out.rainValue = 7;
    // At 1.5 the output keeps the 7 it had; the factor is not pulled back to 1.
    lerpWeatherKey(out, from, to, 1.5f);
    EXPECT_EQ(out.rainValue, 7);
    lerpWeatherKey(out, from, to, 0.5f);
    // An untouched state has a rain value of 100, so halfway to 200 is 150.
    EXPECT_EQ(out.rainValue, 150);
    EXPECT_FLOAT_EQ(out.cloudSpeed[0], 0.006f);
    // The kept values take no part in the blend: the target's 9 does not arrive, not even in part.
    EXPECT_EQ(out.kept[0], 0);
}

TEST(WeatherFade, SixtySecondsAreHalfwayAtThirtyAndDoneAtSixty) {
    ManualClock clock;
    Weather weather;
    ASSERT_TRUE(weather.Init());
    // The target is changed in two fields that move in opposite directions from their starting
    // 100, the rain value up to 200 and the ambient percentage down to 50.
    weather.states[2].rainValue = 200;
    weather.states[2].ambientPercent = 50;
    weather.FadeToState(2);
    // Half of the 60000 ms fade, so rain is at 150 and ambient at 75.
    clock.advance(30000);
    WeatherState state = weather.CurrentState();
    EXPECT_EQ(state.rainValue, 150);
    EXPECT_EQ(state.ambientPercent, 75);
    EXPECT_EQ(weather.fading, 1);
    // A second fade while one runs keeps the first target.
    weather.FadeToState(4);
    clock.advance(30000);
    // Reading the state is also what ends the fade. No Update runs here, yet after this call the
    // fading mark is cleared and state 2 is the current one. Had the second request restarted the
    // fade or replaced its target, the rain value would not be 200.
    state = weather.CurrentState();
    EXPECT_EQ(state.rainValue, 200);
    EXPECT_EQ(weather.fading, 0);
    EXPECT_EQ(weather.currentState, 2);
}

TEST(WeatherFade, StatesOutsideZeroToFiveAreIgnored) {
    Weather weather;
    ASSERT_TRUE(weather.Init());
    // State 3 is set first, so falling back to state 0 on a bad number would be noticed.
    weather.SetState(3);
    // The nearest numbers outside the range are 6 and -1; 127 and -128 are the ends of a signed
    // byte.
    for (int state : {6, -1, 127, -128}) {
        weather.SetState(state);
        weather.FadeToState(state);
        EXPECT_EQ(weather.currentState, 3);
        EXPECT_EQ(weather.fading, 0);
    }
}

TEST(WeatherMap, TheFirstUpdateSamplesAtOnceAndFadesFromBlackOver5Seconds) {
    ManualClock clock;
    Weather weather;
    weather.worldSizeX = 100.0f;
    weather.worldSizeZ = 100.0f;
    weather.mapWidth = 1;
    weather.mapHeight = 1;
    // One pixel covers the whole world, so the player's place does not influence the colour here.
    weather.mapPixels = {0xFFC86432};
    weather.Update(50.0f, 50.0f);
    // The sample is taken in the very first Update, but it is only the fade's target; the fog
    // colour still shows the black it starts from.
    EXPECT_EQ(weather.mapFade.latest, 0xFFC86432u);
    EXPECT_EQ(weather.output.fogColor, 0u);
    // Each frame fades by the time up to the frame before it.
    clock.advance(2500);
    // This frame still uses the time of the frame before, when nothing had passed, so the colour
    // stays 0. The next call, at the same clock time, sees the 2500 ms.
    weather.Update(50.0f, 50.0f);
    EXPECT_EQ(weather.output.fogColor, 0u);
    weather.Update(50.0f, 50.0f);
    // Half of 0xC8, 0x64 and 0x32 is 0x64, 0x32 and 0x19. The top byte is 0 in the fog colour
    // although the pixel's alpha is 0xFF.
    EXPECT_EQ(weather.output.fogColor, 0x00643219u);
    clock.advance(2500);
    weather.Update(50.0f, 50.0f);
    weather.Update(50.0f, 50.0f);
    EXPECT_EQ(weather.output.fogColor, 0x00C86432u);
    // The starting colour is still there after the fade is done, so the finished fade does not
    // copy its target over it.
    EXPECT_EQ(weather.mapFade.previous, 0u);
}

TEST(WeatherMap, ThePlayerReadsTheColumnOfItsXInTheRowOfItsZFromTheBottom) {
    Weather weather;
    // The world is 10240 wide and the map 256, so one pixel covers 40 units.
    weather.worldSizeX = weather.worldSizeZ = 10240.0f;
    weather.mapWidth = weather.mapHeight = 256;
    weather.mapPixels.assign(256 * 256, 0);
    // x = 5120 falls in column 5120 / 40 = 128. z = 0 is the bottom of the map, which is row 255
    // because the pixels are stored top row first.
    weather.mapPixels[255 * 256 + 128] = 0x11223344;
    weather.mapPixels[0 * 256 + 0] = 0x55667788;
    EXPECT_EQ(weather.SampleWeatherMap(5120.0f, 0.0f), 0x11223344u);
    // z = 10239 is still inside the last 40 units, so it reads the top row.
    EXPECT_EQ(weather.SampleWeatherMap(0.0f, 10239.0f), 0x55667788u);
    // The first x lies left of the map, the second is exactly one column past it, and 1e30 is too
    // large for an int column. Each gives 0 instead of a pixel.
    for (float x : {-100.0f, 10240.0f, 1e30f}) {
        EXPECT_EQ(weather.SampleWeatherMap(x, 0.0f), 0u) << x;
    }
    // A world without a width has no column to compute, since the position is divided by the size;
    // the answer is 0.
    weather.worldSizeX = 0.0f;
    EXPECT_EQ(weather.SampleWeatherMap(5120.0f, 0.0f), 0u);
}

TEST(WeatherMap, FogDistancesFollowTheAlphaBetweenTheLimits) {
    ManualClock clock;
    Weather weather;
    weather.SetFogLimits(130.0f, 100.0f);
    // The limits come in pairs for alpha 0 and alpha 255. In both pairs the fog starts at 0.7 of
    // its end: 63 of 90 and 84 of 120.
    EXPECT_FLOAT_EQ(weather.fogLimits.startAt0, 63.0f);
    EXPECT_FLOAT_EQ(weather.fogLimits.startAt255, 84.0f);
    EXPECT_FLOAT_EQ(weather.fogLimits.endAt0, 90.0f);
    EXPECT_FLOAT_EQ(weather.fogLimits.endAt255, 120.0f);
    weather.worldSizeX = weather.worldSizeZ = 10.0f;
    weather.mapWidth = weather.mapHeight = 1;
    weather.mapPixels = {0xFF808080};
    weather.Update(5.0f, 5.0f);
    EXPECT_FLOAT_EQ(weather.output.fogStart, 63.0f); // colour 0 at first: the alpha-0 limits
    EXPECT_FLOAT_EQ(weather.output.fogEnd, 90.0f);
    // The full fade time passes at once, but two updates are needed, since the first still works
    // with the time of the frame before. Then the alpha has reached 255 and the upper limits
    // apply.
    clock.advance(5000);
    weather.Update(5.0f, 5.0f);
    weather.Update(5.0f, 5.0f);
    EXPECT_FLOAT_EQ(weather.output.fogStart, 84.0f);
    EXPECT_FLOAT_EQ(weather.output.fogEnd, 120.0f);
    // The sky: the fog colour, opaque, at (sky percent + 20, at most 100).
    EXPECT_EQ(weather.output.skyColor, 0xFF808080u);
}

// Every field distinct, so that a misplaced field shows.
Weather numberedWeather() {
    Weather weather;
    for (int h = 0; h < kHourKeys; ++h) {
        // The top byte names the colour field and the low byte the hour, so hour 5 has 0xFF000005,
        // 0xFE000005 and 0xFD000005. The numbers lie ten apart within an hour for the same reason.
        weather.keys[h] = {0xFF000000u + static_cast<D3DCOLOR>(h),
                           0xFE000000u + static_cast<D3DCOLOR>(h),
                           0xFD000000u + static_cast<D3DCOLOR>(h),
                           10.0f + h,
                           20.0f + h,
                           30 + h,
                           40 + h};
    }
    for (int s = 0; s < kWeatherStates; ++s) {
        WeatherState& state = weather.states[s];
        // The integers lie ten apart and there are six states, so no two of them are equal. Of the
        // cloud values only the third of each group changes with the state, which is why the
        // layout test looks at index 2.
        state = {50 + s,
                 60 + s,
                 70 + s,
                 80 + s,
                 90 + s,
                 100 + s,
                 {110 + s, 120 + s},
                 {0.1f, 0.2f, 0.3f + s},
                 {1.0f, 2.0f, 3.0f + s}};
    }
    return weather;
}

class WeatherFilesTest : public ::testing::Test {
protected:
    std::string Write(const std::vector<uint8_t>& bytes) {
        const std::string path = scratch.path("default.time");
        // The stream is a temporary and closes at the end of this statement, so the bytes are in
        // the file before the path is handed out. Each call replaces the file of the call before.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    ScratchDir scratch{"world_weather"};
};

// The current file is a 4-byte magic, 24 keys of 28 bytes and 6 states of 56, together 1012.
// Without the six cloud floats a state is 32 bytes and the file 868.
TEST_F(WeatherFilesTest, TheThreeLayoutsReadBack) {
    const Weather source = numberedWeather();
    struct Case {
        TimeLayout layout;
        size_t size;
    };
    for (const Case c :
         {Case{TimeLayout::Current, 1012}, Case{TimeLayout::NoClouds, 868}, Case{TimeLayout::Oldest, 792}}) {
        const std::vector<uint8_t> bytes = encodeTimeSettings(source, c.layout);
        ASSERT_EQ(bytes.size(), c.size);
        Weather read;
        // The loader is not told which layout it gets and has to find out from the file.
        ASSERT_TRUE(read.LoadTimeSettings(Write(bytes).c_str()));
        for (int h = 0; h < kHourKeys; ++h) {
            EXPECT_EQ(read.keys[h].ambientColor, source.keys[h].ambientColor);
            EXPECT_EQ(read.keys[h].sunColor, source.keys[h].sunColor);
            EXPECT_FLOAT_EQ(read.keys[h].lightTilt, source.keys[h].lightTilt);
            EXPECT_EQ(read.keys[h].sunSize, source.keys[h].sunSize);
            // The oldest layout has no fog percentage, so the loader fills in 100.
            EXPECT_EQ(read.keys[h].fogPercent,
                      c.layout == TimeLayout::Oldest ? 100 : source.keys[h].fogPercent);
        }
        for (int s = 0; s < kWeatherStates; ++s) {
            const WeatherState& got = read.states[s];
            const WeatherState& want = source.states[s];
            EXPECT_EQ(got.ambientPercent, want.ambientPercent);
            EXPECT_EQ(got.cloudValue, want.cloudValue);
            EXPECT_EQ(got.diffusePercent, want.diffusePercent);
            EXPECT_EQ(got.sunAlpha, want.sunAlpha);
            EXPECT_EQ(got.kept[1], want.kept[1]);
            const WeatherState builtIn;
            // Layouts without clouds leave those fields at the values of a fresh state, not at
            // zero.
            const bool clouds = c.layout == TimeLayout::Current;
            EXPECT_FLOAT_EQ(got.cloudSpeed[2], clouds ? want.cloudSpeed[2] : builtIn.cloudSpeed[2]);
            EXPECT_FLOAT_EQ(got.cloudPeriod[2], clouds ? want.cloudPeriod[2] : builtIn.cloudPeriod[2]);
        }
    }
}

TEST_F(WeatherFilesTest, SavingWritesTheCurrentLayout) {
    const Weather source = numberedWeather();
    const std::string path = scratch.path("saved.time");
    ASSERT_TRUE(source.SaveTimeSettings(path.c_str()));
    CMemFile file;
    ASSERT_TRUE(file.LoadFile(path.c_str()));
    // The expected bytes come from encodeTimeSettings, so the saving code is compared with a
    // second writer and not just with its own reader.
    const std::vector<uint8_t> expected = encodeTimeSettings(source, TimeLayout::Current);
    // The sizes must agree before the bytes are compared, because the comparison below reads as
    // many bytes from the file as are expected.
    ASSERT_EQ(file.GetSize(), static_cast<int>(expected.size()));
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.GetData()));
    EXPECT_FALSE(source.SaveTimeSettings(scratch.path("missing/dir/x.time").c_str()));
}

TEST_F(WeatherFilesTest, AShortFileKeepsWhatItReadAndBuiltInValuesForTheRest) {
    const Weather source = numberedWeather();
    std::vector<uint8_t> bytes = encodeTimeSettings(source, TimeLayout::Current);
    // Ends inside the key of hour 3.
    bytes.resize(4 + 3 * 28 + 10);
    Weather read;
    ::testing::internal::CaptureStderr();
    // A short file is a success with a warning; only a file that cannot be opened makes the load
    // fail.
    ASSERT_TRUE(read.LoadTimeSettings(Write(bytes).c_str()));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("too short"), std::string::npos);
    EXPECT_EQ(read.keys[2].sunSize, source.keys[2].sunSize);
    EXPECT_EQ(read.keys[3].ambientColor, source.keys[3].ambientColor);
    const HourKey builtIn;
    EXPECT_FLOAT_EQ(read.keys[3].lightAngle, builtIn.lightAngle);
    EXPECT_EQ(read.keys[4].ambientColor, builtIn.ambientColor);
    EXPECT_EQ(read.states[0].rainValue, WeatherState().rainValue);
    // Two bytes: no magic, nothing read.
    ASSERT_TRUE(read.LoadTimeSettings(Write({0xEF, 0xBE}).c_str()));
    // The object had been loaded from the longer file just before. Expecting the built-in colour
    // here means that a load starts from built-in values, not from what an earlier load left.
    EXPECT_EQ(read.keys[0].ambientColor, builtIn.ambientColor);
}

TEST_F(WeatherFilesTest, AMissingFileShowsTheWarningAndKeepsTheValues) {
    Weather weather;
    weather.keys[0].sunSize = 77;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(weather.LoadTimeSettings(scratch.path("none.time").c_str()));
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("File with time settings was not found !"), std::string::npos) << log;
    EXPECT_NE(log.find("Missing file !"), std::string::npos) << log;
    // Unlike the short file, a missing one changes nothing, so a value set before the call
    // survives.
    EXPECT_EQ(weather.keys[0].sunSize, 77);
}

EMFPicture fourPixels() {
    // Four different alphas, one of them 0, show whether alpha is read, lost or forced.
    return {2, 2, {0x80112233, 0x40445566, 0xC0778899, 0x00AABBCC}};
}

TEST(WeatherMapFile, BothRowOrdersAndBothDepthsDecodeTopRowFirst) {
    for (int bits : {24, 32}) {
        for (bool topFirst : {true, false}) {
            // The same picture is stored in both row orders, and the loader must give the same
            // pixel order for each.
            const std::vector<uint8_t> bytes = encodeWeatherMapTga(fourPixels(), bits, topFirst);
            Weather weather;
            ASSERT_TRUE(weather.LoadWeatherMap(bytes.data(), bytes.size()));
            ASSERT_EQ(weather.mapWidth, 2u);
            ASSERT_EQ(weather.mapHeight, 2u);
            for (size_t i = 0; i < 4; ++i) {
                const D3DCOLOR want = fourPixels().argb[i];
                // With 24 bits there is no alpha in the file and the pixel becomes opaque; with 32
                // bits even an alpha of 0 is kept.
                EXPECT_EQ(weather.mapPixels[i], bits == 32 ? want : (want | 0xFF000000))
                    << bits << topFirst << i;
            }
        }
    }
}

TEST(WeatherMapFile, PicturesWithoutPixelsOrShortDataAreRefused) {
    // The entries below are copies of this file with one thing changed, so each refusal has a
    // single cause. A TGA header is 18 bytes, with width, height and depth from byte 12 on.
    const std::vector<uint8_t> good = encodeWeatherMapTga(fourPixels(), 32, true);
    std::vector<std::vector<uint8_t>> bad;
    bad.push_back(std::vector<uint8_t>(good.begin(), good.end() - 1));    // one byte short
    bad.push_back(std::vector<uint8_t>(good.begin(), good.begin() + 17)); // no whole header
    bad.push_back(good);
    bad.back()[12] = bad.back()[13] = 0; // width 0
    bad.push_back(good);
    bad.back()[14] = bad.back()[15] = 0; // height 0
    bad.push_back(good);
    bad.back()[16] = 16; // depth
    bad.push_back(good);
    // 65535 by 65535 pixels of four bytes need over 17 billion bytes, more than 32 bits can count,
    // so a size computed in 32 bits would wrap to a smaller one.
    bad.back()[12] = bad.back()[13] = bad.back()[14] = bad.back()[15] = 0xFF; // promises far more
    for (const std::vector<uint8_t>& bytes : bad) {
        Weather weather;
        EXPECT_FALSE(weather.LoadWeatherMap(bytes.data(), bytes.size()));
        EXPECT_TRUE(weather.mapPixels.empty());
    }
    Weather weather;
    EXPECT_FALSE(weather.LoadWeatherMap(nullptr, 0));
}

TEST(GameClockTest, TwoFramesOf50MsAddOneSecondAndDropTheRest) {
    ManualClock clock;
    GameClock game;
    game.SetTime(10, 0, 0);
    clock.advance(50);
    // Game time runs twelve times as fast: 50 ms are 600 game milliseconds, less than a second.
    // Nothing is added, but the time goes on counting, so the next 50 ms make 1200 and one second
    // passes.
    game.Advance();
    EXPECT_EQ(game.second, 0);
    clock.advance(50);
    game.Advance();
    EXPECT_EQ(game.second, 1);
    // The 200 game milliseconds left over are gone: 50 ms more are not enough for another second.
    clock.advance(50);
    game.Advance();
    EXPECT_EQ(game.second, 1);
}

TEST(GameClockTest, CarriesRunThroughMidnight) {
    ManualClock clock;
    GameClock game;
    game.SetTime(23, 59, 59);
    // The division cuts 166.67 down to 166, which is only 1992 game milliseconds; one more makes
    // 2004, two full seconds. From 23:59:59 that is 00:00:01, with a carry through all three
    // fields.
    clock.advance(2000 / 12 + 1);
    game.Advance();
    EXPECT_EQ(game.hour, 0);
    EXPECT_EQ(game.minute, 0);
    EXPECT_EQ(game.second, 1);
    // A whole day and an hour at once.
    game.SetTime(5, 0, 0);
    // 7500000 ms are 25 game hours, and 5 + 25 = 30 wraps to 6.
    clock.advance(25u * 3600000u / 12u);
    game.Advance();
    EXPECT_EQ(game.hour, 6);
}

TEST(GameClockTest, SetTimeChangesOnlyTheFieldsGivenAndRestartsTheCount) {
    ManualClock clock;
    GameClock game;
    game.SetTime(7, 8, 9);
    game.SetTime(-1, 30, -1);
    EXPECT_EQ(game.hour, 7);
    EXPECT_EQ(game.minute, 30);
    EXPECT_EQ(game.second, 9);
    // Each of the three is one past its largest value and is ignored like the -1 above.
    game.SetTime(24, 60, 60);
    EXPECT_EQ(game.hour, 7);
    EXPECT_EQ(game.minute, 30);
    EXPECT_EQ(game.second, 9);
    // An hour in the log-in screens, then the server's time: nothing of that hour is added.
    clock.advance(3600000);
    // Setting the time starts the count again. Otherwise the hour before it would be added as
    // twelve game hours by the next Advance.
    game.SetTime(12, 0, 0);
    game.Advance();
    EXPECT_EQ(game.hour, 12);
    EXPECT_EQ(game.minute, 0);
    int h = -1;
    int s = -1;
    // A null pointer leaves out a field the caller does not want.
    game.GetTime(&h, nullptr, &s);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(s, 0);
}

TEST(GameClockTest, TimerSlotsRunOutAtSixteenAndAnswerMinusOneOutside) {
    ManualClock clock;
    GameClock game;
    for (int slot = 0; slot < GameClock::kTimerSlots; ++slot) {
        EXPECT_EQ(game.AddTimer(10), slot);
    }
    // The seventeenth timer gets no slot, and the count stays at 16.
    EXPECT_EQ(game.AddTimer(10), -1);
    EXPECT_EQ(game.timerCount, 16);
    clock.advance(2500);
    EXPECT_EQ(game.TimerMillis(3), 2500);
    EXPECT_EQ(game.TimerSeconds(3), 2);
    // This fraction is made of whole seconds, 2 of 10, while the next uses milliseconds, 2500 of
    // 10000. Timers run on the real clock and not on the faster game time.
    EXPECT_FLOAT_EQ(game.TimerFraction(3), 0.2f);
    EXPECT_FLOAT_EQ(game.TimerFractionMs(3), 0.25f);
    game.SetTimerDuration(3, 5);
    // A new duration keeps the start, so the same 2500 ms are now half of 5 seconds.
    EXPECT_FLOAT_EQ(game.TimerFractionMs(3), 0.5f);
    game.SetTimerFlag(3, 7);
    EXPECT_EQ(game.GetTimerFlag(3), 7);
    game.FreeTimer(3);
    // A freed slot is given out again, even though the table was full before.
    EXPECT_EQ(game.AddTimer(1), 3);
    game.RestartTimer(3);
    EXPECT_EQ(game.TimerMillis(3), 0);
    for (int slot : {-1, 16}) {
        EXPECT_EQ(game.TimerMillis(slot), -1);
        EXPECT_EQ(game.GetTimerFlag(slot), -1);
        EXPECT_EQ(game.TimerSeconds(slot), -1);
    }
}

TEST(WeatherNight, NightRunsFrom22To3) {
    Weather weather;
    for (int hour = 0; hour < 24; ++hour) {
        // The hour is set directly and no Update runs, so the answer depends on the clock's hour
        // alone. Night is the five hours 22, 23, 0, 1 and 2.
        weather.clock.hour = hour;
        EXPECT_EQ(weather.IsNight(), hour < 3 || hour >= 22) << hour;
        EXPECT_EQ(weather.IsDay(), !weather.IsNight());
    }
}

} // namespace
