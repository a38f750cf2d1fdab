// The atmospherics: the weather detail levels through the effects'
// table, the server's time and weather, and the light, material and fog each frame sets on the device.
#include "tests/world/SkyTestDevice.h"

#include "engine/ViewState.h"
#include "models/RenderStateBits.h"
#include "platform/sys/SysClock.h"
#include "world/Atmospherics.h"
#include "world/WeatherEffects.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Drives the atmospherics in two ways: with a recording effects table and no device, and with a
// device whose light, material and render states are read back. The recording entries write into
// one global log, in which -1 means that the entry was not called. The detail tests set a level
// first and then run Update on the weather and on the atmospherics, in that order, because the
// second passes on what the first worked out. The server tests work on the shared g_Atmospherics,
// so they hand its weather back in state 0.
struct EffectsLog {
    float outer = -1.0f, inner = -1.0f;
    int drops = -1, splash = -1, snow = -1, wind = -1, groundTest = -1;
};
// The recording lambdas capture nothing, so the log they write to has to live at namespace scope.
EffectsLog g_Effects;

WeatherEffects recordingEffects() {
    WeatherEffects effects;
    effects.setRainSpawnRadii = [](float outer, float inner) {
        g_Effects.outer = outer;
        g_Effects.inner = inner;
    };
    effects.setRainDropCount = [](int count) { g_Effects.drops = count; };
    effects.setRainSplashes = [](int on) { g_Effects.splash = on; };
    effects.setSnowCount = [](int count) { g_Effects.snow = count; };
    effects.setWindMode = [](int mode) { g_Effects.wind = mode; };
    effects.setGroundTest = [](int on) { g_Effects.groundTest = on; };
    return effects;
}

class WeatherDetailTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Effects = {};
        setWeatherEffects(recordingEffects());
    }
    void TearDown() override {
        // The table and the detail settings are global and outlive the fixture, so an empty table
        // is put back for the tests that follow.
        setWeatherEffects({});
        g_WeatherDetail = {};
    }
};

TEST_F(WeatherDetailTest, TheLevelIsTakenModuloFiveAndANegativeRemainderChangesNothing) {
    // 7 % 5 is 2, so the values below are those of level 2.
    atmSetWeather(7);
    EXPECT_EQ(g_Effects.splash, 1);
    EXPECT_EQ(g_Effects.groundTest, 1);
    EXPECT_FLOAT_EQ(g_WeatherDetail.outerRadius, 20.0f);
    EXPECT_EQ(g_WeatherDetail.cloudInterval, 3);
    g_Effects = {};
    // A counter of 2 shows which calls restart it: -1 leaves it at 2, -5 brings it to 0.
    g_WeatherDetail.cloudFrameCounter = 2;
    // The C++ remainder keeps the sign of the dividend: -1 % 5 is -1 and not 4, so no level is
    // picked.
    atmSetWeather(-1);
    EXPECT_EQ(g_Effects.splash, -1);
    EXPECT_FLOAT_EQ(g_WeatherDetail.outerRadius, 20.0f);
    EXPECT_EQ(g_WeatherDetail.cloudFrameCounter, 2);
    // A negative number can still name a level: -5 % 5 is 0, which is the lowest one.
    atmSetWeather(-5);
    EXPECT_EQ(g_Effects.splash, 0);
    EXPECT_EQ(g_Effects.groundTest, 0);
    EXPECT_FLOAT_EQ(g_WeatherDetail.outerRadius, 10.0f);
    EXPECT_FLOAT_EQ(g_WeatherDetail.innerRadius, 5.0f);
    EXPECT_EQ(g_WeatherDetail.cloudFrameCounter, 0);
}

TEST_F(WeatherDetailTest, EveryUpdateWritesTheRainCountRadiiSnowAndWind) {
    Atmospherics atm;
    atmSetWeather(4);
    atm.weather.states[0].rainValue = 137;
    atm.weather.Update(0.0f, 0.0f);
    // The table's steps need no device, so a null wrapper is enough to reach them.
    atm.Update(nullptr);
    EXPECT_FLOAT_EQ(g_Effects.outer, 50.0f);
    EXPECT_FLOAT_EQ(g_Effects.inner, 0.0f);
    EXPECT_EQ(g_Effects.drops, 137);
    EXPECT_EQ(g_Effects.snow, 0);
    EXPECT_EQ(g_Effects.wind, 0);
    // Without a table the steps are skipped.
    setWeatherEffects({});
    // The old log still holds 137 drops; clearing it makes the -1 below mean that nothing was
    // written.
    g_Effects = {};
    atm.Update(nullptr);
    EXPECT_EQ(g_Effects.drops, -1);
}

