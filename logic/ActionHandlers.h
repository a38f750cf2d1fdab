#pragma once
// The action handler table: g_pfnActionHandlers gives the handler of every handler index 0 to 511.
// RegisterActionHandlers fills it family by family and then creates the 512 actions, whose steps take
// their handler from it as they load; DeleteActions deletes them again. The network fills its chat and
// party entries through setActionHandler.

#include "logic/ActionStep.h"

#include <cstdint>

// Action categories.
constexpr uint8_t kCategoryNone = 0;
constexpr uint8_t kCategoryFallOrDeath = 1; // falling, jumping, landing, stopping, dying, respawn, dead
constexpr uint8_t kCategoryServerRun = 2;   // read only by the server-side creature classes
constexpr uint8_t kCategoryRequest = 3;     // no reader in the client
constexpr uint8_t kCategoryAnswer = 4;      // no reader in the client

extern ActionHandler g_pfnActionHandlers[kActionCount];

// The table entry of a handler index; null outside 0 to 511.
ActionHandler actionHandlerAt(int32_t index);

// Sets a handler index (0 to 511; any other index is refused with a log line). The registration holds
// from now on: later RegisterActionHandlers calls keep it, and the steps already loaded with that
// handler index take the new handler at once.
void setActionHandler(int32_t index, ActionHandler handler);

// Fills the table (all null, then each family's entries, the ranged entries and the registrations of
// setActionHandler), creates the 512 actions in order and sets their categories. Once, by the world
// logic's construction.
void RegisterActionHandlers();
// The entries of the ranged attacks and projectiles.
void RegisterRangedHandlers();
// Deletes every action with its steps and empties g_apActions.
void DeleteActions();

// Does nothing and runs (0): the server-side actions that requests name, and entries whose handler
// lives in a layer that has not registered it.
int NoAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);
// Always refuses (1).
int RefuseAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);
