#pragma once
// Truncation toward zero into the int32 range: the game's float-to-integer conversions of data and
// server values, which must not leave the range (values beyond it are clamped, NaN gives 0).

#include <cstdint>

inline int32_t truncateToInt32(double value) {
    if (!(value == value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return INT32_MAX;
    }
    if (value <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}
