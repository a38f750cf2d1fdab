/*
 * Turns the weather's computed output into what the player sees and hears: light, fog, sky colour,
 * clouds, sun, rain particles and rain loops. Create needs the game map, whose texture archive
 * feeds the sun and the dome; Update then carries the output over to the parts, and Destroy takes
 * them down again. The detail level lives in a global of its own, which sets how often the clouds
 * are stepped and how dense the rain is. The free functions at the end change the state, the clock
 * and that detail level.
 */
#include "world/Atmospherics.h"

#include "engine/D3DUtil.h"
#include "engine/D3DWrapper.h"
#include "engine/EngineGlobals.h"
#include "engine/FrameTimer.h"
#include "engine/Log.h"
#include "engine/ViewState.h"
#include "models/RenderStateBits.h"
#include "platform/sys/CrtRand.h"
#include "sound/DirectSound3DManager.h"
#include "sound/SoundItem.h"
#include "world/EmfInterface.h"
#include "world/GameMap.h"
#include "world/WeatherEffects.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
// Volume control and a static buffer.
constexpr DWORD kRainSoundFlags = 130;
constexpr int kRainCategory = 1;
// The sky noise's cloud texture, and the weather detail from which the terrain shows its shadows.
constexpr int kCloudTextureKind = 6;
constexpr int kCloudsFromWeatherDetail = 3;

// One detail level. The radii and the drop factor go to the rain particles, the two flags to the
// splash and ground test hooks, and cloudInterval is the number of updates for each cloud step.
struct DetailRow {
    float outerRadius;
    float innerRadius;
    float dropsPerRainUnit;
    int splash;
    int groundTest;
    int cloudInterval;
};

constexpr DetailRow kDetailLevels[5] = {
    {10.0f, 5.0f, 0.01f, 0, 0, 5}, {10.0f, 5.0f, 0.04f, 1, 0, 4}, {20.0f, 1.0f, 0.1f, 1, 1, 3},
    {30.0f, 0.0f, 0.3f, 1, 1, 2},  {50.0f, 0.0f, 1.0f, 1, 1, 1},
};

// Asks the manager before the pointer is used, so that an item it no longer holds is not
// dereferenced.
bool soundUsable(CSoundItem* item) {
    return item != nullptr && g_SoundManager.holdsSound(item);
}

// Gives a value from -range up to just below +range in 1000 steps: for 20, a remainder of 0 gives
// -20, 500 gives 0 and 999 gives 19.96.
float randomIn(float range) {
    return static_cast<float>(crtRand() % 1000) / 1000.0f * 2.0f * range - range;
}

} // namespace

const char* const Atmospherics::kRainEntries[RAIN_LOOPS] = {
    "env\\ambient-rain_huge_loop.wav",
    "env\\ambient-rain_small_loop.wav",
    "env\\ambient-rain_vsmall_loop.wav",
};

Atmospherics g_Atmospherics;
WeatherDetail g_WeatherDetail;

Atmospherics::Atmospherics() {
    ambientSounds.reserve(kAmbientCapacity);
}

// Only the weather map is freed here; the rain sounds, the sun's textures and the noise targets
// are given back by Destroy.
Atmospherics::~Atmospherics() {
    weather.FreeWeatherMap();
}

bool Atmospherics::Create(D3DWrapper* wrapper) {
    if (!g_pGameMap) {
        return false;
    }
    CArchiveFile* archive = &g_pGameMap->m_TexturesArchive;
    // The result is not tested because it is true even when the clouds could not be made; the game
    // then runs without them.
    skyNoise.Init(wrapper, noiseSize);
    // The first failure skips the rest, and Destroy then also has to cope with parts that were
    // never created.
    if (!sun.LoadTextures(archive, wrapper) || !skyDome.Create(archive, wrapper) || !weather.Init()) {
        Destroy();
        return false;
    }
    if (g_pSoundArchive) {
        CreateRainSounds();
    }
    logDebug(":: info :: atmoshperices created !\n");
    return true;
}

void Atmospherics::CreateRainSounds() {
    for (int loop = 0; loop < RAIN_LOOPS; ++loop) {
        rain[loop] = g_SoundManager.addSoundArchive(g_pSoundArchive, kRainEntries[loop], 0, kRainSoundFlags,
                                                    DS3DALG_DEFAULT);
        // A loop that could not be added stays null, and PlayLoop passes over it.
        if (rain[loop]) {
            rain[loop]->m_iVolumeCategory = kRainCategory;
        }
    }
}

void Atmospherics::Destroy() {
    ReleaseRainSounds();
    weather.FreeWeatherMap();
    // The fade's clock slot goes back, so that a later creation finds one.
    weather.clock.FreeTimer(weather.fadeTimer);
    weather.fadeTimer = -1;
    skyDome.Release();
    sun.Release();
    skyNoise.Release();
    logDebug(":: info :: atmospehrics destroyed !\n");
}

