#pragma once
// The tavern steps of the local player (rent a room, upgrade it, put a thing in, take one out, enter,
// leave) and the readers of the server's answers (packets 86 to 92). The tavern request mark
// (Model::m_iTavernRequest) lets one request wait at a time: every handler refuses while it is set and
// every reader clears it; a result 5 runs the step again with the request's parameter.

#include "logic/StructureActions.h"

#include <cstdint>

class ActionStep;
class ActionSubject;
class Model;
class RecordReader;

constexpr int32_t kQuitTavernStep = 7712;  // action 482
constexpr int32_t kEnterTavernStep = 7872; // action 492
constexpr int kTavernRoomKinds = 7;

// The tavern's offer (packet 89 with result 0), stored for the tavern screen.
struct TavernOffer {
    StructureDescription text;
    uint8_t bRented = 0; // the player already rents a room here
    uint8_t uUnused = 0;
    int32_t aiUnused[3] = {};
    uint8_t uRoomMask = 0; // bit k: room kind k on offer
    int32_t aiPrices[kTavernRoomKinds] = {};
    int8_t cHasQuality = 0;
    uint8_t uRoomQuality = 0;
};

// Puts the six handlers and the do-nothing entries 481 to 491 (odd) into the handler table.
void registerTavernHandlers();

int TavernInsertAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);
int TavernPutThingAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);
int TavernGetThingAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);
int TavernUpgradeAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);
int TavernReserveAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);
int QuitTavernAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);

// The readers, each on the result byte of its payload, each consuming exactly its record. They return
// the result, or -1 with the reader failed and nothing changed when the record is cut short.
// 89: result 0 reads the offer into `offer` (and the room quality into the tavern when the offer says
// so); 5 runs step 7872 again; any other result sets the step timer to 0.
int OnTavernInsertResult(Model& model, RecordReader& reader, TavernOffer& offer);
// 88: result 0 reads the room quality and the cash, makes the tavern when there is none and resizes it.
int OnTavernReserveResult(Model& model, RecordReader& reader);
// 90: result 0 reads the cash and the room quality; 1 without a tavern.
int OnTavernUpgradeResult(Model& model, RecordReader& reader);
// 91 and 92 (result and four more bytes): result 0 takes the thing of the mark out of the tavern or
// puts it in.
int OnTavernGetResult(Model& model, RecordReader& reader);
int OnTavernPutResult(Model& model, RecordReader& reader);
// 87: 5 runs step 7712 again; 0 destroys the lost items; every result but 5 sets the step timer to
// 0.1, forgets the structure in use and, in the game (start-up state 0), clears the pending request.
int OnTavernClearResult(Model& model, RecordReader& reader, int32_t startupState);
// 86, the reader on the contents record: the tavern reads it (Tavern::ReadContents) and the list index
// and continuation value are given back (continuation 0 without a tavern, the record passed over).
// False when the record is cut short.
bool OnTavernContents(Model& model, RecordReader& reader, int32_t& list, int32_t& continuation);
