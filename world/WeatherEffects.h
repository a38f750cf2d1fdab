#pragma once
// What the atmospherics write into the particle effects' weather: the rain emitter's spawn radii, drop
// count and splashes, the snow emitter's count, the particle wind and the drops' ground test. client/
// fills the table over the effects' emitters at start-up; a null entry is skipped.

struct WeatherEffects {
    // New drops appear at a random distance between the two radii around the rain emitter.
    void (*setRainSpawnRadii)(float outer, float inner) = nullptr;
    void (*setRainDropCount)(int count) = nullptr;
    void (*setRainSplashes)(int on) = nullptr;
    void (*setSnowCount)(int count) = nullptr;
    void (*setWindMode)(int mode) = nullptr;
    // While set, every falling drop asks the terrain where it lands.
    void (*setGroundTest)(int on) = nullptr;
};

void setWeatherEffects(const WeatherEffects& effects);
const WeatherEffects& weatherEffects();
