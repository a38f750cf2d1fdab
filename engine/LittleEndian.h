#pragma once
// Little-endian fields of files and messages, read and written byte by byte: the one set of helpers
// for every layer.

#include <bit>
#include <cstdint>

inline uint16_t readLeU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t readLeU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline int32_t readLeI32(const uint8_t* p) {
    return static_cast<int32_t>(readLeU32(p));
}
inline float readLeF32(const uint8_t* p) {
    return std::bit_cast<float>(readLeU32(p));
}

inline void writeLeU32(uint8_t* p, uint32_t value) {
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}
inline void writeLeI32(uint8_t* p, int32_t value) {
    writeLeU32(p, static_cast<uint32_t>(value));
}
inline void writeLeF32(uint8_t* p, float value) {
    writeLeU32(p, std::bit_cast<uint32_t>(value));
}
