#pragma once
// The demo showcase (VR_SHOWCASE=1): shows the world picture before the log-in screens and the player
// logic exist, through the real frame. It fills only hooks that nothing else filled.

#include "engine/FrameHooks.h"
#include "engine/InputStep.h"
#include "engine/StartupHooks.h"

// The UI pass's answer while the showcase runs: in game, so the frame draws the world.
constexpr int kShowcaseUIState = 0;

// True when the environment variable VR_SHOWCASE is "1".
bool showcaseEnabled();
// With the showcase on, the start-up stage reads 0 (in the world) until the player logic is wired, a
// stand-in player on the terrain (the map's middle at start) is the camera's subject and draws the
// selection ring under its feet while T has switched it on. Until the player logic draws the
// creatures, two races walk and stand before the camera (the creature passes and the logic models'
// device-loss pair are theirs).
void wireShowcase(FrameHooks& hooks);
// With the showcase on and no player logic, its creatures are deleted where the logic would be.
void wireShowcaseStartup(StartupHooks& hooks);
// With the showcase on, the movement keys walk, run, turn and side-step the stand-in over the terrain,
// it is always in the world and may run, T switches its selection ring, PageUp and PageDown move the
// game clock an hour on or back and Insert sets the next weather state.
void wireShowcaseInput(InputHooks& hooks);
// Puts the stand-in on the ground at (x, z) facing the heading and streams the map there with every
// texture loaded; the view's player hook, when set, takes the player there too.
void showcaseView(float x, float z, float heading);
// How many times the view has moved: the timed turns of the showcase's effects and shots start over
// with each move, so that a new place shows its world alone first.
unsigned showcaseViews();
// What the view (and K) also does with the feet's place and the heading: the player logic's wiring
// takes the local player there while it is in the world. Null for nothing.
void setShowcaseViewPlayer(void (*place)(const D3DXVECTOR3& feet, float heading));
// The game clock at hour:minute:00 (fields out of range stay).
void showcaseSetTime(int hour, int minute);
// The weather state (0 to 5) at once, without a fade.
void showcaseSetWeather(int state);
