#pragma once
// The shop and structure steps of the local player (buy, sell, repair, enter), the reader of the
// server's answer to entering (packet 73) and the shop's reputation texts; and the description record
// that the shop and the tavern answers share.

#include <cstddef>
#include <cstdint>

class ActionStep;
class ActionSubject;
class Model;
class RecordReader;

constexpr int32_t kEnterStructureStep = 704; // action 44
constexpr int32_t kBuyItemStep = 784;        // action 49
constexpr int32_t kSellItemStep = 800;       // action 50
constexpr int32_t kRepairStep = 816;         // action 51

// A structure's name and description as the shop and tavern screens show them.
struct StructureDescription {
    static constexpr size_t kNameSize = 32;
    static constexpr size_t kDescriptionSize = 2048;
    char szName[kNameSize] = {};
    char szDescription[kDescriptionSize] = {}; // at most 2047 characters and a terminating zero
};

// The bytes of a description field (uint16 n, then n bytes) at offset `at` from the reader; false when
// the message ends before the field does.
bool descriptionFieldLength(const RecordReader& reader, size_t at, size_t& length);
// Reads a description field: n of 1 to 2048 bytes is kept (terminated), any other n passed over and
// the text left as it was.
void readDescriptionField(RecordReader& reader, char (&text)[StructureDescription::kDescriptionSize]);

// Puts the handlers of entries 41 to 44 and 471 and the do-nothing entries 48 to 51 and 466 into the
// handler table.
void registerStructureHandlers();

int BuyItemAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);
int SellItemAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);
int RepairAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);
int EnterStructureAction(ActionSubject* subject, ActionStep* step, int32_t* params, RecordReader* reader);

// Packet 73, the reader on its result byte. Clears the request's pending flag. Result 0 reads the
// shop's name and description into out; 2 runs step 704 again with the request's parameter and sends
// it when accepted; any other result sets the step timer to 0. Returns the result, or -1 with the
// reader failed and nothing changed when the record is cut short.
int OnStructureActionResult(Model& model, RecordReader& reader, StructureDescription& out);

// After a result 0: a player whose fame is below -100 reads one of the three reputation texts, chosen
// by the 15-bit generator.
void WarnShopReputation(const Model& model);
