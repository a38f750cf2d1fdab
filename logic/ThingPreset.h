#pragma once
// ThingPreset: an item type, read from "<ThingPresetsDirectory><id>.eqp" in the game-logic archive: a
// 292-byte header of fixed fields (at the offsets in the comments), then the price, the granted steps,
// the steps run on equipping and unequipping, the equipment effects and the description. Items point
// to their preset and never own it; the ThingPresetCache keeps every preset for the whole run.

#include <cstdint>
#include <string>
#include <vector>

class ActionStep;
class CMemFile;

class ThingPreset {
public:
    static constexpr int kHeaderSize = 292;
    // A preset's file: "<directory of the key><id><extension>" in the game-logic archive.
    static constexpr const char* kDirectoryKey = "ThingPresetsDirectory";
    static constexpr const char* kExtension = ".eqp";
    static constexpr int kAttributes = 7;
    static constexpr int kExtras = 4;
    static constexpr int kArmourParts = 8;

    // An attribute's bonus range and requirement (offset 48 + 12 i).
    struct AttributeRecord {
        float fBase = 0.0f;
        uint8_t uSpread = 0;
        float fRequired = 0.0f; // the minimum of the attribute's total
    };
    // An extra modifier (offset 156 + 8 k) of an attribute index 1 to 18 (0 none).
    struct ExtraModifier {
        float fBase = 0.0f;
        uint8_t uSpread = 0;
        uint8_t uAttribute = 0;
    };
    struct GrantedStep {
        ActionStep* pStep;
        int32_t iParameter;
    };
    struct Effect {
        int32_t iId;
        int32_t iClassMask; // only the low byte is matched with the class bit
        int32_t aiValues[4];
    };

    // An empty preset: every field 0 but the id, no lists, no text.
    explicit ThingPreset(int32_t id) : m_iId(id) {}

    // Reads the preset's file; a missing file leaves it empty. A file cut short keeps the fields read
    // before the cut (a count that runs past the entry ends the reading there). Returns 0.
    int Load();
    void LoadFrom(CMemFile& file, const std::string& name);

    // The description, or null.
    const char* Text() const { return m_bHasText ? m_Text.c_str() : nullptr; }

    // Header.
    int32_t m_iId;                              // 4
    int8_t m_cOrder = 0;                        // 8: the inventory's first ordering value
    int32_t m_iCategory = 0;                    // 12: 0 weapons, 1 armour, 4 medical equipment
    char m_szName[17] = {};                     // 16: 16 characters and a terminator
    uint8_t m_uByte32 = 0;                      // 32
    uint16_t m_uSlotMask = 0;                   // 33: body slots 0 to 9, hands 10 and 11, bit 12 two-handed
    uint8_t m_uArrivalFlags = 0;                // 35: bit 2 tests the requirements on arrival
    uint8_t m_uRepairFlags = 0;                 // 36: bit 0 repairable
    uint8_t m_uClassMask = 0;                   // 37: ANDed with the model's class bit
    uint8_t m_uFixedFlags = 0;                  // 38: bit 0 fixed item
    uint8_t m_uWeight = 0;                      // 41
    int32_t m_iRequiredLevel = 0;               // 44
    AttributeRecord m_aAttributes[kAttributes]; // 48: STR, DEX, CON, PER, INT, WIL, CHA
    AttributeRecord m_Armour;                   // 132: quality base and spread (fRequired unused)
    float m_fAmount = 0.0f;                     // 144: health restored by a healing item
    int32_t m_iOrderValue = 0;                  // 148: the inventory's second ordering value
    int32_t m_iUnnamed152 = 0;                  // 152
    ExtraModifier m_aExtras[kExtras];           // 156
    float m_fDurability = 0.0f;                 // 188: shown by the item screens
    float m_fWearFactor = 0.0f;                 // 192
    float m_fUseCost = 0.0f;                    // 196: condition used per use; the count divisor
    uint8_t m_abUnnamed200[10] = {};            // 200
    float m_afArmourByPart[kArmourParts] = {};  // 212: head, torso, arms, hands, legs, feet in percent
    int32_t m_iInstanceCounter = 0;             // 244
    int8_t m_cSlot = 0;                         // 248: 0 to 52 a slot, 100 the backpack, -1 none
    int8_t m_cAltSlot = 0;                      // 249
    uint16_t m_uIcon = 0;                       // 272
    int32_t m_iKind = 0;                        // 276: the weapon kind of category 0
    float m_fWeaponValue1 = 0.0f;               // 284: weapon base
    float m_fWeaponValue2 = 0.0f;               // 288: weapon factor

    // After the header.
    float m_fPrice = 0.0f;
    std::vector<GrantedStep> m_GrantedSteps;
    std::vector<ActionStep*> m_OnEquipSteps;
    std::vector<Effect> m_Effects;

private:
    void ReadHeader(const uint8_t* header);

    std::string m_Text;
    bool m_bHasText = false;
};
