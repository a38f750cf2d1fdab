#pragma once
// The weather: 24 hourly keys and six weather states from the time settings file, blended every frame
// by the game clock's time and the running fade between two states, and the weather map under the
// player, which gives the fog colour and density. The result is the output block the atmospherics
// apply.

#include "platform/d3d8/d3d8.h"
#include "world/GameClock.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CMemFile;

struct HourKey {
    D3DCOLOR ambientColor = 0xFF444400;
    D3DCOLOR diffuseColor = 0xFFFFFF00;
    D3DCOLOR sunColor = 0xFFFFFFFF;
    float lightAngle = -90.0f; // degrees
    float lightTilt = 0.0f;    // degrees
    int32_t sunSize = 100;     // half the billboard's edge in pixels
    int32_t fogPercent = 100;  // applied to the weather-map colour
};

constexpr int kCloudLayers = 3;

struct WeatherState {
    int32_t ambientPercent = 100;
    int32_t skyPercent = 100;
    int32_t cloudValue = 100;
    int32_t diffusePercent = 100;
    int32_t rainValue = 100;
    int32_t sunAlpha = 255;
    int32_t kept[2] = {0, 0}; // read and written with the file, not used
    float cloudSpeed[kCloudLayers] = {0.001f, 0.002f, 0.003f};
    float cloudPeriod[kCloudLayers] = {5.0f, 5.0f, 5.0f};
};

// What every Weather::Update writes.
struct WeatherOutput {
    D3DCOLOR ambientColor = 0;
    D3DCOLOR diffuseColor = 0;
    D3DCOLOR sunColor = 0;
    D3DCOLOR skyColor = 0;
    D3DCOLOR fogColor = 0; // alpha 0
    float lightAngle = 0.0f;
    float lightTilt = 0.0f;
    int32_t cloudValue = 0;
    int32_t sunSize = 0;
    float fogStart = 0.0f;
    float fogEnd = 0.0f;
    int32_t rainValue = 0;
    float cloudSpeed[kCloudLayers] = {};
    float cloudPeriod[kCloudLayers] = {};
};

// The fog distances at weather-map alpha 0 and 255.
struct FogLimits {
    float startAt0 = 20.0f;
    float startAt255 = 50.0f;
    float endAt0 = 50.0f;
    float endAt255 = 100.0f;
};

// The weather-map colour under the player is sampled every five seconds and faded to.
struct WeatherMapFade {
    static constexpr DWORD kPeriod = 5000;
    D3DCOLOR previous = 0;
    D3DCOLOR latest = 0;
    DWORD clock = kPeriod + 1; // milliseconds since the latest sample
    DWORD sampleTick = 0;
};

constexpr int kHourKeys = 24;
constexpr int kWeatherStates = 6;

// Each channel (alpha included) scaled by the percentage taken as a byte: down towards 0 up to 100,
// above it up towards 255.
D3DCOLOR scaleColor(D3DCOLOR color, int percent);
// The state between from (f = 0) and to (f = 1); nothing changes, with a log line, for f outside 0 to 1.
void lerpWeatherKey(WeatherState& out, const WeatherState& from, const WeatherState& to, float f);
// An uncompressed 24- or 32-bit TGA picture as ARGB values, top row first. 0 for a picture without
// pixels, of another depth, or whose pixel data are shorter than its size promises.
int decodeTGA(std::vector<D3DCOLOR>& pixels, const uint8_t* bytes, size_t size, uint32_t& width,
              uint32_t& height);

class Weather {
public:
    static constexpr uint32_t kMagic = 0xDEADBEEF;
    static constexpr uint32_t kMagicNoClouds = 0xDEADBACA;

    Weather() = default;

    // Takes the clock slot of the state fades and sets state 0; false when no slot is free.
    bool Init();
    // A state outside 0 to 5 is ignored by both.
    void SetState(int state);
    // Starts a fade over fadeSeconds to the state, unless one runs already.
    void FadeToState(int state);
    // The blend of this frame at the player's position (x and z).
    void Update(float playerX, float playerZ);
    bool IsNight() const { return clock.hour < dayStartHour || clock.hour >= dayEndHour; }
    bool IsDay() const { return !IsNight(); }
    // The fog limits of the view distance v and the detail distance d.
    void SetFogLimits(float view, float detail);

    // The time settings file in any of its three layouts; false, with a warning box, when it cannot be
    // opened. Fields a short file does not hold keep their built-in values.
    bool LoadTimeSettings(const char* path);
    // The same from a file in memory.
    void ReadTimeSettings(CMemFile& file);
    // The newest layout (1012 bytes); false when the file cannot be written.
    bool SaveTimeSettings(const char* path) const;
    // The weather map from the bytes of a TGA picture.
    bool LoadWeatherMap(const uint8_t* bytes, size_t size);
    // The weather map from a loose picture file, through a system-memory texture of the device.
    bool LoadFogmapFile(IDirect3DDevice8* device, const char* path);
    void FreeWeatherMap();
    // The map's colour at the position: 0 outside the map or without one.
    D3DCOLOR SampleWeatherMap(float x, float z) const;
    // The state of this moment, blended while a fade runs.
    WeatherState CurrentState();

    HourKey keys[kHourKeys];
    WeatherState states[kWeatherStates];
    uint32_t mapWidth = 0;
    uint32_t mapHeight = 0;
    std::vector<D3DCOLOR> mapPixels; // row 0 at the top of the picture
    uint8_t fading = 0;
    int currentState = 0;
    int targetState = 0;
    int fadeSeconds = 60;
    int fadeTimer = -1;
    float worldSizeX = 0.0f;
    float worldSizeY = 0.0f;
    float worldSizeZ = 0.0f;
    GameClock clock;
    WeatherOutput output;
    FogLimits fogLimits;
    WeatherMapFade mapFade;
    int dayStartHour = 3;
    int dayEndHour = 22;

private:
    HourKey LerpHourKey(int hour, int nextHour, float f);
    void SampleUnderPlayer(float x, float z, int fogPercent);
    void SetFog(D3DCOLOR fog);
    void SetSkyColor(D3DCOLOR fog, const WeatherState& state);
};
