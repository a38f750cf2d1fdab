/*
 * Loads the sound settings from the game's configuration text into the global settings array.
 * readSoundConfig reads the file into memory up to a size limit and hands it to
 * readSoundConfigText, which searches the whole text once per key. Each setting is written on its
 * own, so a bad or missing entry does not stop the others.
 */
#include "ui/SoundConfig.h"

#include "engine/GameDirectory.h"
#include "platform/sys/SysPath.h"
#include "sound/SoundSettings.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// "config.ini" is a few hundred bytes; anything past this is not read.
constexpr size_t kMaxConfigSize = 1 << 20;

// Indexed by setting number, so the order must match the settings. The "= " at the end is part of
// the match: "MusicVolume=80" without the blank is not found.
constexpr const char* kSoundKeys[SOUND_SETTING_COUNT] = {
    "MusicVolume= ", "SoundVolume= ", "SoundFXVolume= ", "3DSound= ", "Sensitive= "};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

size_t skipBlanks(std::string_view text, size_t at) {
    while (at < text.size() && isBlank(text[at])) {
        ++at;
    }
    return at;
}

// Skips one blank-separated word, then reads a decimal integer; false when there is none or it does
// not fit 32 bits.
bool readWordAndInteger(std::string_view text, size_t at, int32_t* value) {
    // For "= 80" the skipped word is the equals sign itself. Line ends count as blanks, so a
    // number may also stand on the next line.
    at = skipBlanks(text, at);
    while (at < text.size() && !isBlank(text[at])) {
        ++at;
    }
    at = skipBlanks(text, at);
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) {
        negative = text[at++] == '-';
    }
    constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
    int64_t number = 0;
    bool digits = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        digits = true;
        // Held just above the limit, so a long run of digits cannot overflow the 64 bits and still
        // fails the range test: -2147483648 passes, 2147483648 does not.
        number = std::min(number * 10 + (text[at] - '0'), kLimit + 1);
    }
    if (!digits || number > (negative ? kLimit : kLimit - 1)) {
        return false;
    }
    *value = static_cast<int32_t>(negative ? -number : number);
    return true;
}

bool isVolume(int setting) {
    return setting == SOUND_SETTING_MUSIC_VOLUME || setting == SOUND_SETTING_SOUND_VOLUME ||
           setting == SOUND_SETTING_FX_VOLUME;
}

} // namespace

void readSoundConfigText(std::string_view text) {
    for (int setting = 0; setting < SOUND_SETTING_COUNT; ++setting) {
        size_t key = text.find(kSoundKeys[setting]);
        if (key == std::string_view::npos) {
            continue;
        }
        size_t equals = text.find("= ", key);
        int32_t value = 0;
        if (equals == std::string_view::npos || !readWordAndInteger(text, equals, &value)) {
            continue;
        }
        // A volume of 150 becomes 100 and -5 becomes 0; the other settings are stored as read.
        g_aSoundSettings[setting] = isVolume(setting) ? std::clamp(value, 0, 100) : value;
    }
}

bool readSoundConfig() {
    FILE* file = sysFopen(gamePath("config.ini"), "rt");
    if (!file) {
        return false;
    }
    std::string text;
    char buffer[4096];
    size_t got = 0;
    // A read error ends the loop like the end of the file, and what was read so far is still used.
    while (text.size() < kMaxConfigSize && (got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        text.append(buffer, std::min(got, kMaxConfigSize - text.size()));
    }
    std::fclose(file);
    readSoundConfigText(text);
    return true;
}
