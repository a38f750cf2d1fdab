#pragma once
// Little-endian writers of the test server's builders: each appends its value to the bytes.

#include "tools/testserver/ServerFraming.h"

#include <cstdint>
#include <cstring>

namespace testserver {

inline void put8(Bytes& out, uint8_t value) {
    out.push_back(value);
}

inline void putLe(Bytes& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

inline void put16(Bytes& out, uint16_t value) {
    putLe(out, value, 2);
}

inline void put24(Bytes& out, uint32_t value) {
    putLe(out, value, 3);
}

inline void put32(Bytes& out, int32_t value) {
    putLe(out, static_cast<uint32_t>(value), 4);
}

inline void putF32(Bytes& out, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    putLe(out, bits, 4);
}

} // namespace testserver