void Atmospherics::StopLoop(int loop) {
    if (!rainPlaying[loop]) {
        return;
    }
    // The flag is cleared even if the sound has gone from the manager. Rewinding makes the next
    // start begin at the head of the loop.
    rainPlaying[loop] = 0;
    if (soundUsable(rain[loop]) && rain[loop]->m_pSound) {
        rain[loop]->m_pSound->Stop();
        rain[loop]->m_pSound->SetCurrentPosition(0);
    }
}

void Atmospherics::PlayLoop(int loop, int volume) {
    if (!soundUsable(rain[loop])) {
        return;
    }
    rain[loop]->playLooped();
    rainPlaying[loop] = 1;
    rain[loop]->setVolume(volume);
}

void Atmospherics::StopRainSounds() {
    // No real rain level is -1, so the next SetRainLevel is not taken for a repeat and sets the
    // loops again.
    lastRainLevel = -1;
    for (int loop = 0; loop < RAIN_LOOPS; ++loop) {
        StopLoop(loop);
    }
}

void Atmospherics::ReleaseRainSounds() {
    StopRainSounds();
    for (CSoundItem*& item : rain) {
        if (soundUsable(item)) {
            g_SoundManager.removeSound(item, true);
        }
        item = nullptr;
    }
}

void Atmospherics::SetRainLevel(int level) {
    if (level == lastRainLevel) {
        return;
    }
    lastRainLevel = level;
    // The volume of each loop; -1 stops it.
    int volume[RAIN_LOOPS] = {-1, -1, -1};
    // Above 130, from 61 to 120 and from 11 to 50 a single loop plays at full volume. The ten
    // levels between two such ranges cross-fade the neighbouring loops, and from 10 down the
    // quietest one fades out.
    if (level > 130) {
        volume[RAIN_HUGE] = 100;
        logDebug("full huge !\n");
    } else if (level > 120) {
        // Level 125 gives o = 50, an even mix; level 121 gives 10 of huge and 90 of small. At 130
        // small is at 0, which joins up with the range above.
        const int o = 1300 - 10 * level;
        volume[RAIN_HUGE] = 100 - o;
        volume[RAIN_SMALL] = o;
        logDebug("%d of huge, %d of small !\n", 100 - o, o);
    } else if (level > 60) {
        volume[RAIN_SMALL] = 100;
        logDebug("full small !\n");
    } else if (level > 50) {
        // The same fade one step lower: level 55 gives 50 and 50, level 51 gives 10 of small and
        // 90 of very small.
        const int o = 600 - 10 * level;
        volume[RAIN_SMALL] = 100 - o;
        volume[RAIN_VERY_SMALL] = o;
        logDebug("%d of small, %d of very small !\n", 100 - o, o);
    } else if (level > 10) {
        volume[RAIN_VERY_SMALL] = 100;
        logDebug("full very small !\n");
    } else if (level > 0) {
        // Level 5 gives a volume of 50 and level 10 gives 100, meeting the range above without a
        // step.
        volume[RAIN_VERY_SMALL] = 10 * level;
        logDebug("%d of very small !\n", 10 * level);
    }
    for (int loop = 0; loop < RAIN_LOOPS; ++loop) {
        // A volume of 0 is not a stop: at the edge of a fade the loop keeps running silently.
        if (volume[loop] < 0) {
            StopLoop(loop);
        } else {
            PlayLoop(loop, volume[loop]);
        }
    }
    rainOn = level > 0 ? 1 : 0;
}

void Atmospherics::ApplyLightAndFog(D3DWrapper* wrapper) {
    const WeatherOutput& out = weather.output;
    argbToColorValue(sun.light.Ambient, out.ambientColor);
    argbToColorValue(sun.light.Diffuse, out.diffuseColor);
    sun.lightTilt = out.lightTilt * kDegreesToRadians;
    sun.lightAngle = out.lightAngle * kDegreesToRadians;
    sun.sunColor = out.sunColor;
    sun.sunSize = static_cast<float>(out.sunSize);
    // The dome's vertices take the sky colour of the hour (the fog colour, scaled by the weather's sky
    // percentage): dark at night as the fog, instead of the white they were built with. They are
    // written again only when the colour changed.
    if (out.skyColor != skyDome.skyColor) {
        skyDome.SetColor(out.skyColor);
    }
    // Set before StepClouds runs, so that a cloud step in the same update already subtracts the
    // new grey.
    skyNoise.SetCloudColor(out.cloudValue);
    IDirect3DDevice8* device = wrapper ? wrapper->m_pDevice : nullptr;
    if (device) {
        device->SetRenderState(D3DRS_FOGCOLOR, out.fogColor);
        // Render states are passed as DWORDs, so the fog distances go in as the bit patterns of
        // their floats.
        device->SetRenderState(D3DRS_FOGSTART, floatBits(out.fogStart));
        device->SetRenderState(D3DRS_FOGEND, floatBits(out.fogEnd));
    }
    // Comes last, because it works out the direction from the angles and sends the light with the
    // colours stored above.
    sun.UpdateLight(wrapper);
}

