/*
 * Sends the player's tavern requests and applies the server's answers to the model and its tavern.
 * A handler checks its conditions, sets Model::m_iTavernRequest and leaves the request; the
 * matching reader later checks the record's length, applies the result and frees the mark for the
 * next request. For putting and getting, the mark is also the thing's id, which the reader needs
 * to know what to move; the other requests just store 1. Nothing moves between backpack and tavern
 * until the answer arrives.
 */
#include "logic/TavernActions.h"

#include "engine/Log.h"
#include "logic/ActionHandlers.h"
#include "logic/ActionSubject.h"
#include "logic/Model.h"
#include "logic/RecordReader.h"
#include "logic/StepProtocol.h"
#include "logic/Tavern.h"

namespace {

constexpr int kTavernTrace = 4;
constexpr int kTavernRetry = 5;
// The sum of 1 + 1 + 12 + 1 + 28 + 1 + 1 bytes, in the order OnTavernInsertResult reads them. A
// change to the TavernOffer fields it reads must change this too.
constexpr size_t kOfferTail = 45; // the offer's fields after its description
constexpr size_t kThingAnswer = 5;
constexpr float kInsertTimer = 100000.0f;
constexpr float kClearTimer = 0.1f;

// The model of a tavern step: refuses (null) without a model or with model id 0.
Model* tavernModel(ActionSubject* subject) {
    Model* model = subject != nullptr ? subject->AsModel() : nullptr;
    return model != nullptr && model->m_iId != 0 ? model : nullptr;
}

// The length of an answer whose result 0 carries `body` more bytes.
size_t answerLength(const RecordReader& reader, size_t body) {
    // A refusal is one byte long, whatever the body would have been. An empty reader also gives 1,
    // so the caller's Need fails on it instead of the result byte being read past the end.
    return reader.Has(1) && reader.Cursor()[0] == 0 ? 1 + body : 1;
}

void readCash(Model& model, RecordReader& reader) {
    // The callers count 12 bytes for the cash within their 13-byte body, so the array's size and
    // that figure must agree.
    for (int32_t& amount : model.m_aiCash) {
        amount = reader.I32();
    }
}

// A thing step: refuses without a model, without a thing id or a tavern, or while a request waits.
int thingRequest(ActionSubject* subject, const int32_t* params, int action, const char* entry,
                 const char* ok) {
    Model* model = tavernModel(subject);
    // Id 0 has to be refused because the mark uses 0 for no waiting request: storing it would
    // leave the mark looking free.
    if (model == nullptr || params[0] == 0 || model->m_pTavern == nullptr || model->m_iTavernRequest != 0) {
        return 1;
    }
    traceMessage(kTavernTrace, entry, model->m_szName, model->m_iId, params[0]);
    model->m_iTavernRequest = params[0];
    leaveRequest(*model, action, params[0]);
    traceMessage(kTavernTrace, "%s", ok);
    return 0;
}

// 91 and 92: the result, four bytes the client does not read, and the move on result 0.
int thingAnswer(Model& model, RecordReader& reader, bool put) {
    if (!reader.Need(kThingAnswer, "Tavern answer")) {
        return -1;
    }
    const int result = reader.U8();
    reader.Skip(kThingAnswer - 1);
    // The answer's own bytes do not tell this code which thing to move, so the id comes from the
    // mark. With the mark at 0 the answer moves nothing. The mark is cleared only after the move
    // has used it.
    if (result == 0 && model.m_pTavern != nullptr && model.m_iTavernRequest != 0) {
        int lost = 0;
        if (put) {
            model.m_pTavern->PutThing(model.m_iTavernRequest);
        } else {
            model.m_pTavern->GetThing(model.m_iTavernRequest, lost);
        }
    }
    model.m_iTavernRequest = 0;
    return result;
}

} // namespace

void registerTavernHandlers() {
    // The even entries are the steps that run here, and the odd ones are the numbers their
    // requests leave under. A handler sends the number after its own, as 484 sends 485, except
    // that 492 sends 481.
    for (int entry : {481, 483, 485, 487, 489, 491}) {
        g_pfnActionHandlers[entry] = NoAction;
    }
    g_pfnActionHandlers[482] = QuitTavernAction;
    g_pfnActionHandlers[484] = TavernReserveAction;
    g_pfnActionHandlers[486] = TavernUpgradeAction;
    g_pfnActionHandlers[488] = TavernGetThingAction;
    g_pfnActionHandlers[490] = TavernPutThingAction;
    g_pfnActionHandlers[492] = TavernInsertAction;
}

int TavernInsertAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    Model* model = tavernModel(subject);
    if (model == nullptr || params[0] == 0) {
        return 1;
    }
    // Comes before the test of the mark, so the player stops even when the step is then refused
    // because a request waits.
    stopMoving(*model);
    if (model->m_iTavernRequest != 0) {
        return 1;
    }
    traceMessage(kTavernTrace, "TavernInsertAction( %s[%d] -> %d )", model->m_szName, model->m_iId,
                 params[0]);
    model->m_iTavernRequest = 1;
    // The long timer stands while the answer is awaited. OnTavernInsertResult sets it to 0 on a
    // refusal, and leaves it alone on result 0.
    model->m_fStepTimer = kInsertTimer;
    leaveRequest(*model, 481, params[0]);
    traceMessage(kTavernTrace, "TavernInsertAction-> OK.");
    return 0;
}

int TavernPutThingAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    return thingRequest(subject, params, 491, "TavernPutThingAction( %s[%d], %d )",
                        "TavernPutThingAction -> OK.");
}

int TavernGetThingAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    return thingRequest(subject, params, 489, "TavernGetThingAction( %s[%d], %d )",
                        "TavernGetThingAction-> OK.");
}

int TavernUpgradeAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    Model* model = tavernModel(subject);
    if (model == nullptr || model->m_pTavern == nullptr || model->m_iTavernRequest != 0) {
        return 1;
    }
    traceMessage(kTavernTrace, "TavernUpgradeAction( %s[%d], %d )", model->m_szName, model->m_iId, params[0]);
    model->m_iTavernRequest = 1;
    leaveRequest(*model, 487, params[0]);
    traceMessage(kTavernTrace, "TavernUpgradeAction-> OK.");
    return 0;
}

int TavernReserveAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    Model* model = tavernModel(subject);
    // Room kinds run from 0 to 6. No tavern is needed yet, since OnTavernReserveResult makes one
    // on success.
    if (model == nullptr || model->m_iTavernRequest != 0 || params[0] < 0 || params[0] >= kTavernRoomKinds) {
        return 1;
    }
    model->m_iTavernRequest = 1;
    leaveRequest(*model, 485, params[0]);
    traceMessage(kTavernTrace, "TavernReserveAction-> OK.");
    return 0;
}

int QuitTavernAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    Model* model = tavernModel(subject);
    // A missing tavern is no obstacle here, so a player who never rented a room can still leave.
    if (model == nullptr || model->m_iTavernRequest != 0) {
        return 1;
    }
    model->m_iTavernRequest = 1;
    model->m_fStepTimer = 0.0f;
    leaveRequest(*model, 483, params[0]);
    model->UpdateLoad();
    traceMessage(kTavernTrace, "TavernReserveAction-> OK.");
    return 0;
}

int OnTavernInsertResult(Model& model, RecordReader& reader, TavernOffer& offer) {
    size_t length = 1;
    if (reader.Has(1) && reader.Cursor()[0] == 0) {
        size_t description = 0;
        // The description varies in length, so the record is measured before anything is read. A
        // field of 102 bytes gives 1 + 32 + 102 + 45 = 180. If the field itself is cut short,
        // asking for one byte more than remains makes Need fail.
        length = descriptionFieldLength(reader, 1 + StructureDescription::kNameSize, description)
                     ? 1 + StructureDescription::kNameSize + description + kOfferTail
                     : reader.Remaining() + 1;
    }
    if (!reader.Need(length, "Tavern answer")) {
        return -1;
    }
    const int result = reader.U8();
    if (result == kTavernRetry) {
        // The mark must be cleared before the retry, because TavernInsertAction refuses while it
        // is set. This path returns early and leaves m_bRequestPending as it was.
        model.m_iTavernRequest = 0;
        retryStep(model, kEnterTavernStep, true);
        return result;
    }
    if (result == 0) {
        reader.Text(offer.text.szName, StructureDescription::kNameSize);
        readDescriptionField(reader, offer.text.szDescription);
        offer.bRented = reader.U8();
        offer.uUnused = reader.U8();
        for (int32_t& value : offer.aiUnused) {
            value = reader.I32();
        }
        offer.uRoomMask = reader.U8();
        for (int32_t& price : offer.aiPrices) {
            price = reader.I32();
        }
        offer.cHasQuality = reader.I8();
        offer.uRoomQuality = reader.U8();
        // The offer keeps both fields either way, but without the flag the tavern keeps the
        // quality it had.
        if (offer.cHasQuality != 0 && model.m_pTavern != nullptr) {
            model.m_pTavern->m_uRoomQuality = offer.uRoomQuality;
        }
    } else {
        model.m_fStepTimer = 0.0f;
    }
    model.m_bRequestPending = 0;
    model.m_iTavernRequest = 0;
    return result;
}

