/*
 * Holds the settings table and limits volumes when they are read, leaving the stored values
 * untouched.
 */
#include "sound/SoundSettings.h"

#include <algorithm>

int32_t g_aSoundSettings[SOUND_SETTING_COUNT] = {100, 100, 100, 1, 1};

void resetSoundSettings() {
    g_aSoundSettings[SOUND_SETTING_MUSIC_VOLUME] = 100;
    g_aSoundSettings[SOUND_SETTING_SOUND_VOLUME] = 100;
    g_aSoundSettings[SOUND_SETTING_FX_VOLUME] = 100;
    g_aSoundSettings[SOUND_SETTING_3D_SOUND] = 1;
    g_aSoundSettings[SOUND_SETTING_SENSITIVE] = 1;
}

// A stored 150 gives 100 and -5 gives 0; the index itself is not checked.
int32_t soundSettingVolume(SoundSetting setting) {
    return std::clamp(g_aSoundSettings[setting], kSoundVolumeLowest, kSoundVolumeHighest);
}
