#pragma once
// The colour transition of the target-selection marker that the user interface runs every frame: from
// green to red over 1000 ms from a start time the interface sets, held back while the local player is
// dead by the death fade's brightness. The marker itself (world/) and the dead flag (the game model) are
// reached through hooks that client/ fills; without them the transition runs and sets no colour.

#include "platform/d3d8/d3d8.h"

struct SelectionColorFade {
    static constexpr DWORD kDuration = 1000;
    D3DCOLOR from = 0xFF00FF00;
    D3DCOLOR to = 0xFFFF0000;
    D3DCOLOR current = 0xFF00FF00;
    DWORD start = 0; // milliseconds of timeGetTime
    float progress = 0.0f;
};
extern SelectionColorFade g_SelectionColorFade;

struct SelectionFadeHooks {
    // Gives the marker its colour (one step of its own fade).
    void (*setMarkerColour)(D3DCOLOR colour) = nullptr;
    bool (*localPlayerDead)() = nullptr;
};
void setSelectionFadeHooks(const SelectionFadeHooks& hooks);

// One step while *running is set and the current colour is not the target yet: t = elapsed / 1000 (at
// most 1, scaled by the death fade's brightness while the player is dead), the marker's colour the mix
// of from and to at t; at exactly t = 1 *running is cleared and the current colour becomes the target.
void updateSelectionColorFade(bool* running);
