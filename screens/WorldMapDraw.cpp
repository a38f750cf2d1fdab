#include "screens/WorldMapDraw.h"

#include "platform/sys/CrtRand.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTwoPi = 2.0f * kPi;
// A difference of exactly pi turns by a little more than pi, so that it has a direction.
constexpr float kHalfTurnAndABit = 3.1515927f;
// The compass strip: a heading's place in the picture.
constexpr float kStripPerRadian = 0.15915494f;
constexpr float kStripOrigin = 0.5f - 0.17857143f;
// The world map's mean reads four pixels: an index from here on would read past the image.
constexpr uint32_t kFirstIndexPastImage = 0x3FF7FF;
constexpr uint32_t kBlackTexel16 = 0xF000;
// The marker's six texels about its texel draw nothing from this far outside the texture on.
constexpr float kMarkerMargin = 8.0f;

// One image value as a texel: 16-bit its top four bits as alpha over black, 32-bit the whole as alpha.
uint32_t valueTexel(int value, bool wide) {
    return wide ? static_cast<uint32_t>(value) << 24 : static_cast<uint32_t>(value & 0xF0) << 8;
}

int noise() {
    return crtRand() % 255;
}

// The marker: a square of six texels in the marker colour with a hole of `hole` texels cleared.
void drawMarker(const MapTexels& texels, int rows, const MapPlace& place, D3DCOLOR markerColor, int hole) {
    const uint32_t outer = texels.wide ? markerColor : kBlackTexel16;
    const int u = place.markerColumn;
    const int w = place.markerRow;
    for (int row = std::max(w - 2, 0); row <= std::min(w + 3, rows - 1); ++row) {
        for (int column = std::max(u - 2, 0); column <= std::min(u + 3, kMapTextureWidth - 1); ++column) {
            const bool inHole =
                column > u - hole && column < u + hole + 1 && row > w - hole && row < w + hole + 1;
            texels.Set(column, row, inHole ? 0 : outer);
        }
    }
}

} // namespace

void turnCompass(CompassMotion& motion, float h, float seconds) {
    float e = h - motion.heading;
    if (std::fabs(e) > kPi) {
        e += e > 0.0f ? -kTwoPi : kTwoPi;
    }
    if (e == kPi) {
        e = kHalfTurnAndABit;
    }
    motion.targetSpeed = 5.0f * e;
    motion.heading += seconds * motion.speed;
    motion.speed += seconds * (motion.targetSpeed - 2.0f * motion.speed);
    motion.speed = std::min(motion.speed, kPi);
    motion.heading = std::fmod(motion.heading, kTwoPi);
}

float compassStripLeft(float heading) {
    return heading * kStripPerRadian + kStripOrigin;
}

FRect worldMapTexCoords(float c, float d, float zoom) {
    const float scale = std::max(zoom, 1.0f);
    const float inverse = 1.0f / scale;
    const float o = std::clamp(zoom, 0.0f, 1.0f);
    const float across = inverse * (1.0f - c + std::trunc(c)) / static_cast<float>(kMapTextureWidth);
    const float down = inverse * (1.0f - d + std::trunc(d)) / static_cast<float>(kWorldMapRows);
    return FRect{1.0f - o - across, o - 1.0f - down, o - across, -o - down};
}

// A point of no number (NaN, or infinity at a zoom of no scale) counts as 0; a marker far outside the
// texture is held a little outside it, where it draws nothing, so that its texel fits an int.
MapPlace placeMap(float c, float d, float inverse, float halfWidth, float halfHeight) {
    const float size = static_cast<float>(kWorldImageSize);
    const auto hold = [inverse, size](float point, float half, int* marker) {
        const float scaled = inverse * point;
        const float value = std::isnan(scaled) ? 0.0f : scaled;
        float held = std::max(value, half);
        held = std::min(held, size * inverse - half);
        const float offset =
            std::clamp(std::trunc(value - held + half), -kMarkerMargin, 2.0f * half + kMarkerMargin);
        *marker = held == value ? static_cast<int>(half) : static_cast<int>(offset);
        return held;
    };
    MapPlace place;
    place.x = hold(c, halfWidth, &place.markerColumn);
    place.y = hold(d, halfHeight, &place.markerRow);
    return place;
}

