// Resampling of 32-bit ARGB images for the texture loaders. Point sampling takes the nearest pixel;
// the linear filter samples bilinearly at the target pixel's centre; the triangle and box filters
// average the whole footprint when shrinking (and sample bilinearly when growing). Samples beyond an
// edge wrap around, or mirror back with the mirror flags.

#include "platform/d3dx/D3DXPixels.h"

#include <algorithm>
#include <cmath>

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

uint32_t bilinearAt(const D3DXArgbImage& src, float fx, float fy, bool mirrorU, bool mirrorV) {
    const float x0f = std::floor(fx), y0f = std::floor(fy);
    const float tx = fx - x0f, ty = fy - y0f;
    const int x0 = static_cast<int>(x0f), y0 = static_cast<int>(y0f);
    const int w = static_cast<int>(src.width), h = static_cast<int>(src.height);
    Accum acc;
    for (int dy = 0; dy < 2; ++dy) {
        const float wy = dy ? ty : 1 - ty;
        const auto sy = static_cast<UINT>(edgeIndex(y0 + dy, h, mirrorV));
        for (int dx = 0; dx < 2; ++dx) {
            const float wx = dx ? tx : 1 - tx;
            acc.add(src.at(static_cast<UINT>(edgeIndex(x0 + dx, w, mirrorU)), sy), wx * wy);
        }
    }
    return acc.pixel(1.0f);
}

D3DXArgbImage bilinear(const D3DXArgbImage& src, UINT width, UINT height, bool mirrorU, bool mirrorV) {
    D3DXArgbImage out(width, height);
    const float sx = static_cast<float>(src.width) / static_cast<float>(width);
    const float sy = static_cast<float>(src.height) / static_cast<float>(height);
    for (UINT y = 0; y < height; ++y) {
        const float fy = (static_cast<float>(y) + 0.5f) * sy - 0.5f;
        for (UINT x = 0; x < width; ++x) {
            const float fx = (static_cast<float>(x) + 0.5f) * sx - 0.5f;
            out.at(x, y) = bilinearAt(src, fx, fy, mirrorU, mirrorV);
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
