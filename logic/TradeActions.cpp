/*
 * Runs the own player's side of a trade: the action handlers check whether a step is allowed and
 * pass it on, and the Read functions apply the server's answers and the partner's moves. Both
 * sides work on three fields of the model: the trade partner, the transaction and the pending
 * flag. The partner id stands only while an invitation is open; once the trade is agreed the id
 * goes back to 0 and the transaction carries the partner. An offer then needs state 1 and an
 * acceptance state 2, and the server's records move the state.
 */
#include "logic/TradeActions.h"

#include "engine/LittleEndian.h"
#include "engine/Log.h"
#include "logic/ActionHandlers.h"
#include "logic/ActionInstance.h"
#include "logic/ActionStep.h"
#include "logic/ActionSubject.h"
#include "logic/KnownCharacters.h"
#include "logic/LogicServices.h"
#include "logic/Model.h"
#include "logic/Race.h"
#include "logic/RecordReader.h"
#include "logic/StepProtocol.h"
#include "logic/Transaction.h"
#include "logic/WorldLogic.h"

#include <cstdio>

namespace {

constexpr int kTradeTraceList = 4;
// On this result the readers that confirm an answer, offer, acceptance or quitting call retryStep
// and keep the transaction.
constexpr int kRetry = 7;
constexpr size_t kOpenedRecord = 52;
// One byte longer than the invitation: the yes flag stands between the id and the name.
constexpr size_t kAnswerRecord = 53;
// What a reader answers when its record is cut short: nothing changed, the reader failed.
constexpr int kCutShort = -1;

// The readers' texts; \140 is the grave accent of the server's texts.
constexpr const char* kTooFar = "%s is too far away. You cannot trade with %s.\n";
constexpr const char* kBusy = "%s is busy. Try again later.\n";
constexpr const char* kWithdrawn = "%s has withdrawn the offer.\n";
constexpr const char* kDealDone = "The deal is done !\n";

// Gives null for no subject, a subject that is not a model, or a model of id 0; the handlers then
// return 1 before they touch their parameters.
Model* tradingModel(ActionSubject* subject) {
    Model* model = subject != nullptr ? subject->AsModel() : nullptr;
    return model != nullptr && model->m_iId != 0 ? model : nullptr;
}

void say(const char* text) {
    chatAddText(text, kTradeTextStyle, 0);
}

// Writes the text with the name in its first %s and the pronoun, when given, in its second.
void sayAbout(const char* format, const char* name, const char* pronoun = nullptr) {
    char text[128];
    // Longer texts are cut to 127 characters. A format with one %s ignores the pronoun, so only a
    // format with two needs it to be non-null.
    std::snprintf(text, sizeof(text), format, name, pronoun);
    say(text);
}

// The known name of an id into name[kNameBuffer]; false when the known characters have none.
bool knownName(const Model& model, int32_t id, char* name) {
    // Emptied first, because the first character decides the result below.
    name[0] = 0;
    KnownCharacters* known = model.m_pOwner != nullptr ? model.m_pOwner->m_pCharacterNames : nullptr;
    if (known == nullptr) {
        return false;
    }
    char title[KnownCharacters::kTitleBuffer];
    known->GetName(id, name, title);
    return name[0] != 0;
}

void addKnown(Model& model, int32_t id, const char* name, const char* title) {
    if (model.m_pOwner != nullptr && model.m_pOwner->m_pCharacterNames != nullptr) {
        model.m_pOwner->m_pCharacterNames->Add(id, name, title);
    }
}

const char* pronounOf(int32_t id) {
    const Model* partner = creatureWithId(id);
    // Only the low byte counts: 0x0100 gives "her" and 0x0001 gives "him". A partner that is not
    // found, or has no race, is "him".
    if (partner != nullptr && partner->m_pRace != nullptr &&
        (partner->m_pRace->m_uPronounWord & 0xFFu) == 0) {
        return "her";
    }
    return "him";
}

// The text of result 0, 1, 5 or 6 about a partner (1 only with a refusal text); with raceName a
// partner the known characters lack is named by its race when it is found by exactly its id.
void sayResult(const Model& model, int32_t partner, int result, bool raceName, const char* accepted,
               const char* acceptedDefault, const char* refused) {
    char name[KnownCharacters::kNameBuffer];
    const bool known = knownName(model, partner, name);
    const Model* creature = known || !raceName ? nullptr : creatureWithId(partner);
    const char* shown = known ? name : nullptr;
    // Without a known name or a race, shown stays null and each case puts in its own words, as in
    // "This person is busy. Try again later."
    if (creature != nullptr && creature->m_pRace != nullptr) {
        shown = creature->m_pRace->m_szName;
    }
    switch (result) {
    case 0:
        sayAbout(accepted, shown != nullptr ? shown : acceptedDefault);
        break;
    case 1:
        if (refused != nullptr) {
            sayAbout(refused, shown != nullptr ? shown : "this person");
        }
        break;
    case 5:
        sayAbout(kTooFar, shown != nullptr ? shown : "This person", pronounOf(partner));
        break;
    case 6:
        sayAbout(kBusy, shown != nullptr ? shown : "This person");
        break;
    default:
        break;
    }
}

void sayWithdrawn(const Model& model, int32_t partner) {
    char name[KnownCharacters::kNameBuffer];
    sayAbout(kWithdrawn, knownName(model, partner, name) ? name : "Your partner");
}

// The side whose invitation was accepted starts in state 1 with openedHere set and can send an
// offer at once. The side that accepted starts in state 0 and must wait until a server record
// raises the state.
void openTransaction(Model& model, uint8_t state, uint8_t openedHere, int32_t partner) {
    DestroyTransaction(model);
    model.m_pTransaction = new Transaction(&model, state, openedHere, partner);
}

// Leaves the pending flag alone; the readers that confirm a request clear it themselves.
void endTrade(Model& model) {
    DestroyTransaction(model);
    model.m_iTradePartner = 0;
}

uint8_t clampState(uint8_t state) {
    // An unknown state such as 3 becomes 0, in which neither an offer nor an acceptance passes its
    // handler's test.
    return state > 2 ? 0 : state;
}

} // namespace

