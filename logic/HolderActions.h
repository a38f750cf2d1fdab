#pragma once
// The action handlers of piles: picking a pile up (walking to it first when it is not within reach),
// sending the contents of the own holder, and the two holder messages.

#include <cstdint>

class ActionStep;
class ActionSubject;
class RecordReader;

// Handler indexes.
constexpr int kHolderContentsMessageEntry = 56;
constexpr int kHolderOwnerMessageEntry = 57;
constexpr int kPickUpFromHolderEntry = 509;
constexpr int kSendHolderContentsEntry = 510;

// Puts the four handlers into the handler table.
void registerHolderHandlers();

int HolderContentsMessageAction(ActionSubject* subject, ActionStep* step, int32_t* params,
                                RecordReader* reader);
int HolderOwnerMessageAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);
int PickUpFromHolderAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);
int SendHolderContentsAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);
