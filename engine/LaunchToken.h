#pragma once
// The launch token: the text the launcher passes as the first argument, 16 uppercase hexadecimal
// digits of a 64-bit number fixed at build time.

#include <cstdint>

constexpr int kLaunchTokenLength = 16;

// Writes the number's sixteen 4-bit parts as "0"-"9", "A"-"F", most significant first, and a zero.
void formatLaunchToken(uint64_t number, char (&text)[kLaunchTokenLength + 1]);
// The build's number (the CMake cache variable VR_LAUNCH_NUMBER).
uint64_t launchNumber();
// True when the argument is exactly the build's token (byte for byte, so case matters).
bool isLaunchToken(const char* argument);
