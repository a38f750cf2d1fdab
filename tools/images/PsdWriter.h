#pragma once
// Writes small layered PSD files (8-bit RGB, one value a channel a layer) for the tests, fuzz seeds and
// the demo's race images.

#include <cstdint>
#include <string>
#include <vector>

struct PsdTestLayer {
    int top, left, bottom, right;
    std::string name;
    uint8_t alpha, red, green, blue; // one value for every pixel
    bool packBits = false;
};

inline void psdPut(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

inline std::vector<uint8_t> makePsd(int width, int height, const std::vector<PsdTestLayer>& layers,
                                    bool negativeCount = false) {
    std::vector<uint8_t> out = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
    psdPut(out, 3, 2);
    psdPut(out, static_cast<uint32_t>(height), 4);
    psdPut(out, static_cast<uint32_t>(width), 4);
    psdPut(out, 8, 2);
    psdPut(out, 3, 2);
    psdPut(out, 0, 4); // colour mode data
    psdPut(out, 4, 4); // image resources
    psdPut(out, 0xDEADBEEF, 4);
    psdPut(out, 0, 4); // layer and mask information length
    psdPut(out, 0, 4); // layer info length
    const int count = static_cast<int>(layers.size());
    psdPut(out, static_cast<uint32_t>(negativeCount ? -count : count), 2);
    for (const PsdTestLayer& l : layers) {
        psdPut(out, static_cast<uint32_t>(l.top), 4);
        psdPut(out, static_cast<uint32_t>(l.left), 4);
        psdPut(out, static_cast<uint32_t>(l.bottom), 4);
        psdPut(out, static_cast<uint32_t>(l.right), 4);
        psdPut(out, 4, 2);
        for (int id : {-1, 0, 1, 2}) {
            psdPut(out, static_cast<uint32_t>(id), 2);
            psdPut(out, 0, 4);
        }
        out.insert(out.end(), {'8', 'B', 'I', 'M', 'n', 'o', 'r', 'm', 255, 0, 0, 0});
        const uint32_t extra = 4 + 4 + 1 + static_cast<uint32_t>(l.name.size()) + 3;
        psdPut(out, extra, 4);
        psdPut(out, 0, 4);
        psdPut(out, 0, 4);
        out.push_back(static_cast<uint8_t>(l.name.size()));
        out.insert(out.end(), l.name.begin(), l.name.end());
        out.insert(out.end(), {0, 0, 0});
    }
    for (const PsdTestLayer& l : layers) {
        const int w = l.right - l.left, h = l.bottom - l.top;
        if (w <= 0 || h <= 0) {
            continue; // bounds that hold no pixels get no channel data
        }
        for (uint8_t value : {l.alpha, l.red, l.green, l.blue}) {
            psdPut(out, l.packBits ? 1 : 0, 2);
            if (!l.packBits) {
                out.insert(out.end(), static_cast<size_t>(w * h), value);
                continue;
            }
            for (int row = 0; row < h; ++row) {
                psdPut(out, 2, 2);
            }
            for (int row = 0; row < h; ++row) {
                out.push_back(static_cast<uint8_t>(1 - w)); // a run of w bytes (w from 2 to 128)
                out.push_back(value);
            }
        }
    }
    return out;
}
