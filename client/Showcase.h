#pragma once
// The demo showcase (VR_SHOWCASE=1): shows the world picture before the log-in screens and the player
// logic exist, through the real frame. It fills only frame hooks that nothing else filled.

#include "engine/FrameHooks.h"
#include "engine/StartupHooks.h"

// The UI pass's answer while the showcase runs: in game, so the frame draws the world.
constexpr int kShowcaseUIState = 0;

// True when the environment variable VR_SHOWCASE is "1".
bool showcaseEnabled();
// With the showcase on, the start-up stage reads 0 (in the world) until the player logic is wired, a
// stand-in player at the origin turns slowly for the camera, and the world is cleared to dusk blue.
// Until the player logic draws the creatures, two races walk and stand before the camera (the creature
// passes and the logic models' device-loss pair are theirs).
void wireShowcase(FrameHooks& hooks);
// With the showcase on and no player logic, its creatures are deleted where the logic would be.
void wireShowcaseStartup(StartupHooks& hooks);
