// "config.ini" text of any content through the sound settings reader.

#include "sound/SoundSettings.h"
#include "ui/SoundConfig.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The settings are global and outlive a run, so they are reset first; otherwise values left by
    // an earlier input could decide this one's result.
    resetSoundSettings();
    readSoundConfigText(std::string_view(reinterpret_cast<const char*>(data), size));
    // Both ends are allowed: 0 and 100 pass, -1 and 101 abort.
    for (int setting = SOUND_SETTING_MUSIC_VOLUME; setting <= SOUND_SETTING_FX_VOLUME; ++setting) {
        if (g_aSoundSettings[setting] < 0 || g_aSoundSettings[setting] > 100) {
            std::abort();
        }
    }
    return 0;
}