void registerTradeHandlers() {
    for (int entry : {457, 459, 461, 463, 465}) {
        g_pfnActionHandlers[entry] = NoAction;
    }
    g_pfnActionHandlers[kTransactionAnswerEntry] = TransactionAnswerAction;
    g_pfnActionHandlers[kSendTradeOfferEntry] = SendTradeOfferAction;
    g_pfnActionHandlers[kTransactionAcceptEntry] = TransactionAcceptAction;
    g_pfnActionHandlers[kQuitTradeEntry] = QuitTradeAction;
    g_pfnActionHandlers[kOpenTransactionEntry] = OpenTransactionAction;
}

void DestroyTransaction(Model& model) {
    // Deleting null does nothing, so callers need not test for a transaction; the pointer is
    // cleared because the handlers take non-null as an open trade.
    delete model.m_pTransaction;
    model.m_pTransaction = nullptr;
}

int OpenTransactionAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    Model* model = tradingModel(subject);
    if (model == nullptr || params[0] == 0 || model->m_pTransaction != nullptr) {
        return 1;
    }
    traceMessage(kTradeTraceList, "OpenTransactionAction( [%d] -> [%d] )", model->m_iId, params[0]);
    // Kept here because the confirmation brings only a result: ReadTransactionOpenConfirm takes
    // the partner for its text from this field.
    model->m_iTradePartner = params[0];
    traceMessage(kTradeTraceList, "OpenTransactionAction -> OK.");
    return 0;
}

int TransactionAnswerAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    Model* model = tradingModel(subject);
    if (model == nullptr || model->m_pTransaction != nullptr || model->m_iTradePartner == 0) {
        return 1;
    }
    traceMessage(kTradeTraceList, "TransactionAnswerAction( [%d] = %d )", model->m_iTradePartner, params[0]);
    // The parameter is rewritten in place, so the caller's array and the request carry the same
    // value.
    params[0] = answerParameter(params[0]);
    leaveRequest(*model, kTransactionAnswerEntry + 1, params[0]);
    traceMessage(kTradeTraceList, "TransactionAnswerAction -> OK.");
    return 0;
}

int SendTradeOfferAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader*) {
    Model* model = tradingModel(subject);
    Transaction* trade = model != nullptr ? model->m_pTransaction : nullptr;
    // A partner id other than 0 means an invitation is still unanswered, and no offer may go out
    // until it is cleared.
    if (trade == nullptr || model->m_iTradePartner != 0 || trade->m_uState != 1) {
        return 1;
    }
    traceMessage(kTradeTraceList, "SendTradeOfferAction( [%d] )", params[0]);
    params[0] = answerParameter(params[0]);
    uint8_t payload[4 + Transaction::kOfferInfoMax];
    writeLeI32(payload, params[0]);
    int length = 4;
    // Bit 0 decides whether the offer goes along: parameter 1 sends 4 bytes plus the stored offer,
    // parameter 2 sends the 4 bytes alone.
    if ((params[0] & 1) != 0) {
        length += trade->StoreOfferInfo(payload + 4);
    }
    if (model->m_pOwner != nullptr) {
        model->m_pOwner->SendAction(payload, step != nullptr ? step->m_iStepId : kSendTradeOfferStep, length);
    }
    leaveRequest(*model, kSendTradeOfferEntry + 1, params[0]);
    return 0;
}

int TransactionAcceptAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    Model* model = tradingModel(subject);
    Transaction* trade = model != nullptr ? model->m_pTransaction : nullptr;
    if (trade == nullptr || model->m_iTradePartner != 0 || trade->m_uState != 2) {
        return 1;
    }
    traceMessage(kTradeTraceList, "TransactionAcceptAction( [%d] = %d )", trade->m_iPartner, params[0]);
    params[0] = answerParameter(params[0]);
    leaveRequest(*model, kTransactionAcceptEntry + 1, params[0]);
    return 0;
}

int QuitTradeAction(ActionSubject* subject, ActionStep*, int32_t* params, RecordReader*) {
    Model* model = tradingModel(subject);
    if (model == nullptr) {
        return 1;
    }
    // Needs no open trade, and destroys none: the transaction stays until ReadQuitTradeConfirm
    // handles the answer.
    leaveRequest(*model, kQuitTradeEntry + 1, params[0]);
    return 0;
}

int ReadTransactionOpenConfirm(Model& model, uint8_t result) {
    traceMessage(kTradeTraceList, "Potwierdzenie otwarcia tranzakcji: %d", result);
    DestroyTransaction(model);
    sayResult(model, model.m_iTradePartner, result, true, "You want to trade with %s.\n", "this person",
              nullptr);
    // Cleared only after the text has used it, and also on success: the partner's answer record
    // brings the id again, and ReadTransactionAnswer opens the transaction from that.
    model.m_iTradePartner = 0;
    model.m_bRequestPending = 0;
    return result;
}

int ReadTransactionOpened(Model& model, RecordReader& reader) {
    // The whole record must be there before anything changes, so a short one leaves the model as
    // it was.
    if (!reader.Need(kOpenedRecord, "Trade invitation")) {
        return kCutShort;
    }
    const int32_t id = reader.I32();
    char name[KnownCharacters::kNameBuffer];
    char title[KnownCharacters::kTitleBuffer];
    reader.FullText(name, KnownCharacters::kNameSize);
    reader.FullText(title, KnownCharacters::kTitleSize);
    traceMessage(kTradeTraceList, "Otwarcie tranzakcji [%d]", id);
    // Stored before the test, so an invitation of id 0 also clears an earlier partner; the
    // function then returns 2.
    model.m_iTradePartner = id;
    DestroyTransaction(model);
    if (id == 0) {
        return 2;
    }
    addKnown(model, id, name, title);
    char known[KnownCharacters::kNameBuffer];
    // The name is read back from the known characters and not taken from the record, so without
    // that store the text says "Somebody".
    sayAbout("%s is willing to trade with you.\n", knownName(model, id, known) ? known : "Somebody");
    return 0;
}

