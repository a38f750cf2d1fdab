#include "client/Showcase.h"

#include <cstdlib>
#include <cstring>

bool showcaseEnabled() {
    const char* value = std::getenv("VR_SHOWCASE");
    return value && std::strcmp(value, "1") == 0;
}

void wireShowcase(FrameHooks& hooks) {
    if (!showcaseEnabled()) {
        return;
    }
    if (!hooks.startInformationsStatus) {
        hooks.startInformationsStatus = [] { return 0; };
    }
}
