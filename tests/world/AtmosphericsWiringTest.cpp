// The client's wiring of the atmospherics: the weather's table over the effects' rain and snow emitters,
// the server's time through the game model's services, and the start-up hooks' weather settings.

#include "client/AtmosphericsWiring.h"
#include "client/LogicWiring.h"
#include "client/ShellStartup.h"
#include "engine/GameDirectory.h"
#include "fx/FxDropEmitter.h"
#include "fx/FxManager.h"
#include "fx/FxSettings.h"
#include "fx/FxSnowEmitter.h"
#include "fx/FxWeather.h"
#include "logic/LogicServices.h"
#include "platform/sys/SysClock.h"
#include "world/Atmospherics.h"
#include "world/EmfInterface.h"
#include "world/WeatherEffects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Checks the wiring from end to end: the start-up and service tables are filled by the client's
// own functions, then called, and the results are read from real emitters, the shared weather and
// the global settings. Weather levels and rain values go in through the atmospherics and come out
// as emitter fields. The wiring has to run before a level is set, since the level reaches the
// emitters through the table. Emitters, tables and settings are all global state, which the
// teardown puts back.
class AtmosphericsWiringTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The emitters are locals of a test and are gone by now, so the global pointers to them
        // must not stay set.
        g_pRainEmitter = nullptr;
        g_pSnowEmitter = nullptr;
        g_bRainGroundQuery = 1;
        setWeatherEffects({});
        setLogicServices(LogicServices{});
        g_WeatherDetail = {};
    }
};

TEST_F(AtmosphericsWiringTest, HeavyRainGivesTheRainEmitterItsCountRadiiAndSplashes) {
    FxDropEmitter rain(&g_FxManager);
    FxSnowEmitter snow(&g_FxManager);
    g_pRainEmitter = &rain;
    g_pSnowEmitter = &snow;
    // A count of 3 makes it visible that the update writes the 0 expected below.
    snow.m_iParticlesPerEmission = 3;
    StartupHooks hooks;
    wireAtmosphericsStartup(hooks);
    atmSetWeather(4);
    EXPECT_EQ(rain.m_bSplashesOn, 1);
    EXPECT_EQ(g_bRainGroundQuery, 1);
    Atmospherics atm;
    atm.weather.states[0].rainValue = 110;
    atm.weather.Update(0.0f, 0.0f);
    atm.Update(nullptr);
    EXPECT_EQ(rain.m_iParticlesPerEmission, 110);
    EXPECT_FLOAT_EQ(rain.m_fRangeMaximum, 50.0f);
    EXPECT_FLOAT_EQ(rain.m_fRangeMinimum, 0.0f);
    EXPECT_EQ(snow.m_iParticlesPerEmission, 0);
    // The lowest level: fewer drops, no splashes, no ground test.
    atmSetWeather(0);
    atm.Update(nullptr);
    // The rain value is still 110, so the fall to one drop comes from the level alone.
    EXPECT_EQ(rain.m_iParticlesPerEmission, 1);
    EXPECT_EQ(rain.m_bSplashesOn, 0);
    EXPECT_EQ(g_bRainGroundQuery, 0);
    EXPECT_FLOAT_EQ(rain.m_fRangeMinimum, 5.0f);
    // Without emitters the table's entries do nothing.
    g_pRainEmitter = nullptr;
    g_pSnowEmitter = nullptr;
    // Nothing is expected of this call except that it returns with both emitter pointers null.
    atm.Update(nullptr);
}

