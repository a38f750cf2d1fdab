#pragma once
// Connects the game model to the client: its services (the chat output, the dangerous ground's fire
// effects; the mesh factory over the models, for the mesh cache and the races), the terrain's hazard
// texts to the same chat output (the chat window once it exists, the debug output until then), the
// start parameters of character creation at start-up, the races' share of device loss, and the frame's
// look pitch and the music's combat question, which read the local player.

#include "engine/FrameHooks.h"
#include "engine/StartupHooks.h"

void wireLogicServices();
void wireLogicStartup(StartupHooks& hooks);
void wireLogicFrame(FrameHooks& hooks);
