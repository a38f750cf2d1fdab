/*
 * Turns the game clock and the player's position into one frame's weather output. Update advances
 * the clock, blends the two hour keys around the current time, takes the state from CurrentState,
 * refreshes the map sample under the player and derives fog and sky from it. Init must come before
 * fades, since it takes the timer they are measured with. A fade ends inside CurrentState, so it
 * counts as running until something asks for the state.
 */
#include "world/Weather.h"

#include "engine/D3DUtil.h"
#include "engine/Log.h"
#include "platform/sys/SysClock.h"

#include <algorithm>

namespace {

// In double precision, so that no value between two ints leaves the int range.
int blendInt(int from, int to, float f) {
    // The cast truncates: 100 to 51 at 0.25 gives 87.75 and so 87.
    const double g = f;
    return from == to ? from : static_cast<int>((1.0 - g) * from + g * to);
}

float blendFloat(float from, float to, float f) {
    return (1.0f - f) * from + f * to;
}

// An angle that rises from this hour to the next is taken 360 higher in this hour, for good, so that
// angles falling through 0 blend the short way.
float blendAngle(float& from, float to, float f) {
    // An hour at 10 followed by one at 350 becomes 370, so halfway gives 360 rather than 180. The
    // reference changes the key itself, and the next frame finds it already raised.
    if (to > from) {
        from += 360.0f;
    }
    return blendFloat(from, to, f);
}

} // namespace

D3DCOLOR scaleColor(D3DCOLOR color, int percent) {
    const uint32_t p = static_cast<uint8_t>(percent);
    D3DCOLOR result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t v = (color >> shift) & 0xFF;
        // A channel of 200 gives 100 at 50 percent and 227 at 150. At 255 percent it would reach
        // 285; the cap below keeps such a sum from spilling into the next channel.
        const uint32_t scaled = p <= 100 ? v * p / 100 : v + (255 - v) * (p - 100) / 100;
        result |= std::min<uint32_t>(scaled, 255) << shift;
    }
    return result;
}

void lerpWeatherKey(WeatherState& out, const WeatherState& from, const WeatherState& to, float f) {
    // The negated range test refuses a NaN factor too.
    if (!(f >= 0.0f && f <= 1.0f)) {
        logDebug(":: error :: weather blend factor is out of range !\n");
        return;
    }
    out.ambientPercent = blendInt(from.ambientPercent, to.ambientPercent, f);
    out.skyPercent = blendInt(from.skyPercent, to.skyPercent, f);
    out.cloudValue = blendInt(from.cloudValue, to.cloudValue, f);
    out.diffusePercent = blendInt(from.diffusePercent, to.diffusePercent, f);
    out.rainValue = blendInt(from.rainValue, to.rainValue, f);
    out.sunAlpha = blendInt(from.sunAlpha, to.sunAlpha, f);
    for (int layer = 0; layer < kCloudLayers; ++layer) {
        out.cloudSpeed[layer] = blendFloat(from.cloudSpeed[layer], to.cloudSpeed[layer], f);
        out.cloudPeriod[layer] = blendFloat(from.cloudPeriod[layer], to.cloudPeriod[layer], f);
    }
}

bool Weather::Init() {
    fadeTimer = clock.AddTimer(fadeSeconds);
    if (fadeTimer < 0) {
        return false;
    }
    clock.SetTimerFlag(fadeTimer, 1);
    SetState(0);
    return true;
}

namespace {

bool validState(int state) {
    return state >= 0 && state < kWeatherStates;
}

} // namespace

void Weather::SetState(int state) {
    if (!validState(state)) {
        return;
    }
    // Also drops a running fade; CurrentState finishes a fade through this same call.
    fading = 0;
    currentState = state;
    targetState = state;
}

void Weather::FadeToState(int state) {
    if (fading || !validState(state)) {
        return;
    }
    fading = 1;
    targetState = state;
    clock.RestartTimer(fadeTimer);
}

void Weather::SetFogLimits(float view, float detail) {
    // With view 510 and detail 110, fog runs from 70 to 100 at alpha 0 and from 350 to 500 at
    // alpha 255.
    fogLimits.startAt0 = (detail - 10.0f) * 0.7f;
    fogLimits.startAt255 = (view - 10.0f) * 0.7f;
    fogLimits.endAt0 = detail - 10.0f;
    fogLimits.endAt255 = view - 10.0f;
}

HourKey Weather::LerpHourKey(int hour, int nextHour, float f) {
    HourKey& from = keys[hour];
    const HourKey& to = keys[nextHour];
    HourKey key;
    // lerpColor gets the next hour first, the reverse of the order blendInt and blendAngle take.
    key.ambientColor = lerpColor(to.ambientColor, from.ambientColor, f);
    key.diffuseColor = lerpColor(to.diffuseColor, from.diffuseColor, f);
    key.sunColor = lerpColor(to.sunColor, from.sunColor, f);
    key.sunSize = blendInt(from.sunSize, to.sunSize, f);
    key.fogPercent = blendInt(from.fogPercent, to.fogPercent, f);
    key.lightAngle = blendAngle(from.lightAngle, to.lightAngle, f);
    key.lightTilt = blendAngle(from.lightTilt, to.lightTilt, f);
    return key;
}

