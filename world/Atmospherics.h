#pragma once
// Everything between the terrain and the sky: the sun and moon with light 0, the sky dome, the cloud
// layers, the weather with its game clock and the three looping rain sounds. One global object; start-up
// creates its device resources once the map is open, the frame drives it, the server sets its time and
// weather, the video options its detail level.

#include "platform/d3dx/d3dx8.h"
#include "world/AtmSkyDome.h"
#include "world/AtmSkyNoise.h"
#include "world/AtmSun.h"
#include "world/Weather.h"

#include <vector>

class CSoundItem;
class D3DWrapper;

// The rain loops, the heaviest first.
enum RainLoop { RAIN_HUGE, RAIN_SMALL, RAIN_VERY_SMALL, RAIN_LOOPS };

// The weather detail level's settings (atmSetWeather) and the cloud step counter.
struct WeatherDetail {
    float outerRadius = 30.0f;
    float innerRadius = 0.0f;
    float dropsPerRainUnit = 0.3f;
    int cloudInterval = 1; // frames between two cloud steps
    int splash = 0;
    int groundTest = 1;
    int cloudFrameCounter = 0;
};

class Atmospherics {
public:
    static constexpr int kAmbientCapacity = 64;
    static const char* const kRainEntries[RAIN_LOOPS];

    Atmospherics();
    ~Atmospherics();
    Atmospherics(const Atmospherics&) = delete;
    Atmospherics& operator=(const Atmospherics&) = delete;

    // The clouds, sun, moon, sky dome and weather over the open map's textures archive, and the rain
    // loops when the sound archive is open. False without a map or when a part fails (nothing is kept).
    bool Create(D3DWrapper* wrapper);
    void Destroy();
    // The three rain loops from the sound archive, in effect category 1.
    void CreateRainSounds();
    // The frame's light, fog, material, clouds, rain sounds and rain particles from the weather output.
    void Update(D3DWrapper* wrapper);
    // The rain loops for the rain level (one debug line per change); the same level again changes nothing.
    void SetRainLevel(int level);
    // Stops and rewinds the playing rain loops; the next update sets them afresh.
    void StopRainSounds();
    // Stops the rain loops and hands them back to the sound manager (before it closes).
    void ReleaseRainSounds();
    // One of the ambient sounds, now and then, somewhere near the player.
    void PlayRandomAmbient(const D3DXVECTOR3& player);

    Sun sun;
    SkyDome skyDome;
    SkyNoise skyNoise;
    Weather weather;
    int noiseSize = 128;
    CSoundItem* rain[RAIN_LOOPS] = {};
    int rainPlaying[RAIN_LOOPS] = {};
    int lastRainLevel = -1;
    int rainOn = 0;
    std::vector<CSoundItem*> ambientSounds;

private:
    void ApplyLightAndFog(D3DWrapper* wrapper);
    void StepClouds();
    void StopLoop(int loop);
    void PlayLoop(int loop, int volume);
    void WriteRainParticles() const;
};

extern Atmospherics g_Atmospherics;
extern WeatherDetail g_WeatherDetail;

// Entering the world: the state at once, then the time (negative fields unchanged).
void atmSetTime(int state, int hour, int minute, int second);
// The server's weather report: a fade of 60 seconds to the state (none while one runs), then the time.
void atmSetWeatherInfo(int state, int hour, int minute, int second);
// The weather detail level (level mod 5); a negative remainder changes nothing.
void atmSetWeather(int level);
// The video options' weather detail as start-up and the options page apply it: atmSetWeather, and the
// terrain shows the clouds' shadows (the sky noise's cloud texture) from detail 3 up, none below.
void atmApplyWeatherDetail(int level);
