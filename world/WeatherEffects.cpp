/*
 * Holds one shared callback table, its entries null until the setter copies another over it.
 */
#include "world/WeatherEffects.h"

namespace {

WeatherEffects g_WeatherEffects;

} // namespace

void setWeatherEffects(const WeatherEffects& effects) {
    g_WeatherEffects = effects;
}

const WeatherEffects& weatherEffects() {
    return g_WeatherEffects;
}