TEST(ServerWeather, TimeSetsTheStateAtOnceAndAReportFadesWithoutChangingARunningTarget) {
    ManualClock clock;
    Weather& weather = g_Atmospherics.weather;
    // The weather is shared with other tests, so Init runs only while the fade timer is still
    // negative.
    if (weather.fadeTimer < 0) {
        ASSERT_TRUE(weather.Init());
    }
    atmSetTime(4, 18, 30, 5);
    EXPECT_EQ(weather.currentState, 4);
    EXPECT_EQ(weather.fading, 0);
    EXPECT_EQ(weather.clock.hour, 18);
    EXPECT_EQ(weather.clock.minute, 30);
    EXPECT_EQ(weather.clock.second, 5);
    // Starting from 30 shows that the 60 below was written by the report itself.
    weather.fadeSeconds = 30;
    atmSetWeatherInfo(1, 19, -1, -1);
    EXPECT_EQ(weather.fadeSeconds, 60);
    EXPECT_EQ(weather.targetState, 1);
    EXPECT_EQ(weather.fading, 1);
    // The fade to state 1 is still running, so state 5 is dropped, while the hour in the same
    // report is taken.
    atmSetWeatherInfo(5, 20, 0, 0);
    EXPECT_EQ(weather.targetState, 1);
    EXPECT_EQ(weather.clock.hour, 20);
    // A state, hour, minute or second out of range is ignored.
    atmSetTime(9, 24, 61, -7);
    EXPECT_EQ(weather.currentState, 4);
    EXPECT_EQ(weather.clock.hour, 20);
    weather.SetState(0);
}

class AtmosphericsDeviceTest : public SkyDeviceTest {};

TEST_F(AtmosphericsDeviceTest, EachFrameSetsLightZeroTheMaterialAndTheFog) {
    openNull();
    ManualClock clock;
    Atmospherics atm;
    Weather& weather = atm.weather;
    // With all the keys alike, the expected colours and angles do not depend on the hour or on
    // blending between keys.
    for (HourKey& key : weather.keys) {
        key = {0xFF336699, 0xFFCC9966, 0xFFFFFFFF, 270.0f, 90.0f, 30, 100};
    }
    weather.worldSizeX = weather.worldSizeZ = 100.0f;
    // A map of one pixel covers the whole world, so the position 10, 10 reads that pixel.
    weather.mapWidth = weather.mapHeight = 1;
    weather.mapPixels = {0x00405060};
    weather.Update(10.0f, 10.0f);
    clock.advance(5000);
    weather.Update(10.0f, 10.0f);
    weather.Update(10.0f, 10.0f);
    atm.Update(&g_D3DWrapper);

    D3DLIGHT8 light{};
    ASSERT_EQ(device->GetLight(0, &light), D3D_OK);
    EXPECT_FLOAT_EQ(light.Ambient.r, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(light.Ambient.b, 0x99 / 255.0f);
    EXPECT_FLOAT_EQ(light.Diffuse.r, 0xCC / 255.0f);
    // Light angle 270 and tilt 90: down and towards +z.
    EXPECT_NEAR(light.Direction.x, 0.0f, 1e-5f);
    // The direction is not of unit length: (0, -1, 1) is about 1.41 long.
    EXPECT_NEAR(light.Direction.y, -1.0f, 1e-5f);
    EXPECT_NEAR(light.Direction.z, 1.0f, 1e-5f);
    D3DMATERIAL8 material{};
    ASSERT_EQ(device->GetMaterial(&material), D3D_OK);
    EXPECT_FLOAT_EQ(material.Diffuse.g, 0x99 / 255.0f);
    EXPECT_FLOAT_EQ(material.Ambient.g, 0x66 / 255.0f);
    DWORD value = 0;
    device->GetRenderState(D3DRS_FOGCOLOR, &value);
    EXPECT_EQ(value, 0x00405060u);
    device->GetRenderState(D3DRS_FOGSTART, &value);
    // A float render state travels as the bit pattern of the float in a DWORD, so bits are
    // compared. The map pixel has 0 in its top byte, and the At0 limits are expected.
    EXPECT_EQ(value, floatBits(weather.fogLimits.startAt0));
    device->GetRenderState(D3DRS_FOGEND, &value);
    EXPECT_EQ(value, floatBits(weather.fogLimits.endAt0));
    EXPECT_FLOAT_EQ(atm.sun.sunSize, 30.0f);
    EXPECT_EQ(atm.skyDome.skyColor, 0xFF405060u);
    // The key's last value, 100, is 0x64 and appears in each of the three colour channels.
    EXPECT_EQ(atm.skyNoise.cloudColor, 0xFF646464u);
    EXPECT_EQ(atm.skyNoise.cloudColorSet, 1);
}

TEST_F(AtmosphericsDeviceTest, WithoutASoundArchiveNoLoopsAreMade) {
    openNull();
    Atmospherics atm;
    g_pSoundArchive = nullptr;
    atm.weather.states[0].rainValue = 130;
    atm.weather.Update(0.0f, 0.0f);
    atm.Update(&g_D3DWrapper);
    // The level stays at -1 although the rain value is 130, so no rain loop counts as started.
    EXPECT_EQ(atm.lastRainLevel, -1);
    EXPECT_EQ(atm.rainPlaying[RAIN_HUGE], 0);
}

TEST_F(AtmosphericsDeviceTest, CreationNeedsAnOpenMap) {
    openNull();
    Atmospherics atm;
    EXPECT_FALSE(atm.Create(&g_D3DWrapper));
}

} // namespace
