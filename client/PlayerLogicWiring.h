#pragma once
// The player logic in the client: start-up creates the one instance (g_pPlayerLogic, its own player
// published as g_pPlayer) and shut-down deletes it; the frame asks it for the start-up stage, the local
// player and the traffic; the input step runs its frame step; the log-in scene, the effects and the
// interface find the local player and the creatures through it; its messages and news also reach
// the debug output.

#include "engine/FrameHooks.h"
#include "engine/InputStep.h"
#include "engine/StartupHooks.h"

// After the map's wiring: its link of the collision grid also gives the player logic its motion grid.
void wirePlayerLogicStartup(StartupHooks& hooks);
// Before the showcase's wiring; while the showcase is on, its stand-in keeps the stage, and the camera
// and the movement until the local player is in the world.
void wirePlayerLogicFrame(FrameHooks& hooks);
void wirePlayerLogicInput(InputHooks& hooks);
// After the showcase's wiring: its input step steps the player logic as well (so that a log-in goes
// through its stages), and its release and re-creation of the creature buffers also run the world
// logic's mesh cache. Once the local player is in the world (stage 0, connected), the camera, the
// player's position and the movement keys follow it instead of the stand-in, and the showcase's view
// (the autopilot's "view", K) takes it to the place.
void joinShowcaseFrame(FrameHooks& hooks);
void joinShowcaseInput(InputHooks& hooks);

// The frame step of the player logic with the input step's values (param0 to param2 the three pending
// action parameters); nothing without a player logic.
void stepPlayerLogic(float seconds, int move, int side, int action, int param0, int param1, int param2);

// What the log-in window does with its two fields: an earlier game client that is no longer connected
// goes, then the player logic logs in. The password goes to the game client only.
void loginPlayerLogic(const char* login, const char* password);

// After the interface's wiring of the network's screen calls: the message and the news also go to the
// debug output (the headless client has no options screen to show them).
void wireNetScreenCalls();
