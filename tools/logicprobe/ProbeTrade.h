#pragma once
// Hands one server trade message (type byte first: packets 101 to 106, records 96 to 107) to its
// reader, as the packet dispatch will: 101 and 102 give the reader their result byte, the others their
// bytes after the type. The probe, the trade tests and the trade fuzz target feed messages through it.

#include <cstdint>
#include <cstdio>
#include <istream>
#include <string>

class KnownCharacters;
class Model;
class OfflineWorld;
class WorldLogic;
class RecordReader;

// The reader's result; -1 with the reader failed for an unknown type or a message cut short.
int readTradeMessage(Model& model, RecordReader& reader);

// Runs one trade command (see ProbeScript.h); false when the command is not one of them or its
// arguments are bad.
bool runTradeCommand(OfflineWorld& world, FILE* out, const std::string& command, std::istream& words);

// The probe's known characters: the names and titles the messages bring, kept in memory (the first
// record of an id holds), saved nowhere.
KnownCharacters* createProbeKnownCharacters(WorldLogic* owner);
