#pragma once
// The creature-type tables, filled from the creature list (an entry of the game-logic archive named
// by "CreaturesInfo"): per creature type as listed, the creature's file path ("CreaturesDirectory"
// then the listed name), a signed byte (the race mesh's tilt mode), the collision radius and a second
// signed byte. They live as long as the program; a list with no records leaves them as they were.

#include <cstdint>

class CMemFile;

struct CreatureTypeTables {
    static constexpr int kCount = 256;
    static constexpr int kPathSize = 256;

    char aszPaths[kCount][kPathSize] = {};
    int8_t acTilt[kCount] = {};
    float afRadius[kCount] = {};
    int8_t acSecond[kCount] = {};
};

extern CreatureTypeTables g_CreatureTypes;

// Reads a creature list (a count N, then N records of name, byte, radius, byte) into the tables, each
// path made of the directory and the name. N is clamped to 0 to 256 and a path cut to 255 characters,
// with a log line each; a list that ends early keeps the records read. Returns the records read.
int readCreatureList(CMemFile& file, const char* directory, CreatureTypeTables& tables);

// Looks up "CreaturesInfo" and "CreaturesDirectory" and reads the list from the game-logic archive;
// 0 when the key or the entry is missing (the tables are left as they were).
int LoadCreaturesInfo();

// The collision radius of a creature type; false (radius unchanged) outside 0 to 255.
bool creatureRadius(int32_t type, float& radius);
// The tilt byte of a creature type; 0 outside 0 to 255.
int8_t creatureTilt(int32_t type);
