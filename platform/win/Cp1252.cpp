#include "platform/win/Cp1252.h"

namespace {

// Bytes 0x80 to 0x9F; 0 marks the unassigned ones.
constexpr char32_t kHighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at text[pos]; returns the bytes used (at least 1) and -1 in *codePoint when
// the sequence is malformed, overlong, a surrogate or beyond U+10FFFF.
size_t decodeUtf8(std::string_view text, size_t pos, long* codePoint) {
    auto byte = static_cast<unsigned char>(text[pos]);
    *codePoint = -1;
    if (byte < 0x80) {
        *codePoint = byte;
        return 1;
    }
    size_t length = 0;
    long value = 0;
    long minimum = 0;
    if ((byte & 0xE0) == 0xC0) {
        length = 2;
        value = byte & 0x1F;
        minimum = 0x80;
    } else if ((byte & 0xF0) == 0xE0) {
        length = 3;
        value = byte & 0x0F;
        minimum = 0x800;
    } else if ((byte & 0xF8) == 0xF0) {
        length = 4;
        value = byte & 0x07;
        minimum = 0x10000;
    } else {
        return 1;
    }
    for (size_t i = 1; i < length; ++i) {
        if (pos + i >= text.size()) {
            return i;
        }
        auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            return i;
        }
        value = (value << 6) | (next & 0x3F);
    }
    bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    if (value >= minimum && value <= 0x10FFFF && !surrogate) {
        *codePoint = value;
    }
    return length;
}

void appendUtf8(std::string* out, char32_t cp) {
    if (cp < 0x80) {
        out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

} // namespace

char32_t unicodeOfCp1252(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        char32_t cp = kHighControls[byte - 0x80];
        return cp ? cp : kReplacement;
    }
    return byte;
}

int cp1252OfUnicode(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<int>(codePoint);
    }
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] != 0 && kHighControls[i] == codePoint) {
            return 0x80 + i;
        }
    }
    return -1;
}

std::string cp1252FromUtf8(std::string_view utf8) {
    std::string out;
    size_t pos = 0;
    while (pos < utf8.size()) {
        long cp = -1;
        pos += decodeUtf8(utf8, pos, &cp);
        if (cp < 0) {
            continue;
        }
        int byte = cp1252OfUnicode(static_cast<char32_t>(cp));
        if (byte >= 0) {
            out.push_back(static_cast<char>(byte));
        }
    }
    return out;
}

std::string utf8FromCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        appendUtf8(&out, unicodeOfCp1252(static_cast<unsigned char>(c)));
    }
    return out;
}
