#pragma once
// Writes ".akt" action files: the 1576-byte header (action number, step count, per creature type a
// byte, the animation and weight tables of 80 creature types by 8 attack types, 16 bytes, 12 names),
// 16 step slots (a presence byte and, for a present step, its 112-byte record) and an optional text
// record (step index, length, the text without a terminator).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ActionFileStep {
    int32_t iconIndex = 0;
    float cooldown = 0.5f;
    float physicalCost = 0.0f;
    float mentalCost = 0.0f;
    float params[20] = {}; // record offsets 20 to 99
    int32_t handlerIndex = 0;
    int32_t stepId = 0;

    // Sets the parameter at a record offset (20 to 96).
    ActionFileStep& Param(int offset, float value);
};

struct ActionFile {
    static constexpr int kTypes = 80;
    static constexpr int kAttackTypes = 8;

    int32_t number = 0;
    int32_t stepCount = 0;
    int8_t animation[kTypes][kAttackTypes];
    int8_t weight[kTypes][kAttackTypes] = {};
    std::optional<ActionFileStep> steps[16];
    int8_t textStep = -1; // no text record below 0
    std::string text;

    // Every animation entry -1 (no attack type available), every weight 0.
    ActionFile();
};

std::vector<uint8_t> actionFileBytes(const ActionFile& action);
