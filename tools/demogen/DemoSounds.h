#pragma once
// Generated sounds of the demo game directory.

#include <cstdint>
#include <string>
#include <vector>

// A RIFF/WAVE file of 16-bit mono PCM: a sine tone with short fades at both ends (no clicks).
std::vector<uint8_t> makeToneWave(double frequency, int milliseconds, int sampleRate = 22050);
// The creatures' event sounds by their file name: "step.wav" and "paw.wav" (short thumps), "swing.wav"
// (a swelling hiss), "cry.wav" (a falling tone), "growl.wav" (a rough low hum), "bite.wav" (a snap); an
// unknown name gives a short tone. Seeded: the same every time.
std::vector<uint8_t> makeCreatureSoundWave(const std::string& file, int sampleRate = 22050);
// The crackle of a fire: short random pops of noise over a quiet hiss (seeded, the same every time).
std::vector<uint8_t> makeCrackleWave(int milliseconds, int sampleRate = 22050);
// A loop of rain: filtered noise with drips, 0 a light patter, 1 steady rain, 2 a heavy downpour
// (seeded, the same every time).
std::vector<uint8_t> makeRainWave(int heaviness, int milliseconds, int sampleRate = 22050);
