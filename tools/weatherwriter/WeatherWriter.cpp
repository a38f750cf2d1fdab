/*
 * Turns weather settings and weather map pictures into file bytes, and makes demo data for both.
 * The settings are a bare sequence of an optional magic, the hour keys and the states, with no
 * counts or field tags, so the order and width of each write are the format. The demo day and
 * states come from fixed tables and formulas, the demo map is computed texel by texel, and the
 * results can go straight to the two encoders.
 */
#include "tools/weatherwriter/WeatherWriter.h"

#include "tools/common/ByteSink.h"
#include "world/Weather.h"

#include <algorithm>
#include <cmath>

namespace {

// A key takes 28 bytes with the fog and 24 without it; the fog comes last, so the fields before it
// keep their offsets in both forms.
void putKey(ByteSink& out, const HourKey& key, bool withFog) {
    out.u32(key.ambientColor);
    out.u32(key.diffuseColor);
    out.u32(key.sunColor);
    out.f32(key.lightAngle);
    out.f32(key.lightTilt);
    out.i32(key.sunSize);
    if (withFog) {
        out.i32(key.fogPercent);
    }
}

// The layouts differ in length: nine integers for Oldest, eight for NoClouds, and for Current the
// same eight followed by the speeds of all cloud layers and then all their periods.
void putState(ByteSink& out, const WeatherState& state, TimeLayout layout) {
    if (layout == TimeLayout::Oldest) {
        // Oldest has one more slot after the cloud value, written as 0, which moves diffusePercent
        // from fourth to fifth place and shifts everything behind it.
        for (int32_t value :
             {state.ambientPercent, state.skyPercent, state.cloudValue, 0, state.diffusePercent,
              state.rainValue, state.sunAlpha, state.kept[0], state.kept[1]}) {
            out.i32(value);
        }
        return;
    }
    for (int32_t value : {state.ambientPercent, state.skyPercent, state.cloudValue, state.diffusePercent,
                          state.rainValue, state.sunAlpha, state.kept[0], state.kept[1]}) {
        out.i32(value);
    }
    if (layout == TimeLayout::Current) {
        for (float value : state.cloudSpeed) {
            out.f32(value);
        }
        for (float value : state.cloudPeriod) {
            out.f32(value);
        }
    }
}

// One table row per hour, holding what changes over the day; the tilt is missing because all hours
// share kDemoTilt. The angle is in degrees and drops 15 an hour within each path, so noon is 360 -
// 6 * 15 = 270. It jumps back up where sun and moon change over, at 6:00 and 19:00.
struct DemoHour {
    D3DCOLOR ambient;
    D3DCOLOR diffuse;
    D3DCOLOR sun;
    float angle;
    int32_t sunSize;
    int32_t fogPercent;
};

constexpr D3DCOLOR kNightAmbient = 0xFF141C3A;
constexpr D3DCOLOR kNightDiffuse = 0xFF38446C;
constexpr D3DCOLOR kMoon = 0xFFD8E0FF;

// From 6:00 the sun falls from 360 (east) through 270 (high in the south) to 180 (west) at 18:00; from
// 19:00 the moon takes the same path until 5:00. The fog, and with it the clear colour and the sky, dims
// to 18 percent of the weather map's colour at night.
constexpr DemoHour kDemoDay[24] = {
    {kNightAmbient, kNightDiffuse, kMoon, 270.0f, 45, 18}, // 0
    {kNightAmbient, kNightDiffuse, kMoon, 255.0f, 45, 18}, // 1
    {kNightAmbient, kNightDiffuse, kMoon, 240.0f, 45, 18}, // 2
    {0xFF1C2240, 0xFF404A70, kMoon, 225.0f, 45, 25},       // 3
    {0xFF2A2A44, 0xFF585878, 0xFFE0D8F0, 210.0f, 45, 35},  // 4
    {0xFF3A3040, 0xFF806A78, 0xFFF0D0C0, 195.0f, 45, 50},  // 5
    {0xFF4A3830, 0xFFE09060, 0xFFFFB070, 360.0f, 70, 75},  // 6, dawn
    {0xFF504038, 0xFFF0B080, 0xFFFFC890, 345.0f, 60, 85},  // 7
    {0xFF585048, 0xFFF8D8B0, 0xFFFFE8C0, 330.0f, 55, 95},  // 8
    {0xFF5C5854, 0xFFFCF0E0, 0xFFFFF8E8, 315.0f, 50, 100}, // 9
    {0xFF606060, 0xFFFFFFFF, 0xFFFFFFF0, 300.0f, 50, 100}, // 10
    {0xFF646464, 0xFFFFFFFF, 0xFFFFFFF8, 285.0f, 50, 100}, // 11
    {0xFF686868, 0xFFFFFFFF, 0xFFFFFFFF, 270.0f, 50, 100}, // 12, noon
    {0xFF646464, 0xFFFFFFFF, 0xFFFFFFF8, 255.0f, 50, 100}, // 13
    {0xFF606060, 0xFFFFFCF4, 0xFFFFFFF0, 240.0f, 50, 100}, // 14
    {0xFF5C5854, 0xFFFCF0E0, 0xFFFFF8E0, 225.0f, 50, 100}, // 15
    {0xFF585048, 0xFFF8D8B0, 0xFFFFE0B0, 210.0f, 55, 95},  // 16
    {0xFF504038, 0xFFF0A070, 0xFFFFB070, 195.0f, 60, 85},  // 17
    {0xFF483028, 0xFFD07050, 0xFFFF8050, 180.0f, 70, 75},  // 18, dusk
    {0xFF30283C, 0xFF704C60, 0xFFE0C8D0, 345.0f, 45, 50},  // 19
    {0xFF242440, 0xFF50507A, 0xFFD8D8F0, 330.0f, 45, 35},  // 20
    {0xFF1C2040, 0xFF404870, kMoon, 315.0f, 45, 25},       // 21
    {kNightAmbient, kNightDiffuse, kMoon, 300.0f, 45, 18}, // 22
    {kNightAmbient, kNightDiffuse, kMoon, 285.0f, 45, 18}, // 23
};

// The light's tilt: how high the sun or moon stands at its highest.
constexpr float kDemoTilt = 45.0f;

WeatherState demoState(int ambient, int sky, int cloud, int diffuse, int rain, int sunAlpha, float speedScale,
                       float period) {
    WeatherState state;
    state.ambientPercent = ambient;
    state.skyPercent = sky;
    state.cloudValue = cloud;
    state.diffusePercent = diffuse;
    state.rainValue = rain;
    state.sunAlpha = sunAlpha;
    for (int layer = 0; layer < kCloudLayers; ++layer) {
        state.cloudSpeed[layer] = 0.001f * static_cast<float>(layer + 1) * speedScale;
        state.cloudPeriod[layer] = period;
    }
    return state;
}

// Clamping has to come before the cast, since converting a float outside the byte's range is
// undefined. The fraction is dropped, so 127.9 becomes 127.
uint8_t channel(float value) {
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

} // namespace

// Current and NoClouds each start with their own magic, while Oldest starts directly with the
// first key. The same layout value must steer the magic, the keys and the states, or a reader
// would lose its place.
std::vector<uint8_t> encodeTimeSettings(const Weather& weather, TimeLayout layout) {
    ByteSink out;
    if (layout == TimeLayout::Current) {
        out.u32(Weather::kMagic);
    } else if (layout == TimeLayout::NoClouds) {
        out.u32(Weather::kMagicNoClouds);
    }
    for (const HourKey& key : weather.keys) {
        putKey(out, key, layout != TimeLayout::Oldest);
    }
    for (const WeatherState& state : weather.states) {
        putState(out, state, layout);
    }
    return out.take();
}

// Overwrites every hour key and states 0 to 5. kDemoDay is indexed directly by hour, so kHourKeys
// may not exceed its 24 rows.
void setDemoWeather(Weather& weather) {
    for (int hour = 0; hour < kHourKeys; ++hour) {
        const DemoHour& demo = kDemoDay[hour];
        weather.keys[hour] = {demo.ambient, demo.diffuse, demo.sun,       demo.angle,
                              kDemoTilt,    demo.sunSize, demo.fogPercent};
    }
    weather.states[0] = demoState(100, 100, 200, 100, 0, 255, 1.0f, 6.0f); // clear
    weather.states[1] = demoState(80, 70, 120, 70, 0, 150, 1.5f, 5.0f);    // cloudy
    weather.states[2] = demoState(70, 60, 90, 60, 40, 90, 2.0f, 4.0f);     // light rain
    weather.states[3] = demoState(55, 45, 60, 45, 110, 30, 3.0f, 3.0f);    // heavy rain
    weather.states[4] = demoState(90, 90, 150, 75, 0, 110, 0.5f, 8.0f);    // misty
    weather.states[5] = demoState(40, 30, 30, 35, 140, 0, 4.0f, 2.0f);     // storm
}

// Writes an 18-byte header and then the bare pixels. Any depth but 32 produces three bytes a
// pixel, so bits should be 24 or 32. Width and height must fit in 16 bits, and argb must hold
// width * height texels with the top row first.
std::vector<uint8_t> encodeWeatherMapTga(const EMFPicture& picture, int bits, bool topFirst) {
    ByteSink out;
    // No identification text and no colour map; the nine zeros further down are the empty colour
    // map description and the picture's origin.
    out.zeros(2);
    out.u8(2); // uncompressed true colour
    out.zeros(9);
    out.u16(static_cast<uint16_t>(picture.width));
    out.u16(static_cast<uint16_t>(picture.height));
    out.u8(static_cast<uint8_t>(bits));
    // The low bits give the number of alpha bits and 0x20 marks the top row as stored first: 32
    // bits with the top first gives 0x28, 24 bits from the bottom gives 0.
    out.u8(static_cast<uint8_t>((bits == 32 ? 8 : 0) | (topFirst ? 0x20 : 0)));
    for (uint32_t stored = 0; stored < picture.height; ++stored) {
        // For bottom-up storage the rows are read in reverse: with a height of 4, stored row 0 is
        // picture row 3.
        const uint32_t row = topFirst ? stored : picture.height - 1 - stored;
        for (uint32_t x = 0; x < picture.width; ++x) {
            const uint32_t texel = picture.argb[static_cast<size_t>(row) * picture.width + x];
            // TGA wants blue, green, red and then alpha, which is the ARGB value from its lowest
            // byte up.
            out.u8(static_cast<uint8_t>(texel));
            out.u8(static_cast<uint8_t>(texel >> 8));
            out.u8(static_cast<uint8_t>(texel >> 16));
            if (bits == 32) {
                out.u8(static_cast<uint8_t>(texel >> 24));
            }
        }
    }
    return out.take();
}

// The lake is a rectangle given as low x, low z, high x, high z. Its clearing is a circle of half
// the longer side plus 40: sides of 100 and 60 give a radius of 90. Both world sizes must be above
// zero, as they are divided by.
EMFPicture demoWeatherMap(uint32_t size, float worldX, float worldZ, const float lake[4]) {
    EMFPicture picture{size, size, std::vector<uint32_t>(static_cast<size_t>(size) * size)};
    const float lakeX = 0.5f * (lake[0] + lake[2]);
    const float lakeZ = 0.5f * (lake[1] + lake[3]);
    const float lakeRadius = 0.5f * std::max(lake[2] - lake[0], lake[3] - lake[1]) + 40.0f;
    for (uint32_t row = 0; row < size; ++row) {
        // Row 0 is the top of the picture: the far end of the map in z.
        const float z = (static_cast<float>(size - 1 - row) + 0.5f) / static_cast<float>(size) * worldZ;
        for (uint32_t column = 0; column < size; ++column) {
            // The added half samples the texel's centre: with size 4 and worldX 400, the columns
            // lie at 50, 150, 250 and 350.
            const float x = (static_cast<float>(column) + 0.5f) / static_cast<float>(size) * worldX;
            const float distance = std::hypot(x - lakeX, z - lakeZ);
            // Falls evenly from 1 at the lake's centre to 0 at the radius and beyond; it thins the
            // alpha and brightens the colour.
            const float nearLake = std::clamp(1.0f - distance / lakeRadius, 0.0f, 1.0f);
            // The fog turns from a cool blue-grey in the west to a warmer grey in the east.
            const float east = x / worldX;
            // One full sine wave over the map's depth, swinging by 30 around 160: 190 at a quarter
            // of worldZ, 130 at three quarters.
            const float density = 160.0f + 60.0f * std::sin(z / worldZ * 6.2831853f) * 0.5f;
            const uint8_t alpha = channel(density * (1.0f - nearLake));
            const uint8_t red = channel(120.0f + 60.0f * east + 70.0f * nearLake);
            const uint8_t green = channel(140.0f + 30.0f * east + 70.0f * nearLake);
            const uint8_t blue = channel(175.0f - 20.0f * east + 60.0f * nearLake);
            // Alpha is widened to unsigned first because a byte shifted by 24 as a plain int could
            // run into the sign bit; the lower channels cannot.
            picture.argb[static_cast<size_t>(row) * size + column] =
                (static_cast<uint32_t>(alpha) << 24) | (red << 16) | (green << 8) | blue;
        }
    }
    return picture;
}