void Atmospherics::StepClouds() {
    // With an interval of 5 the clouds are redrawn on every fifth call, and with 1 on each call.
    if (++g_WeatherDetail.cloudFrameCounter >= g_WeatherDetail.cloudInterval) {
        g_WeatherDetail.cloudFrameCounter = 0;
        skyNoise.Animate(static_cast<float>(g_FrameTimer.GetFrameFactor() * 0.033));
    }
    // Written after the step, so new speeds and periods take effect with the next one.
    for (int layer = 0; layer < kCloudLayers; ++layer) {
        skyNoise.speed[layer] = weather.output.cloudSpeed[layer];
        skyNoise.period[layer] = weather.output.cloudPeriod[layer];
    }
}

void Atmospherics::WriteRainParticles() const {
    const WeatherEffects& effects = weatherEffects();
    // Each hook may be unset, and is then skipped.
    if (effects.setRainSpawnRadii) {
        effects.setRainSpawnRadii(g_WeatherDetail.outerRadius, g_WeatherDetail.innerRadius);
    }
    if (effects.setRainDropCount) {
        const double drops = static_cast<double>(weather.output.rainValue) * g_WeatherDetail.dropsPerRainUnit;
        // At detail level 2 a rain value of 100 gives 100 * 0.1 = 10 drops. The clamp turns a
        // negative rain value into none and keeps the conversion to int within range, outside of
        // which it would be undefined.
        effects.setRainDropCount(static_cast<int>(std::clamp(drops, 0.0, static_cast<double>(INT32_MAX))));
    }
    if (effects.setSnowCount) {
        effects.setSnowCount(0);
    }
    if (effects.setWindMode) {
        effects.setWindMode(0);
    }
}

// The order matters: the material copies the light's colours, which ApplyLightAndFog has just set.
// A cloud step draws, so the call belongs inside an open scene.
void Atmospherics::Update(D3DWrapper* wrapper) {
    ApplyLightAndFog(wrapper);
    StepClouds();
    g_DefaultMaterial.Diffuse = sun.light.Diffuse;
    g_DefaultMaterial.Ambient = sun.light.Ambient;
    if (wrapper && wrapper->m_pDevice) {
        wrapper->m_pDevice->SetMaterial(&g_DefaultMaterial);
    }
    if (g_pSoundArchive) {
        SetRainLevel(weather.output.rainValue);
    }
    WriteRainParticles();
}

void Atmospherics::PlayRandomAmbient(const D3DXVECTOR3& player) {
    // About one call in ten plays something. The test for an empty list also protects the
    // remainder below from a division by zero.
    if (ambientSounds.empty() || crtRand() % 100 >= 10) {
        return;
    }
    CSoundItem* item = ambientSounds[static_cast<size_t>(crtRand()) % ambientSounds.size()];
    const D3DVECTOR at{player.x + randomIn(20.0f), player.y + randomIn(5.0f), player.z + randomIn(20.0f)};
    if (soundUsable(item)) {
        // The volume lies between 71 and 100, and the place is scattered up to 20 units in x and z
        // and 5 in y around the player.
        item->play3D(at, 71 + crtRand() % 30, nullptr);
    }
}

void atmSetTime(int state, int hour, int minute, int second) {
    g_Atmospherics.weather.SetState(state);
    g_Atmospherics.weather.clock.SetTime(hour, minute, second);
}

// Unlike atmSetTime, which sets the state directly, this fades to it with a fade time of 60
// seconds; the clock is set at once in both.
void atmSetWeatherInfo(int state, int hour, int minute, int second) {
    g_Atmospherics.weather.fadeSeconds = 60;
    g_Atmospherics.weather.FadeToState(state);
    g_Atmospherics.weather.clock.SetTime(hour, minute, second);
}

void atmSetWeather(int level) {
    // Levels wrap round the five rows, so 7 picks row 2. The remainder takes the sign of the
    // level: -1 stays -1 and changes nothing, while -5 gives 0 and picks the first row.
    const int remainder = level % 5;
    if (remainder < 0) {
        return;
    }
    const DetailRow& row = kDetailLevels[remainder];
    g_WeatherDetail.outerRadius = row.outerRadius;
    g_WeatherDetail.innerRadius = row.innerRadius;
    g_WeatherDetail.dropsPerRainUnit = row.dropsPerRainUnit;
    g_WeatherDetail.splash = row.splash;
    g_WeatherDetail.groundTest = row.groundTest;
    g_WeatherDetail.cloudInterval = row.cloudInterval;
    // Counting starts anew, so the next cloud step comes after one full interval of the new level.
    g_WeatherDetail.cloudFrameCounter = 0;
    const WeatherEffects& effects = weatherEffects();
    if (effects.setRainSplashes) {
        effects.setRainSplashes(row.splash);
    }
    if (effects.setGroundTest) {
        effects.setGroundTest(row.groundTest);
    }
}

void atmApplyWeatherDetail(int level) {
    atmSetWeather(level);
    // The layer argument does not matter for this kind. If the clouds could not be made, the
    // texture is null, the same value that the lower levels pass.
    emfSetCloudTexture(level < kCloudsFromWeatherDetail
                           ? nullptr
                           : g_Atmospherics.skyNoise.GetTexture(kCloudTextureKind, 0));
}
