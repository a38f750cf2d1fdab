#pragma once
// Generated sounds of the demo game directory.

#include <cstdint>
#include <vector>

// A RIFF/WAVE file of 16-bit mono PCM: a sine tone with short fades at both ends (no clicks).
std::vector<uint8_t> makeToneWave(double frequency, int milliseconds, int sampleRate = 22050);
// The crackle of a fire: short random pops of noise over a quiet hiss (seeded, the same every time).
std::vector<uint8_t> makeCrackleWave(int milliseconds, int sampleRate = 22050);
