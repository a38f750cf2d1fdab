/*
 * Binds the global g_Atmospherics, the map size and the rain and snow emitters to the function
 * slots of the start-up and frame hook tables. The two wiring functions at the end only store
 * these small adapters, except that the start-up one also hands the weather its effects table at
 * once. Each frame the player's position goes into the weather, and the fog colour, light angle
 * and night flag are read back from it for drawing. Nothing is cached here: the adapters look up
 * the globals whenever they are called.
 */
#include "client/AtmosphericsWiring.h"

#include "engine/D3DWrapper.h"
#include "engine/MemFile.h"
#include "fx/FxDropEmitter.h"
#include "fx/FxManager.h"
#include "fx/FxSnowEmitter.h"
#include "fx/FxWeather.h"
#include "world/Atmospherics.h"
#include "world/EmfInterface.h"
#include "world/WeatherEffects.h"

namespace {

// The weather's fade and the game clock's pace at start-up, and its time of day until the server's.
constexpr int kStartFadeSeconds = 30;
constexpr int kStartHour = 12;
// The kind of the sky-noise texture that holds the clouds.
constexpr int kCloudTextureKind = 6;

Weather& weather() {
    return g_Atmospherics.weather;
}

// Fetched anew for each use, because releaseSkyNoise and createSkyNoise can replace the textures
// while the program runs.
IDirect3DTexture8* cloudTexture() {
    return g_Atmospherics.skyNoise.GetTexture(kCloudTextureKind, 0);
}

bool createAtmospherics() {
    return g_Atmospherics.Create(&g_D3DWrapper);
}

void loadTimeSettings(const char* path) {
    weather().LoadTimeSettings(path);
}

// Copies the map size, so the g_fMapSize globals must be set before this runs. The clock starts at
// 12:00:00.
void initWeather() {
    weather().worldSizeX = g_fMapSizeX;
    weather().worldSizeY = g_fMapSizeY;
    weather().worldSizeZ = g_fMapSizeZ;
    weather().fadeSeconds = kStartFadeSeconds;
    weather().clock.speed = GameClock::kDefaultSpeed;
    weather().clock.SetTime(kStartHour, 0, 0);
}

// The bytes belong to the local file, so they are good only until this function returns.
bool loadFogMap() {
    CMemFile file;
    emfLoadFogmapTexture(file);
    return weather().LoadWeatherMap(file.GetData(), static_cast<size_t>(file.GetSize()));
}

// With noClouds the terrain gets a null texture; the frame's hook of the same name has no such
// flag.
void setStartCloudTexture(bool noClouds) {
    emfSetCloudTexture(noClouds ? nullptr : cloudTexture());
}

void destroyAtmospherics() {
    g_Atmospherics.Destroy();
}

// Only the place on the ground counts; the height y is left out.
void updateWeather(const D3DXVECTOR3& playerPosition) {
    weather().Update(playerPosition.x, playerPosition.z);
}

void updateAtmospherics() {
    g_Atmospherics.Update(&g_D3DWrapper);
}

// The back buffer has no alpha: the fog colour's alpha 0 plays no part.
D3DCOLOR skyColor() {
    return weather().output.fogColor;
}

float sunAngle() {
    return weather().output.lightAngle;
}

void renderSkyDome(const D3DXVECTOR3& position) {
    g_Atmospherics.skyDome.Render(&g_D3DWrapper, position, cloudTexture());
}

void renderSun(const D3DXVECTOR3& position, const D3DXVECTOR3& lookDirection) {
    g_Atmospherics.sun.Render(&g_D3DWrapper, position, lookDirection, weather().IsNight());
}

// Without an emitter the values are dropped, not kept for later: an emitter made afterwards has
// its own radii until the next call. The other emitter setters below do the same.
void setRainSpawnRadii(float outer, float inner) {
    if (g_pRainEmitter) {
        g_pRainEmitter->m_fRangeMaximum = outer;
        g_pRainEmitter->m_fRangeMinimum = inner;
    }
}

void setRainDropCount(int count) {
    if (g_pRainEmitter) {
        g_pRainEmitter->m_iParticlesPerEmission = count;
    }
}

void setRainSplashes(int on) {
    if (g_pRainEmitter) {
        g_pRainEmitter->m_bSplashesOn = on;
    }
}

void setSnowCount(int count) {
    if (g_pSnowEmitter) {
        g_pSnowEmitter->m_iParticlesPerEmission = count;
    }
}

void wireWeatherEffects() {
    WeatherEffects effects;
    effects.setRainSpawnRadii = setRainSpawnRadii;
    effects.setRainDropCount = setRainDropCount;
    effects.setRainSplashes = setRainSplashes;
    effects.setSnowCount = setSnowCount;
    effects.setWindMode = [](int mode) { g_FxManager.SetWindMode(mode); };
    // Sets a global flag rather than an emitter's field, so it takes hold even while there is no
    // rain emitter.
    effects.setGroundTest = [](int on) { g_bRainGroundQuery = on; };
    setWeatherEffects(effects);
}

} // namespace

void applyAtmosphereOptions(int terrainDetails, int weatherDetail) {
    emfApplyViewDistanceLevel(terrainDetails);
    atmApplyWeatherDetail(weatherDetail);
}

void wireAtmosphericsStartup(StartupHooks& hooks) {
    hooks.createAtmospherics = createAtmospherics;
    hooks.loadTimeSettings = loadTimeSettings;
    hooks.initWeather = initWeather;
    hooks.loadFogMap = loadFogMap;
    hooks.setCloudTexture = setStartCloudTexture;
    hooks.destroyAtmospherics = destroyAtmospherics;
    wireWeatherEffects();
}

void wireAtmosphericsFrame(FrameHooks& hooks) {
    hooks.updateWeather = updateWeather;
    hooks.updateAtmospherics = updateAtmospherics;
    hooks.skyColor = skyColor;
    hooks.sunAngle = sunAngle;
    hooks.renderSkyDome = renderSkyDome;
    hooks.renderSun = renderSun;
    hooks.stopRainSounds = [] { g_Atmospherics.StopRainSounds(); };
    hooks.releaseSkyDomeStateBlocks = [] { g_Atmospherics.skyDome.ReleaseStateBlocks(); };
    hooks.releaseSunStateBlocks = [] { g_Atmospherics.sun.ReleaseStateBlocks(); };
    hooks.releaseSkyNoise = [] { g_Atmospherics.skyNoise.Release(); };
    hooks.createSkyNoise = [] { g_Atmospherics.skyNoise.Create(); };
    hooks.initSunStateBlocks = [] { g_Atmospherics.sun.InitStateBlocks(); };
    hooks.initSkyDomeStateBlocks = [] { g_Atmospherics.skyDome.InitStateBlocks(); };
    // Run after createSkyNoise, this gives the terrain the new cloud texture in place of the one
    // from before the release.
    hooks.setCloudTexture = [] { emfSetCloudTexture(cloudTexture()); };
}
