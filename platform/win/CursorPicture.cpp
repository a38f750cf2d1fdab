/*
 * Parses the text form of a cursor or icon into ARGB pixels. Header lines are read word by word
 * until "pixels", filling the size, the hot spot and a palette indexed by letter; the lines after
 * it are then taken raw, one per row. Checks that depend on several header lines wait until the
 * header is complete, so those lines may come in any order and the last of a repeated kind wins.
 */
#include "platform/win/CursorPicture.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace {

constexpr int kMaxSide = 256;

// Splits the text into lines without their CR LF; bounded by the data.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        // A newline at the very end adds no empty line, while blank lines in between are kept and
        // would count as pixel rows.
        start = end + 1;
    }
    return lines;
}

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> result;
    size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) {
            ++pos;
        }
        size_t start = pos;
        while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') {
            ++pos;
        }
        if (pos > start) {
            result.push_back(line.substr(start, pos - start));
        }
    }
    return result;
}

bool parseNumber(std::string_view text, int base, uint32_t* value) {
    // Eight characters are at most 99999999 or FFFFFFFF, so the value fits 32 bits. The end test
    // below refuses leftovers such as "12x".
    if (text.empty() || text.size() > 8) {
        return false;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *value, base);
    return ec == std::errc() && end == text.data() + text.size();
}

bool fail(std::string* error, const std::string& reason) {
    *error = reason;
    return false;
}

} // namespace

bool parseCursorPicture(const unsigned char* data, size_t size, CursorPicture* picture, std::string* error) {
    *picture = CursorPicture();
    // Null data becomes an empty text, which fails later for its missing size.
    std::string_view text(reinterpret_cast<const char*>(data), data ? size : 0);
    std::vector<std::string_view> lines = splitLines(text);
    std::array<uint32_t, 256> palette{};
    std::array<bool, 256> defined{};
    // Its palette entry stays 0, fully transparent, unless a color line replaces it.
    defined['.'] = true;
    uint32_t width = 0, height = 0, hotX = 0, hotY = 0;
    size_t row = 0;
    for (; row < lines.size(); ++row) {
        std::vector<std::string_view> w = words(lines[row]);
        if (w.empty() || w[0][0] == '#') {
            continue;
        }
        if (w[0] == "pixels" && w.size() == 1) {
            // Steps past the keyword so that row is the index of the first pixel line. Without the
            // keyword the loop ends with row at the line count, and the row check below fails.
            ++row;
            break;
        }
        bool ok = false;
        if (w[0] == "size" && w.size() == 3) {
            ok = parseNumber(w[1], 10, &width) && parseNumber(w[2], 10, &height);
        } else if (w[0] == "hotspot" && w.size() == 3) {
            ok = parseNumber(w[1], 10, &hotX) && parseNumber(w[2], 10, &hotY);
        } else if (w[0] == "color" && w.size() == 3 && w[1].size() == 1 && w[2].size() == 8) {
            uint32_t rgba = 0;
            ok = parseNumber(w[2], 16, &rgba);
            auto letter = static_cast<unsigned char>(w[1][0]);
            // For example 11223344 becomes 0x00112233 | 0x44000000 = 0x44112233.
            palette[letter] = (rgba >> 8) | (rgba << 24); // RRGGBBAA to AARRGGBB
            defined[letter] = true;
        }
        if (!ok) {
            *picture = CursorPicture();
            return fail(error, "bad line " + std::to_string(row + 1));
        }
    }
    // Without a size line both values are still 0 and are refused here.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) {
        return fail(error, "size missing or outside 1 to 256");
    }
    if (hotX >= width || hotY >= height) {
        return fail(error, "hot spot outside the picture");
    }
    // Only a shortage is refused; lines after the last needed row are ignored.
    if (lines.size() - std::min(row, lines.size()) < height) {
        return fail(error, "fewer pixel rows than the height");
    }
    // The pixels are collected apart and moved over at the end, so a bad row leaves the caller's
    // picture empty.
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y) {
        std::string_view line = lines[row + y];
        // The row is not split into words, so a trailing blank makes it too long.
        if (line.size() != width) {
            return fail(error, "pixel row " + std::to_string(y + 1) + " is not the width");
        }
        for (char c : line) {
            auto letter = static_cast<unsigned char>(c);
            if (!defined[letter]) {
                return fail(error, std::string("undefined colour letter '") + c + "'");
            }
            pixels.push_back(palette[letter]);
        }
    }
    picture->width = static_cast<int>(width);
    picture->height = static_cast<int>(height);
    picture->hotX = static_cast<int>(hotX);
    picture->hotY = static_cast<int>(hotY);
    picture->pixels = std::move(pixels);
    return true;
}