int ReadTransactionAnswerConfirm(Model& model, uint8_t result) {
    traceMessage(kTradeTraceList, "Potwierdzenie odpowiedzi na otwarcie tranzakcji: %d", result);
    // Leaves before the partner and the pending flag are cleared, since TransactionAnswerAction
    // refuses to run without a partner.
    if (result == kRetry) {
        retryStep(model, kTransactionAnswerStep, false);
        return result;
    }
    if (model.m_iTradePartner != 0) {
        DestroyTransaction(model);
        if (result == 0) {
            // The partner id is still needed here and for the text below, so it is cleared last. A
            // refusal opens nothing.
            openTransaction(model, 0, 0, model.m_iTradePartner);
        }
        sayResult(model, model.m_iTradePartner, result, false, "You are trading with %s.\n", "somebody",
                  "You don\140t want to trade with %s.\n");
        model.m_iTradePartner = 0;
    }
    model.m_bRequestPending = 0;
    return result;
}

int ReadTransactionAnswer(Model& model, RecordReader& reader) {
    if (!reader.Need(kAnswerRecord, "Trade answer")) {
        return kCutShort;
    }
    const int32_t id = reader.I32();
    const bool yes = reader.U8() != 0;
    char name[KnownCharacters::kNameBuffer];
    char title[KnownCharacters::kTitleBuffer];
    reader.FullText(name, KnownCharacters::kNameSize);
    reader.FullText(title, KnownCharacters::kTitleSize);
    traceMessage(kTradeTraceList, "Odpowiedz na otwarcie tranzakcji: %d", yes ? 1 : 0);
    // An answer without an id changes neither the partner nor the transaction.
    if (id == 0) {
        return 1;
    }
    addKnown(model, id, name, title);
    char known[KnownCharacters::kNameBuffer];
    const char* shown = knownName(model, id, known) ? known : "This person";
    sayAbout(yes ? "%s is trading with you.\n" : "%s isn\140t interested in trading with you.\n", shown);
    // A no also drops any transaction left over; only a yes puts a new one in its place.
    DestroyTransaction(model);
    if (yes) {
        openTransaction(model, 1, 1, id);
    }
    model.m_iTradePartner = 0;
    return yes ? 0 : 1;
}

int ReadTradeOfferConfirm(Model& model, RecordReader& reader) {
    // Looks at the first byte without consuming it: error 0 is followed by a state byte, while
    // other errors come alone. Checking both lengths first keeps the model unchanged when the
    // record is cut short.
    if (!reader.Need(1, "Trade offer answer") ||
        (reader.Cursor()[0] == 0 && !reader.Need(2, "Trade offer answer"))) {
        return kCutShort;
    }
    model.m_bRequestPending = 0;
    const int error = reader.U8();
    const uint8_t state = error == 0 ? clampState(reader.U8()) : 0;
    traceMessage(kTradeTraceList, "Potwierdzenie przeslania oferty: error_code=%d, cli_state=%d", error,
                 state);
    if (error == 0) {
        if (model.m_pTransaction != nullptr) {
            model.m_pTransaction->m_uState = state;
        }
    } else if (error == kRetry) {
        retryStep(model, kSendTradeOfferStep, false);
    } else if (error != 8) {
        endTrade(model);
    }
    return error;
}

