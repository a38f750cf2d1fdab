#pragma once
// The entries of the game model's action handler table that the network serves: the chat steps (32 to
// 37 and the delivery request 501) and the party steps (493 to 500).

#include <cstdint>

class ActionStep;
class ActionSubject;
class RecordReader;

// Handlers 36 and 37: a heard shout or say in the step's data (sender, length, coded text), shown by
// the chat system; the reader moves past it. Nothing without data or a chat system. 0.
int ShoutHeardAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);
int SayHeardAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);

// Fills the entries through the table's registration call. The steps whose work is the server's (the
// sent chat lines 32 to 35, the delivery request 501 and the party requests 494 to 497) do nothing on
// the client. Also gives the report and the world updates their readers of the chat and party records
// (117 to 123) and of the party members' state bytes (their health).
void registerNetActionHandlers();
