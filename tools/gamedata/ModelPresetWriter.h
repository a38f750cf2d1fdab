#pragma once
// Writes ".acp" model presets: the 368-byte head (id, name, attribute shares, level and its variation
// factor, race index, 25 derived-stat pairs), 8 skipped bytes, then the counted records: 12-byte
// records, texture records of four int32, 12-byte records of which 10 bytes count, the description and
// an int32 array.

#include <cstdint>
#include <string>
#include <vector>

struct ModelPresetFile {
    struct Pair {
        float value = 0.0f; // 0: the creature keeps its race-derived value
        int32_t factor = 0;
    };
    struct FirstRecord {
        float value = 1.0f;
        int32_t factor = 10;
        uint32_t word = 0;
    };

    int32_t id = 0;
    std::string name;       // 32 bytes with its terminator
    uint8_t shares[7] = {}; // STR to CHA in percent of the level
    int32_t value88 = 8000;
    float level = 1.0f;
    int32_t levelFactor = 0;
    int32_t raceIndex = 0;
    Pair pairs[25];
    std::vector<FirstRecord> firstRecords;
    std::vector<std::vector<int32_t>> textures;     // four texture numbers each
    std::vector<std::vector<uint8_t>> thirdRecords; // ten bytes each
    std::string description;
    std::vector<int32_t> values;
};

std::vector<uint8_t> modelPresetFileBytes(const ModelPresetFile& preset);
