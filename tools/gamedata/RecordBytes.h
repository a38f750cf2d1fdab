#pragma once
// Fixed text fields and appended little-endian numbers of the game-data records our writers produce.

#include "engine/LittleEndian.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The text, cut to leave a terminating zero inside a field of `size` bytes (the rest stays zero).
inline void putText(uint8_t* p, const std::string& text, size_t size) {
    const size_t n = text.size() < size ? text.size() : size - 1;
    std::memcpy(p, text.data(), n);
}

// The text cut to a field of `size` bytes, without a terminator when it fills the field.
inline void putField(uint8_t* p, const std::string& text, size_t size) {
    std::memcpy(p, text.data(), text.size() < size ? text.size() : size);
}

// The start of a server message: the type byte, then four bytes the client does not read.
inline std::vector<uint8_t> messageHeader(uint8_t type) {
    std::vector<uint8_t> out(5, 0);
    out[0] = type;
    return out;
}

// Little-endian numbers appended to a growing record.
inline void appendInt32(std::vector<uint8_t>& out, int32_t value) {
    out.resize(out.size() + 4);
    writeLeI32(out.data() + out.size() - 4, value);
}

inline void appendU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void appendFloat(std::vector<uint8_t>& out, float value) {
    out.resize(out.size() + 4);
    writeLeF32(out.data() + out.size() - 4, value);
}
