#pragma once
// The server's records of earnings and of a new thing for the local player, read at the reader's
// position (each consumes exactly its own record, also when it drops it).

#include <cstdint>

class ListedPresets;
class Model;
class RecordReader;
class ThingLimit;

// The earnings report (21 bytes: report id, kind, earned, the three cash amounts). A report outside
// the valid ranges is logged and changes nothing; otherwise the amounts become the cash, and a kind 0
// report whose id differs from the last one shown prints the earnings. false when the record is cut
// short (the reader fails, nothing changes).
bool ReadEarnInfo(Model& model, RecordReader& reader);

// A new thing (12 bytes: thing id, preset id, condition) for the backpack, with its line in the chat.
// Thing id 0, a thing the model already holds (holdsThingWithId) and preset 0 are ignored, silently;
// a thing beyond what the backpack holds is refused and counted in `carried`, one of a preset the game
// data lacks in `presets`: their caller logs the refusals of its message. false when the record is cut
// short.
bool ReadThingReceived(Model& model, RecordReader& reader, ThingLimit& carried, ListedPresets& presets);

// Whether the model carries, wears or has found (in its own pile) a thing of the id: the server's
// records of new things drop such a thing, which would otherwise be held twice.
bool holdsThingWithId(Model& model, int32_t id);
