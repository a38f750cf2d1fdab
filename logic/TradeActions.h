#pragma once
// Trade: the five handlers that send the local player's trade decisions to the server, and the readers
// of the server's trade packets (101 to 106) and extended-report records (96 to 107), which keep the
// model's Transaction and pending trade partner and write the trade texts to the chat window.

#include <cstdint>

class ActionStep;
class ActionSubject;
class Model;
class RecordReader;

// Handler indexes; the even ones between are the server's halves and do nothing here.
constexpr int kTransactionAnswerEntry = 458;
constexpr int kSendTradeOfferEntry = 460;
constexpr int kTransactionAcceptEntry = 462;
constexpr int kQuitTradeEntry = 464;
constexpr int kOpenTransactionEntry = 467;

// The steps a result 7 retries.
constexpr int32_t kTransactionAnswerStep = kTransactionAnswerEntry << 4;
constexpr int32_t kSendTradeOfferStep = kSendTradeOfferEntry << 4;
constexpr int32_t kTransactionAcceptStep = kTransactionAcceptEntry << 4;
constexpr int32_t kQuitTradeStep = kQuitTradeEntry << 4;

// The chat style of the trade texts.
constexpr int kTradeTextStyle = 1;

// Puts the handlers and the do-nothing entries 457, 459, 461, 463 and 465 into the handler table.
void registerTradeHandlers();

int OpenTransactionAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);
int TransactionAnswerAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);
int SendTradeOfferAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);
int TransactionAcceptAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);
int QuitTradeAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);

// Destroys the model's open trade (its own offer goes back to the backpack and the cash).
void DestroyTransaction(Model& model);

// Primary answers: 101 and 102 get their result byte; 103, 105 and 106 the reader on their body.
int ReadTransactionOpenConfirm(Model& model, uint8_t result);
int ReadTransactionAnswerConfirm(Model& model, uint8_t result);
int ReadTradeOfferConfirm(Model& model, RecordReader& reader);
int ReadTransactionAcceptConfirm(Model& model, RecordReader& reader);
int ReadQuitTradeConfirm(Model& model, RecordReader& reader);

// Extended-report records, the reader after their type byte.
int ReadTransactionOpened(Model& model, RecordReader& reader);
int ReadTransactionAnswer(Model& model, RecordReader& reader);
int ReadTradeOffer(Model& model, RecordReader& reader);
int ReadTransactionAccepted(Model& model, RecordReader& reader);
int ReadTransactionCancelled(Model& model, RecordReader& reader);