void MapTexels::Set(int column, int row, uint32_t texel) const {
    uint8_t* line = bits + static_cast<ptrdiff_t>(row) * pitch;
    if (wide) {
        reinterpret_cast<uint32_t*>(line)[column] = texel;
    } else {
        reinterpret_cast<uint16_t*>(line)[column] = static_cast<uint16_t>(texel);
    }
}

void fillWorldMap(const uint8_t* image, const MapPlace& place, float zoom, const MapTexels& texels,
                  D3DCOLOR markerColor) {
    const float scale = std::max(zoom, 1.0f);
    const auto size = static_cast<float>(kWorldImageSize);
    for (int row = 0; row < kWorldMapRows; ++row) {
        const float p = (static_cast<float>(row) + place.y - 64.0f) * scale;
        // In floats, so that a far place or a large zoom gives an index past the image, not an overflow.
        const float imageRow = (size - std::trunc(p)) * size;
        for (int column = 0; column < kMapTextureWidth; ++column) {
            const float n = (static_cast<float>(column) + place.x - 128.0f) * scale;
            const float index = imageRow + n;
            int v = 0;
            // The index as the unsigned number it is cut to: a negative one lies past the image too.
            if (index > -1.0f && index < static_cast<float>(kFirstIndexPastImage)) {
                const auto i = static_cast<size_t>(static_cast<int>(index));
                const int sum =
                    image[i] + image[i + 1] + image[i + kWorldImageSize] + image[i + kWorldImageSize + 1];
                v = std::min(static_cast<int>(0.25f * static_cast<float>(sum)), 255);
            } else {
                v = noise();
            }
            texels.Set(column, row, valueTexel(255 - v, texels.wide));
        }
    }
    drawMarker(texels, kWorldMapRows, place, markerColor, 1);
}

void fillTacticMap(const uint8_t* image, const MapPlace& place, float zoom, const MapTexels& texels,
                   D3DCOLOR markerColor) {
    const float scale = std::max(zoom, 1.0f);
    const auto size = static_cast<float>(kWorldImageSize);
    for (int row = 0; row < kTacticMapRows; ++row) {
        const float p = (static_cast<float>(row) + place.y - 128.0f) * scale;
        for (int column = 0; column < kMapTextureWidth; ++column) {
            const float n = (static_cast<float>(column) + place.x - 128.0f) * scale;
            int value = 0;
            // Row 2048 - trunc(p) lies inside only from p = 1 on.
            if (n >= 0.0f && n < size && p >= 1.0f && p < size) {
                const int imageRow = kWorldImageSize - static_cast<int>(p);
                value = 255 - image[static_cast<size_t>(imageRow) * kWorldImageSize + static_cast<size_t>(n)];
            } else {
                value = noise();
            }
            texels.Set(column, row, valueTexel(value, texels.wide));
        }
    }
    drawMarker(texels, kTacticMapRows, place, markerColor, texels.wide ? 2 : 1);
}

int tacticMapIndex(float x, float z, const MapPlace& place, float inverse) {
    const float row = std::trunc(z * kWorldMapScale * inverse - place.y + 128.0f);
    const float column = std::trunc(x * kWorldMapScale * inverse - place.x + 128.0f);
    const float index = row * 256.0f + column;
    // Far creatures lie outside; the cut keeps the number inside int's range.
    return index >= 0.0f && index < 65536.0f ? static_cast<int>(index) : -1;
}

void stampCreature(const MapTexels& texels, int index) {
    constexpr int kTexels = kMapTextureWidth * kTacticMapRows;
    if (index < 0 || index >= kTexels) {
        return;
    }
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= dy; ++dx) {
            const int texel = index + 256 * dy + dx;
            if (texel < 0 || texel >= kTexels) {
                continue;
            }
            const bool edge = dx == -2 || dx == dy || dy == 2;
            texels.Set(texel % kMapTextureWidth, texel / kMapTextureWidth,
                       edge || texels.wide ? 0 : kBlackTexel16);
        }
    }
}