int ReadTradeOffer(Model& model, RecordReader& reader) {
    if (!reader.Need(1, "Trade offer")) {
        return kCutShort;
    }
    const uint8_t state = clampState(reader.U8());
    // Measured before loading, so a cut offer never replaces part of the one held. The size also
    // serves to step over an offer that has no trade to go to.
    const size_t size = incomingOfferSize(reader);
    if (size == 0) {
        logDebug("Trade offer cut short\n");
        return kCutShort;
    }
    traceMessage(kTradeTraceList, "Oferta: cli_state = %d", state);
    Transaction* trade = model.m_pTransaction;
    if (trade == nullptr) {
        reader.Skip(size);
        return 0;
    }
    trade->LoadOfferInfo(reader);
    trade->m_uState = state;
    // Only the side that opened the trade is told of a withdrawal; on the other side state 1
    // arrives without a text.
    if (state == 1 && trade->m_bOpenedHere) {
        sayWithdrawn(model, trade->m_iPartner);
    }
    return 0;
}

int ReadTransactionAcceptConfirm(Model& model, RecordReader& reader) {
    // Success takes three bytes (error, done, state), an error just one: 0, 1, 0 closes the deal,
    // and a lone 7 asks for a retry.
    if (!reader.Need(1, "Trade acceptance answer") ||
        (reader.Cursor()[0] == 0 && !reader.Need(3, "Trade acceptance answer"))) {
        return kCutShort;
    }
    model.m_bRequestPending = 0;
    const int error = reader.U8();
    if (error == kRetry) {
        // TransactionAcceptAction refuses while a partner id stands, so it is cleared before the
        // retry.
        model.m_iTradePartner = 0;
        retryStep(model, kTransactionAcceptStep, false);
        return 2;
    }
    if (error != 0) {
        if (error != 8) {
            endTrade(model);
        }
        return 2;
    }
    const bool done = reader.U8() != 0;
    const uint8_t state = clampState(reader.U8());
    Transaction* trade = model.m_pTransaction;
    if (trade == nullptr) {
        return done ? 0 : 1;
    }
    if (done) {
        say(kDealDone);
        // Must run before endTrade, which deletes the transaction; the state is written before
        // that for the same reason.
        trade->Complete();
    }
    trade->m_uState = state;
    if (!done) {
        return 1;
    }
    endTrade(model);
    return 0;
}

int ReadTransactionAccepted(Model& model, RecordReader& reader) {
    if (!reader.Need(2, "Trade acceptance")) {
        return kCutShort;
    }
    const uint8_t done = reader.U8();
    const uint8_t state = reader.U8();
    traceMessage(kTradeTraceList, "Zatwierdzenie tranzakcji: %d", done);
    // Cleared even when there is no transaction to update.
    model.m_iTradePartner = 0;
    Transaction* trade = model.m_pTransaction;
    if (trade == nullptr) {
        return 1;
    }
    if (done != 0) {
        say(kDealDone);
        trade->Complete();
    }
    trade->m_uState = state;
    // A finished trade is deleted and must not be used afterwards. Otherwise it stays open in the
    // new state, and its partner is named in the text.
    if (done != 0) {
        DestroyTransaction(model);
    } else {
        sayWithdrawn(model, trade->m_iPartner);
    }
    // Passes on the record's byte, so a nonzero value means done here, while
    // ReadTransactionAcceptConfirm gives 0 for done.
    return done;
}

int ReadQuitTradeConfirm(Model& model, RecordReader& reader) {
    if (!reader.Need(1, "Trade quit answer")) {
        return kCutShort;
    }
    model.m_bRequestPending = 0;
    const int result = reader.U8();
    if (result == kRetry) {
        model.m_iTradePartner = 0;
        retryStep(model, kQuitTradeStep, true);
    } else {
        endTrade(model);
    }
    return result;
}

int ReadTransactionCancelled(Model& model, RecordReader& reader) {
    if (!reader.Need(1, "Trade cancellation")) {
        return kCutShort;
    }
    // The byte is consumed to pass the record, but its value changes nothing.
    reader.U8();
    endTrade(model);
    say("Transaction has been canceled.\n");
    return 0;
}
