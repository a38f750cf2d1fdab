#pragma once
// Race: the record of a creature type (0 to 15 the player races, 16 and above creature types), read
// from its race file. g_apRaces holds the 64 records by type; an empty entry means no race.

#include "engine/PtrArray.h"
#include "logic/Profile.h"
#include "logic/Slots.h"

#include <cstdint>

class CreatureMesh;
class Skill;

// The start parameters of a race; the same layout is the character-creation screens' object.
struct StartParameters {
    int32_t iUnused = 0;
    float afBases[7] = {}; // STR, DEX, CON, PER, INT, WIL, CHA
    float fAttributePoints = 0.0f;
    float afWeights[7] = {}; // start experience weights of STR to CHA
    float fWeightPoints = 0.0f;
    int32_t iFirstSkillCount = 0;
    int32_t iSecondSkillCount = 0;
    int32_t iCopied = 0;
    float fAttributePointsLeft = 0.0f;
    float fWeightPointsLeft = 0.0f;
    Skill** ppFirstSkills = nullptr;
    Skill** ppSecondSkills = nullptr;
    char* pszText = nullptr;
};

class Race {
public:
    static constexpr int kCount = 64;
    static constexpr int kPlayerRaces = 16;
    static constexpr int kProfiles = 8;
    static constexpr int kPartMeshes = 32;
    static constexpr int kKeptBytes = 928;
    static constexpr int kCoefficientPairs = 26;
    static constexpr int kMaxHeads = 16;

    int32_t m_iIndex = -1; // -1: the race file does not exist
    char m_szName[16] = {};
    uint32_t m_uPronounWord = 0; // first byte 0: "her", else "him"
    CProfile m_aProfiles[kProfiles];
    int32_t m_aiDefaultSlots[CSlots::kCount] = {};
    int32_t m_aiPartMeshIds[kPartMeshes] = {};
    uint8_t m_abKept[kKeptBytes] = {};
    float m_afCoefficients[kCoefficientPairs][2] = {};
    StartParameters m_Start;
    CreatureMesh* m_pBaseCreature = nullptr; // owned by the world logic's creature meshes
    int32_t m_iTiltMode = 0;
    PtrArray<CreatureMesh> m_PartModels;
    CreatureMesh* m_apHeads[kMaxHeads] = {};
    int32_t m_iHeadCount = 0;
};

extern Race* g_apRaces[Race::kCount];

// The race of a creature type; null outside 0 to 63 or where no race loaded.
Race* raceOfType(int32_t type);
