#include "engine/SelectionColorFade.h"

#include "engine/D3DUtil.h"
#include "engine/Frame.h"
#include "platform/sys/SysClock.h"

#include <algorithm>

SelectionColorFade g_SelectionColorFade;

namespace {
SelectionFadeHooks g_Hooks;
} // namespace

void setSelectionFadeHooks(const SelectionFadeHooks& hooks) {
    g_Hooks = hooks;
}

void updateSelectionColorFade(bool* running) {
    SelectionColorFade& fade = g_SelectionColorFade;
    if (running == nullptr || !*running || fade.to == fade.current) {
        return;
    }
    float t = std::min(static_cast<float>(timeGetTime() - fade.start) * 0.001f, 1.0f);
    if (g_Hooks.localPlayerDead != nullptr && g_Hooks.localPlayerDead()) {
        t *= g_DeathFade.brightness;
    }
    fade.progress = t;
    if (g_Hooks.setMarkerColour != nullptr) {
        g_Hooks.setMarkerColour(lerpColor(fade.from, fade.to, 1.0f - t));
    }
    if (t == 1.0f) {
        *running = false;
        fade.current = fade.to;
    }
}
