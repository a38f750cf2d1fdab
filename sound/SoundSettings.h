#pragma once
// The "[SoundSettings]" values of "config.ini" that sound and music read. The user interface reads the
// file into this table at start-up and its options screen changes it; sound only reads it.

#include <cstdint>

enum SoundSetting {
    SOUND_SETTING_MUSIC_VOLUME = 0, // "MusicVolume", 0 to 100
    SOUND_SETTING_SOUND_VOLUME,     // "SoundVolume", 0 to 100
    SOUND_SETTING_FX_VOLUME,        // "SoundFXVolume", 0 to 100
    SOUND_SETTING_3D_SOUND,         // "3DSound"
    SOUND_SETTING_SENSITIVE,        // "Sensitive": battle music allowed when non-zero
    SOUND_SETTING_COUNT
};

// Defaults: 100, 100, 100, 1, 1. The values are kept as "config.ini" holds them, whatever their range.
extern int32_t g_aSoundSettings[SOUND_SETTING_COUNT];

constexpr int32_t kSoundVolumeLowest = 0;
constexpr int32_t kSoundVolumeHighest = 100;

// A volume setting (music, sound or effects) as it is used and shown: limited to 0 to 100.
int32_t soundSettingVolume(SoundSetting setting);

// Restores the defaults (start-up before reading "config.ini", and tests).
void resetSoundSettings();
