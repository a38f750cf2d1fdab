/*
 * Copies the appearance record to and from a byte cursor, testing the remaining length first so
 * that a short buffer leaves both sides untouched.
 */
#include "logic/StatRecords.h"

#include <cstring>

bool SmallRecord::Write(uint8_t*& cursor, const uint8_t* end) const {
    if (end - cursor < static_cast<ptrdiff_t>(kSize)) {
        return false;
    }
    std::memcpy(cursor, aBytes, kSize);
    cursor += kSize;
    return true;
}

bool SmallRecord::Read(const uint8_t*& cursor, const uint8_t* end) {
    if (end - cursor < static_cast<ptrdiff_t>(kSize)) {
        return false;
    }
    std::memcpy(aBytes, cursor, kSize);
    cursor += kSize;
    return true;
}
