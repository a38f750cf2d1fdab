#pragma once
// The game's random numbers: the 15-bit linear congruential generator of the original C run-time,
// one state for the whole process. Game code calls these, never the C library's rand.

constexpr int CRT_RAND_MAX = 0x7FFF;

// Returns 0 to 32767: state = state * 214013 + 2531011, result = (state >> 16) & 0x7FFF.
int crtRand();
void crtSrand(unsigned int seed);
