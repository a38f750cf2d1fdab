/*
 * Returns a build-time constant, so callers need no set-up first.
 */
#include "platform/music/MusicVersion.h"

DWORD bassModuleVersion() {
    return BASS_MODULE_VERSION;
}
