#pragma once
// Connects the game model to the client: its services (until the chat window exists, every text meant
// for it goes to the debug output), the start parameters of character creation at start-up and the
// races' share of device loss.

#include "engine/FrameHooks.h"
#include "engine/StartupHooks.h"

void wireLogicServices();
void wireLogicStartup(StartupHooks& hooks);
void wireLogicFrame(FrameHooks& hooks);