int OnTavernReserveResult(Model& model, RecordReader& reader) {
    if (!reader.Need(answerLength(reader, 13), "Tavern answer")) {
        return -1;
    }
    const int result = reader.U8();
    if (result == 0) {
        const uint8_t quality = reader.U8();
        readCash(model, reader);
        if (model.m_pTavern == nullptr) {
            model.m_pTavern = new Tavern(&model);
        }
        // Resize takes its capacity from the quality, so the new value goes in first. Going from
        // quality 3 to 2 lowers each list from 27 to 18 things and moves the excess to the lost
        // items.
        model.m_pTavern->m_uRoomQuality = quality;
        model.m_pTavern->Resize();
    }
    model.m_iTavernRequest = 0;
    return result;
}

int OnTavernUpgradeResult(Model& model, RecordReader& reader) {
    if (!reader.Need(answerLength(reader, 13), "Tavern answer")) {
        return -1;
    }
    int result = reader.U8();
    if (result == 0) {
        if (model.m_pTavern == nullptr) {
            // The body is passed over so that the reader still ends after the record; the cash in
            // it is not taken over, and the server's 0 is returned as 1.
            reader.Skip(13);
            result = 1;
        } else {
            // Here the cash comes before the quality, the reverse of the reserve answer. Resize is
            // not called, so the lost items stay.
            readCash(model, reader);
            model.m_pTavern->m_uRoomQuality = reader.U8();
        }
    }
    model.m_iTavernRequest = 0;
    return result;
}

int OnTavernGetResult(Model& model, RecordReader& reader) {
    return thingAnswer(model, reader, false);
}

int OnTavernPutResult(Model& model, RecordReader& reader) {
    return thingAnswer(model, reader, true);
}

int OnTavernClearResult(Model& model, RecordReader& reader, int32_t startupState) {
    if (!reader.Need(1, "Tavern answer")) {
        return -1;
    }
    const int result = reader.U8();
    if (result == kTavernRetry) {
        // Cleared first, as QuitTavernAction would otherwise refuse the repeated step. The timer
        // and the structure in use are untouched on this path.
        model.m_iTavernRequest = 0;
        retryStep(model, kQuitTavernStep, true);
        return result;
    }
    if (result == 0 && model.m_pTavern != nullptr) {
        model.m_pTavern->ClearLostItems();
    }
    model.m_fStepTimer = kClearTimer;
    model.m_pStructureInUse = nullptr;
    model.m_iTavernRequest = 0;
    if (startupState == 0) {
        model.m_bRequestPending = 0;
    }
    return result;
}

bool OnTavernContents(Model& model, RecordReader& reader, int32_t& list, int32_t& continuation) {
    if (model.m_pTavern != nullptr) {
        continuation = model.m_pTavern->ReadContents(reader, list);
    } else if (reader.Has(Tavern::kContentsHeader) &&
               reader.Has(Tavern::kContentsHeader + Tavern::kContentsEntry * reader.Cursor()[4])) {
        // Without a tavern the index is peeked at before the skip moves the cursor. The length
        // test has to match the one in Tavern::ReadContents, so both paths consume the same bytes.
        list = reader.Cursor()[1];
        continuation = 0;
        reader.Skip(Tavern::kContentsHeader + Tavern::kContentsEntry * reader.Cursor()[4]);
    } else {
        reader.Fail();
    }
    if (reader.Failed()) {
        logDebug("Tavern contents cut short\n");
        list = 0;
        continuation = 0;
        return false;
    }
    model.m_iTavernRequest = 0;
    return true;
}
