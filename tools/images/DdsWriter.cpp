/*
 * Turns ARGB pictures into DXT1 blocks and wraps the bytes of one level in a DDS header, all in
 * memory. encodeDxt1 walks the picture block by block and encodeBlock appends eight bytes for
 * each; makeDds then takes those bytes, or data the caller has already laid out, and puts 128
 * header bytes in front. Numbers are appended low byte first, as both layouts need, and no state
 * is kept between calls.
 */
#include "tools/images/DdsWriter.h"

#include <array>
#include <cstdlib>

namespace {

void put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

// Keeps the top 5, 6 and 5 bits of red, green and blue and cuts off the rest: 0xFFFF8040 becomes
// 0xFC08.
uint16_t toR5G6B5(uint32_t argb) {
    return static_cast<uint16_t>(((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F));
}

std::array<int, 3> channels565(uint16_t c) {
    int r = (c >> 11) & 0x1F;
    int g = (c >> 5) & 0x3F;
    int b = c & 0x1F;
    // The high bits are repeated in the low ones, so that 31 widens to 255 and not to 248.
    return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// Weights of 3, 6 and 1 give up to 2550; the sum is not scaled back, as it is only compared with
// other sums.
int luminance(uint32_t argb) {
    return static_cast<int>(((argb >> 16) & 0xFF) * 3 + ((argb >> 8) & 0xFF) * 6 + (argb & 0xFF));
}

// The four colours of a block in four-colour mode: c0, c1, 2/3 c0 + 1/3 c1, 1/3 c0 + 2/3 c1.
std::array<std::array<int, 3>, 4> palette(uint16_t c0, uint16_t c1) {
    std::array<int, 3> a = channels565(c0);
    std::array<int, 3> b = channels565(c1);
    std::array<std::array<int, 3>, 4> colours{a, b, a, a};
    for (int k = 0; k < 3; ++k) {
        colours[2][k] = (2 * a[k] + b[k]) / 3;
        colours[3][k] = (a[k] + 2 * b[k]) / 3;
    }
    return colours;
}

uint32_t nearest(const std::array<std::array<int, 3>, 4>& colours, uint32_t argb) {
    const int texel[3] = {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                          static_cast<int>(argb & 0xFF)};
    uint32_t best = 0;
    int bestDistance = 1 << 30;
    for (uint32_t i = 0; i < 4; ++i) {
        int distance = 0;
        for (int k = 0; k < 3; ++k) {
            distance += (colours[i][k] - texel[k]) * (colours[i][k] - texel[k]);
        }
        // The strict comparison gives a tie to the lowest index.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

void encodeBlock(const std::vector<uint32_t>& argb, uint32_t width, uint32_t x0, uint32_t y0,
                 std::vector<uint8_t>& out) {
    uint32_t bright = argb[y0 * width + x0];
    uint32_t dark = bright;
    for (uint32_t y = y0; y < y0 + 4; ++y) {
        for (uint32_t x = x0; x < x0 + 4; ++x) {
            uint32_t texel = argb[y * width + x];
            bright = luminance(texel) > luminance(bright) ? texel : bright;
            dark = luminance(texel) < luminance(dark) ? texel : dark;
        }
    }
    uint16_t c0 = toR5G6B5(bright);
    uint16_t c1 = toR5G6B5(dark);
    // In DXT1 the order of the end points chooses the mode: four colours need c0 above c1.
    // Luminance does not ensure that: pure green (0x07E0) is brighter than pure red (0xF800) but
    // smaller as a number. The swap must come before the palette is made, or the indices would
    // name the wrong colours.
    if (c0 < c1) {
        std::swap(c0, c1);
    }
    uint32_t indices = 0;
    // With equal end points every index stays 0, which is c0 in either mode.
    if (c0 != c1) {
        const auto colours = palette(c0, c1);
        for (uint32_t i = 0; i < 16; ++i) {
            // Texel 6 is row 1, column 2 and takes bits 12 and 13.
            indices |= nearest(colours, argb[(y0 + i / 4) * width + x0 + i % 4]) << (2 * i);
        }
    }
    out.push_back(static_cast<uint8_t>(c0));
    out.push_back(static_cast<uint8_t>(c0 >> 8));
    out.push_back(static_cast<uint8_t>(c1));
    out.push_back(static_cast<uint8_t>(c1 >> 8));
    put32(out, indices);
}

} // namespace

std::vector<uint8_t> makeDds(uint32_t width, uint32_t height, const char* fourCC,
                             const std::vector<uint8_t>& data, bool linearSize) {
    std::vector<uint8_t> out;
    put32(out, 0x20534444);
    put32(out, 124);
    put32(out, 0x1007 | (linearSize ? 0x80000 : 0));
    put32(out, height);
    put32(out, width);
    // The data size is written whether or not the linear-size flag is set.
    put32(out, static_cast<uint32_t>(data.size()));
    put32(out, 0);
    put32(out, 0);
    for (int i = 0; i < 11; ++i) {
        put32(out, 0);
    }
    put32(out, 32);
    put32(out, fourCC ? 4 : 0x41);
    put32(out,
          fourCC ? static_cast<uint32_t>(fourCC[0] | (fourCC[1] << 8) | (fourCC[2] << 16) | (fourCC[3] << 24))
                 : 0);
    put32(out, fourCC ? 0 : 32);
    put32(out, fourCC ? 0 : 0x00FF0000);
    put32(out, fourCC ? 0 : 0x0000FF00);
    put32(out, fourCC ? 0 : 0x000000FF);
    put32(out, fourCC ? 0 : 0xFF000000);
    for (int i = 0; i < 5; ++i) {
        put32(out, 0);
    }
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> encodeDxt1(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height) {
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(width / 4) * (height / 4) * 8);
    // Only whole blocks are encoded: a width of 10 gives two blocks a row.
    for (uint32_t y = 0; y + 4 <= height; y += 4) {
        for (uint32_t x = 0; x + 4 <= width; x += 4) {
            encodeBlock(argb, width, x, y, out);
        }
    }
    return out;
}
