#pragma once
// Fixed text fields of the game-data records our writers produce (numbers: engine/LittleEndian.h).

#include "engine/LittleEndian.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The text, cut to leave a terminating zero inside a field of `size` bytes (the rest stays zero).
inline void putText(uint8_t* p, const std::string& text, size_t size) {
    const size_t n = text.size() < size ? text.size() : size - 1;
    std::memcpy(p, text.data(), n);
}
