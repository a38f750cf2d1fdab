/*
 * Rounds a version to two fixed decimals, so 1.5 becomes "1.50".
 */
#include "engine/ClientVersion.h"

#include <charconv>

std::string formatClientVersion(double version) {
    char text[32];
    auto result = std::to_chars(text, text + sizeof(text), version, std::chars_format::fixed, 2);
    return std::string(text, result.ptr);
}
