// Resampling of 32-bit ARGB images for the texture loaders. Point sampling takes the nearest pixel;
// the linear filter samples bilinearly at the target pixel's centre; the triangle and box filters
// average the whole footprint when shrinking (and sample bilinearly when growing). Samples beyond an
// edge wrap around, or mirror back with the mirror flags.

#include "platform/d3dx/D3DXPixels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

int edgeIndex(int i, int size, bool mirror) {
    if (mirror) {
        // Reflect across the edge: -1 -> 0, size -> size - 1, with period 2 x size.
        const int period = 2 * size;
        int m = ((i % period) + period) % period;
        return m < size ? m : period - 1 - m;
    }
    return ((i % size) + size) % size;
}

struct Accum {
    float a = 0, r = 0, g = 0, b = 0;

    void add(uint32_t p, float w) {
        a += w * static_cast<float>((p >> 24) & 0xFF);
        r += w * static_cast<float>((p >> 16) & 0xFF);
        g += w * static_cast<float>((p >> 8) & 0xFF);
        b += w * static_cast<float>(p & 0xFF);
    }
    uint32_t pixel(float total) const {
        auto channel = [total](float v) {
            return static_cast<uint32_t>(std::clamp(v / total + 0.5f, 0.0f, 255.0f));
        };
        return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
    }
};

D3DXArgbImage copyOverlap(const D3DXArgbImage& src, UINT width, UINT height) {
    D3DXArgbImage out(width, height);
    for (UINT y = 0; y < std::min(height, src.height); ++y) {
        for (UINT x = 0; x < std::min(width, src.width); ++x) {
            out.at(x, y) = src.at(x, y);
        }
    }
    return out;
}

D3DXArgbImage point(const D3DXArgbImage& src, UINT width, UINT height) {
    D3DXArgbImage out(width, height);
    for (UINT y = 0; y < height; ++y) {
        const auto sy = static_cast<UINT>(static_cast<uint64_t>(y) * src.height / height);
        for (UINT x = 0; x < width; ++x) {
            out.at(x, y) = src.at(static_cast<UINT>(static_cast<uint64_t>(x) * src.width / width), sy);
        }
    }
    return out;
}

// A target column's (or row's) two source samples, after the edge rule, and their weights.
struct LinearTap {
    UINT nearIndex = 0;
    UINT farIndex = 0;
    float nearWeight = 0;
    float farWeight = 0;
};

// The taps of every target column (or row): each samples at its centre, (i + 0.5) x scale - 0.5.
std::vector<LinearTap> linearTaps(UINT target, UINT source, bool mirror) {
    std::vector<LinearTap> taps(target);
    const float scale = static_cast<float>(source) / static_cast<float>(target);
    const int size = static_cast<int>(source);
    for (UINT i = 0; i < target; ++i) {
        const float f = (static_cast<float>(i) + 0.5f) * scale - 0.5f;
        const float f0 = std::floor(f);
        const float t = f - f0;
        const int i0 = static_cast<int>(f0);
        taps[i] = {static_cast<UINT>(edgeIndex(i0, size, mirror)),
                   static_cast<UINT>(edgeIndex(i0 + 1, size, mirror)), 1 - t, t};
    }
    return taps;
}

// The edge rule and the weights are worked out once a column and once a row.
D3DXArgbImage bilinear(const D3DXArgbImage& src, UINT width, UINT height, bool mirrorU, bool mirrorV) {
    D3DXArgbImage out(width, height);
    const std::vector<LinearTap> columns = linearTaps(width, src.width, mirrorU);
    const std::vector<LinearTap> rows = linearTaps(height, src.height, mirrorV);
    for (UINT y = 0; y < height; ++y) {
        const LinearTap& row = rows[y];
        for (UINT x = 0; x < width; ++x) {
            const LinearTap& column = columns[x];
            Accum acc;
            acc.add(src.at(column.nearIndex, row.nearIndex), column.nearWeight * row.nearWeight);
            acc.add(src.at(column.farIndex, row.nearIndex), column.farWeight * row.nearWeight);
            acc.add(src.at(column.nearIndex, row.farIndex), column.nearWeight * row.farWeight);
            acc.add(src.at(column.farIndex, row.farIndex), column.farWeight * row.farWeight);
            out.at(x, y) = acc.pixel(1.0f);
        }
    }
    return out;
}

// Area average: each target pixel covers a rectangle of the source, weighted by overlap.
D3DXArgbImage box(const D3DXArgbImage& src, UINT width, UINT height) {
    D3DXArgbImage out(width, height);
    const double sx = static_cast<double>(src.width) / width;
    const double sy = static_cast<double>(src.height) / height;
    for (UINT y = 0; y < height; ++y) {
        const double top = y * sy, bottom = (y + 1) * sy;
        for (UINT x = 0; x < width; ++x) {
            const double left = x * sx, right = (x + 1) * sx;
            Accum acc;
            float total = 0;
            for (auto py = static_cast<UINT>(top); py < src.height && py < bottom; ++py) {
                const double hy = std::min<double>(py + 1, bottom) - std::max<double>(py, top);
                for (auto px = static_cast<UINT>(left); px < src.width && px < right; ++px) {
                    const double wx = std::min<double>(px + 1, right) - std::max<double>(px, left);
                    const auto weight = static_cast<float>(wx * hy);
                    acc.add(src.at(px, py), weight);
                    total += weight;
                }
            }
            out.at(x, y) = total > 0 ? acc.pixel(total) : 0;
        }
    }
    return out;
}

} // namespace

D3DXArgbImage d3dxResample(const D3DXArgbImage& source, UINT width, UINT height, DWORD filter) {
    if (filter == D3DX_DEFAULT) {
        filter = D3DX_FILTER_TRIANGLE;
    }
    const DWORD base = filter & 0xFF;
    if (base == D3DX_FILTER_NONE || source.width == 0 || source.height == 0) {
        return copyOverlap(source, width, height);
    }
    if (width == source.width && height == source.height) {
        return source;
    }
    const bool mirrorU = filter & D3DX_FILTER_MIRROR_U;
    const bool mirrorV = filter & D3DX_FILTER_MIRROR_V;
    switch (base) {
    case D3DX_FILTER_POINT:
        return point(source, width, height);
    case D3DX_FILTER_LINEAR:
        return bilinear(source, width, height, mirrorU, mirrorV);
    default:
        if (width <= source.width && height <= source.height) {
            return box(source, width, height);
        }
        return bilinear(source, width, height, mirrorU, mirrorV);
    }
}