TEST_F(AtmosphericsWiringTest, TheServersTimeReachesTheClockThroughTheGameModelsServices) {
    ManualClock clock;
    wireLogicServices();
    // Calling an unset entry would crash the whole test program, so a null one ends this test
    // first.
    ASSERT_NE(logicServices().atmSetTime, nullptr);
    Weather& weather = g_Atmospherics.weather;
    if (weather.fadeTimer < 0) {
        ASSERT_TRUE(weather.Init());
    }
    logicServices().atmSetTime(2, 6, 45, 10);
    EXPECT_EQ(weather.currentState, 2);
    EXPECT_EQ(weather.clock.hour, 6);
    EXPECT_EQ(weather.clock.minute, 45);
    EXPECT_EQ(weather.clock.second, 10);
    // The weather is the shared one, so state 2 is not left behind for later tests.
    weather.SetState(0);
}

TEST_F(AtmosphericsWiringTest, StartUpSetsTheWorldSizeTheFadeAndNoon) {
    ManualClock clock;
    StartupHooks hooks;
    wireAtmosphericsStartup(hooks);
    // Three different sizes reveal an axis that is swapped on its way into the weather.
    g_fMapSizeX = 800.0f;
    g_fMapSizeY = 512.0f;
    g_fMapSizeZ = 600.0f;
    Weather& weather = g_Atmospherics.weather;
    // The speed starts at 3 so that the 12 below can only come from the hook.
    weather.clock.speed = 3;
    hooks.initWeather();
    EXPECT_FLOAT_EQ(weather.worldSizeX, 800.0f);
    EXPECT_FLOAT_EQ(weather.worldSizeY, 512.0f);
    EXPECT_FLOAT_EQ(weather.worldSizeZ, 600.0f);
    EXPECT_EQ(weather.fadeSeconds, 30);
    EXPECT_EQ(weather.clock.speed, 12);
    EXPECT_EQ(weather.clock.hour, 12);
    EXPECT_EQ(weather.clock.minute, 0);
    EXPECT_EQ(weather.clock.second, 0);
    // Without a map there is no fog map: start-up fails there.
    EXPECT_FALSE(hooks.loadFogMap());
    EXPECT_FALSE(hooks.createAtmospherics());
    g_fMapSizeX = g_fMapSizeY = g_fMapSizeZ = 0.0f;
}

// The client's screen-loading step reads "config.ini" and applies its details at once: the terrain
// details and the weather, and the particle detail of "FXDetails" through FxManager::SetDetailLevel.
TEST_F(AtmosphericsWiringTest, LoadingTheScreensAppliesTheConfigsDetails) {
    const std::filesystem::path dir = std::filesystem::current_path() / "atmospherics_wiring_config";
    std::filesystem::create_directories(dir);
    // The directory ends in a slash because the file name is appended to it as it stands.
    std::snprintf(g_szGameDir, sizeof(g_szGameDir), "%s/", dir.c_str());
    const StartupHooks hooks = clientStartupHooks();
    ASSERT_NE(hooks.loadScreens, nullptr);
    struct Row {
        int fxDetails;
        int sortInterval;
        int halfRate;
        int sorting;
    };
    // The rows are the detail level, then the expected sort interval, half rate and sorting: level
    // 0 turns sorting off, and level 4 has interval 0 at the full rate.
    for (const Row& row : {Row{1, 10, 1, 1}, Row{4, 0, 0, 1}, Row{0, 10000, 1, 0}}) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the hook reads it. Opening it also empties the file, so each row replaces the one
        // before.
        std::ofstream(dir / "config.ini") << "[Options]\nFXDetails= " << row.fxDetails << "\nWeather= 1\n";
        hooks.loadScreens();
        EXPECT_EQ(g_iFxSortInterval, row.sortInterval) << row.fxDetails;
        EXPECT_EQ(g_bFxHalfRate, row.halfRate) << row.fxDetails;
        EXPECT_EQ(g_bFxSorting, row.sorting) << row.fxDetails;
        EXPECT_EQ(g_bRainGroundQuery, 0) << "the weather detail beside it";
    }
    // The teardown does not touch the particle settings, so the level is set here, after the last
    // row left it at 0.
    g_FxManager.SetDetailLevel(4);
    g_szGameDir[0] = '\0';
    std::filesystem::remove_all(dir);
}

} // namespace
