#pragma once
// Hands one server structure message (type byte, four unread bytes, then the body: the sector contents
// 108, the answer 73 to entering a structure and the tavern's answers 86 to 92) to its reader, as the
// packet dispatch will, keeping what the dispatch keeps for the screens. The probe, the structure
// tests and the structure fuzz target feed messages through it.

#include "logic/StructureActions.h"
#include "logic/TavernActions.h"

#include <cstdint>
#include <cstdio>
#include <istream>
#include <string>

class Model;
class OfflineWorld;
class RecordReader;

// What the dispatch keeps between messages: the shop screen's description, the tavern screen's
// offer, the start-up state and the last tavern contents piece.
struct StructureScreens {
    StructureDescription shop;
    TavernOffer offer;
    int32_t startupState = 0;
    int32_t contentsList = 0;
    int32_t contentsContinuation = 0;
};

// The reader's result; -1 with the reader failed for an unknown type or a message cut short.
int readStructureMessage(Model& model, RecordReader& reader, StructureScreens& screens);

// Runs one structure command (see ProbeScript.h); false when the command is not one of them or its
// arguments are bad.
bool runStructureCommand(OfflineWorld& world, FILE* out, const std::string& command, std::istream& words);
