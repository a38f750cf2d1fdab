#pragma once
// Writes ".eqp" item presets: the 292-byte header of fixed fields, then the granted steps (id and
// parameter), the on-equip step ids, the effect ids, the 16-byte effect records, the description
// (length, text and its terminator), one int32, the effects' class masks and the price.

#include <cstdint>
#include <string>
#include <vector>

struct PresetFile {
    struct Attribute {
        float base = 0.0f;
        uint8_t spread = 0;
        float required = 0.0f;
    };
    struct Extra {
        float base = 0.0f;
        uint8_t spread = 0;
        uint8_t attribute = 0;
    };
    struct Effect {
        int32_t id = 0;
        int32_t classMask = 0;
        int32_t values[4] = {};
    };

    int32_t id = 0;
    int8_t order = 0;
    int32_t category = 0;
    std::string name; // 16 bytes
    uint16_t slotMask = 0;
    uint8_t arrivalFlags = 0;
    uint8_t repairFlags = 0;
    uint8_t classMask = 0;
    uint8_t fixedFlags = 0;
    uint8_t weight = 0;
    int32_t requiredLevel = 0;
    Attribute attributes[7];
    Attribute armour;
    float amount = 0.0f;
    int32_t orderValue = 0;
    Extra extras[4];
    float durability = 0.0f;
    float wearFactor = 0.0f;
    float useCost = 0.0f;
    float armourByPart[8] = {};
    int32_t instanceCounter = 0;
    int8_t slot = 0;
    int8_t altSlot = 0;
    uint16_t icon = 0;
    int32_t kind = 0;
    float weaponValue1 = 0.0f;
    float weaponValue2 = 0.0f;

    float price = 0.0f;
    std::vector<std::pair<int32_t, int32_t>> grantedSteps; // step id, parameter
    std::vector<int32_t> onEquipSteps;
    std::vector<Effect> effects; // one 16-byte record each
    int32_t effectRecords = -1;  // records written; -1: one per effect
    std::string text;            // none when empty
};

std::vector<uint8_t> presetFileBytes(const PresetFile& preset);
