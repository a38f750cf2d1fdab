/*
 * Converts text between UTF-8 and Windows-1252, one character at a time. Both directions go
 * through Unicode code points and the shared byte table, and both treat the undefined bytes as
 * having no character. Input that cannot be converted never stops the conversion.
 */
#include "platform/win/Cp1252.h"

#include "platform/sys/Windows1252.h"

namespace {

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
        // A stray continuation byte or a lead byte of 0xF8 and above is skipped alone.
        return 1;
    }
    for (size_t i = 1; i < length; ++i) {
        if (pos + i >= text.size()) {
            return i;
        }
        auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            // The byte that broke the sequence is not consumed, so it is decoded afresh: C3 41
            // drops C3 and still yields "A".
            return i;
        }
        value = (value << 6) | (next & 0x3F);
    }
    bool surrogate = value >= 0xD800 && value <= 0xDFFF;
    // The minimum refuses overlong forms: C0 80 decodes to 0, below 0x80. The whole sequence is
    // consumed all the same.
    if (value >= minimum && value <= 0x10FFFF && !surrogate) {
        *codePoint = value;
    }
    return length;
}

// Three bytes are enough here, because the table's code points and U+FFFD all lie below 0x10000.
// U+20AC becomes E2 82 AC.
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
    return windows1252Defines(byte) ? windows1252ToUnicode(byte) : kReplacement;
}

int cp1252OfUnicode(char32_t codePoint) {
    uint8_t byte = 0;
    // The table also maps U+0081 to byte 0x81, so the second test is needed to refuse the
    // undefined bytes.
    if (!unicodeToWindows1252(codePoint, &byte) || !windows1252Defines(byte)) {
        return -1;
    }
    return byte;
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
    // A lower bound only: bytes from 0x80 up grow to two or three.
    out.reserve(text.size());
    for (char c : text) {
        appendUtf8(&out, unicodeOfCp1252(static_cast<unsigned char>(c)));
    }
    return out;
}
