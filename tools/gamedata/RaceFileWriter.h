#pragma once
// Writes race files: a 1957-byte head (name, the 32-bit value whose first byte is the pronoun mark,
// eight 68-byte profile curves, 53 unread bytes, 32 part mesh ids, 928 kept bytes, 26 coefficient pairs
// and the start block), then the two skill lists (a count and the skill indexes each) and the text (a
// length and the characters).

#include <cstdint>
#include <string>
#include <vector>

struct RaceFile {
    struct Curve {
        float a[5] = {};
        float b[5] = {};
        int32_t type = 1;
    };

    int32_t index = 0; // the file is named after it
    std::string name;  // 16 bytes
    uint32_t pronounWord = 0;
    Curve curves[8];
    int32_t partMeshIds[32] = {};
    std::vector<uint8_t> kept; // up to 928 bytes, the rest zero
    float coefficients[26][2] = {};
    int32_t unused = 0;
    float bases[7] = {};
    float attributePoints = 0.0f;
    float weights[7] = {};
    float weightPoints = 0.0f;
    std::vector<int32_t> firstSkills;
    std::vector<int32_t> secondSkills;
    std::string text;
};

std::vector<uint8_t> raceFileBytes(const RaceFile& race);
// The race file's name for an index: the "RaceDirectory" path with the four characters before its
// extension replaced by the index as four letters, 'a' + each hexadecimal digit.
std::string raceFilePath(const std::string& raceDirectory, int32_t index);
