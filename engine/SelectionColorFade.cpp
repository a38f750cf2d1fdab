/*
 * Advances one shared colour fade by a step per call and hands the mixed colour to a hook. The
 * caller sets the start time and the running flag; the final step clears the flag.
 */
#include "engine/SelectionColorFade.h"

#include "engine/D3DUtil.h"
#include "engine/Frame.h"
#include "platform/sys/SysClock.h"

#include <algorithm>

SelectionColorFade g_SelectionColorFade;

namespace {
SelectionFadeHooks g_SelectionFadeHooks;
} // namespace

void setSelectionFadeHooks(const SelectionFadeHooks& hooks) {
    g_SelectionFadeHooks = hooks;
}

void updateSelectionColorFade(bool* running) {
    SelectionColorFade& fade = g_SelectionColorFade;
    if (running == nullptr || !*running || fade.to == fade.current) {
        return;
    }
    // Unsigned subtraction survives a wrap of the millisecond clock; 250 ms elapsed gives 0.25.
    float t = std::min(static_cast<float>(timeGetTime() - fade.start) * 0.001f, 1.0f);
    if (g_SelectionFadeHooks.localPlayerDead != nullptr && g_SelectionFadeHooks.localPlayerDead()) {
        t *= g_DeathFade.brightness;
    }
    fade.progress = t;
    if (g_SelectionFadeHooks.setMarkerColour != nullptr) {
        g_SelectionFadeHooks.setMarkerColour(lerpColor(fade.from, fade.to, 1.0f - t));
    }
    // The cap makes t exactly 1 once time is up; a death brightness below 1 keeps the fade
    // running.
    if (t == 1.0f) {
        *running = false;
        fade.current = fade.to;
    }
}
