#pragma once
// Render states that take a float (point sizes and scale factors) carry its bits in a DWORD.

#include "platform/d3d8/d3d8.h"

#include <cstring>

inline DWORD floatBits(float value) {
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}
