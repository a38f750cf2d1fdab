#pragma once
// The "[SoundSettings]" keys of "config.ini" into g_aSoundSettings (sound/SoundSettings.h).

#include <string_view>

// Reads "config.ini" of the game directory; false (every setting left as it was) when the file cannot
// be opened, else true.
bool readSoundConfig();

// For each key in the order of the settings ("MusicVolume= ", "SoundVolume= ", "SoundFXVolume= ",
// "3DSound= ", "Sensitive= "): finds the key text anywhere in the text, then the next "= " from there,
// and reads a word and a decimal integer after it. A missing key, or no number where one should be,
// leaves the setting as it was; the three volumes are kept within 0 to 100.
void readSoundConfigText(std::string_view text);