WeatherState Weather::CurrentState() {
    if (!fading) {
        return states[currentState];
    }
    const float elapsed = static_cast<float>(clock.TimerMillis(fadeTimer));
    // 15000 ms of a 60 second fade give 0.25. A length of 0 or less counts as finished, which also
    // avoids dividing by 0.
    const float x = fadeSeconds > 0 ? elapsed / (static_cast<float>(fadeSeconds) * 1000.0f) : 1.0f;
    if (x >= 1.0f) {
        SetState(targetState);
        return states[currentState];
    }
    // The full copy supplies the kept fields, which the blend does not write.
    WeatherState state = states[currentState];
    lerpWeatherKey(state, states[currentState], states[targetState], x);
    return state;
}

D3DCOLOR Weather::SampleWeatherMap(float x, float z) const {
    if (mapPixels.empty() || worldSizeX == 0.0f || worldSizeZ == 0.0f) {
        return 0;
    }
    const float column = x / worldSizeX * static_cast<float>(mapWidth);
    const float row = z / worldSizeZ * static_cast<float>(mapHeight);
    // Truncation towards 0 keeps everything above -1 in the first column or row.
    if (!(column > -1.0f && column < static_cast<float>(mapWidth) && row > -1.0f &&
          row < static_cast<float>(mapHeight))) {
        return 0;
    }
    const auto i = static_cast<uint32_t>(column);
    const auto j = static_cast<uint32_t>(row);
    // Rows are stored from the top while z counts from the bottom: in a map 256 high, j = 1 reads
    // row 254.
    return mapPixels[static_cast<size_t>(mapHeight - 1 - j) * mapWidth + i];
}

void Weather::SampleUnderPlayer(float x, float z, int fogPercent) {
    // The clock starts one past the period, so the first Update samples at once.
    if (mapFade.clock <= WeatherMapFade::kPeriod) {
        return;
    }
    mapFade.previous = mapFade.latest;
    // The percentage scales alpha too, so it also moves the fog distances. A new percentage shows
    // only from the next sample on.
    mapFade.latest = scaleColor(SampleWeatherMap(x, z), fogPercent);
    mapFade.clock = 0;
    mapFade.sampleTick = GetTickCount();
}

void Weather::SetFog(D3DCOLOR fog) {
    output.fogColor = fog & 0x00FFFFFF;
    // With limits of 70 and 350 for the start and 100 and 500 for the end, alpha 51 gives a = 0.2,
    // a start of 126 and an end of 180.
    const float a = static_cast<float>(fog >> 24) / 255.0f;
    output.fogStart = fogLimits.startAt0 + a * (fogLimits.startAt255 - fogLimits.startAt0);
    output.fogEnd = fogLimits.endAt0 + a * (fogLimits.endAt255 - fogLimits.endAt0);
}

void Weather::SetSkyColor(D3DCOLOR fog, const WeatherState& state) {
    output.cloudValue = state.cloudValue;
    // min(sky percent + 20, 100), without overflowing for the largest percentages a file may hold.
    output.skyColor = scaleColor(fog | 0xFF000000, state.skyPercent >= 80 ? 100 : state.skyPercent + 20);
}

void Weather::Update(float playerX, float playerZ) {
    clock.Advance();
    // The second remainder brings negative hours into range: -1 becomes 23.
    const int hour = ((clock.hour % kHourKeys) + kHourKeys) % kHourKeys;
    const int nextHour = (hour + 1) % kHourKeys;
    const float f = static_cast<float>(60 * clock.minute + clock.second) / 3600.0f;
    HourKey key = LerpHourKey(hour, nextHour, f);
    const WeatherState state = CurrentState();
    key.ambientColor = scaleColor(key.ambientColor, state.ambientPercent);
    key.diffuseColor = scaleColor(key.diffuseColor, state.diffusePercent);
    key.sunColor = (key.sunColor & 0x00FFFFFF) | (static_cast<D3DCOLOR>(state.sunAlpha & 0xFF) << 24);
    SampleUnderPlayer(playerX, playerZ, key.fogPercent);
    // SampleUnderPlayer has just reset a clock above 5000, so the factor runs from 1 at a fresh
    // sample to 0 after five seconds.
    const D3DCOLOR fog =
        lerpColor(mapFade.previous, mapFade.latest, 1.0f - static_cast<float>(mapFade.clock) * 0.0002f);
    SetFog(fog);
    SetSkyColor(fog, state);
    // Set after the blend, for the next Update to judge by. The unsigned difference stays right
    // when the tick count wraps.
    mapFade.clock = GetTickCount() - mapFade.sampleTick;
    output.ambientColor = key.ambientColor;
    output.diffuseColor = key.diffuseColor;
    output.sunColor = key.sunColor;
    output.lightAngle = key.lightAngle;
    output.lightTilt = key.lightTilt;
    output.sunSize = key.sunSize;
    output.rainValue = state.rainValue;
    for (int layer = 0; layer < kCloudLayers; ++layer) {
        output.cloudSpeed[layer] = state.cloudSpeed[layer];
        output.cloudPeriod[layer] = state.cloudPeriod[layer];
    }
}
