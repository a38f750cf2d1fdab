#pragma once
// Race: the record of a creature type (0 to 15 the player races, 16 and above creature types), read
// from its race file in the game-logic archive: the name and pronoun mark, eight profile curves, the
// part meshes characters are composed from, the coefficients of the derived stats and the start
// parameters of character creation. g_apRaces holds the 64 records by type; an empty entry means no
// race. The world logic owns each race's base creature; the race owns its part and head models.

#include "engine/PtrArray.h"
#include "logic/Profile.h"
#include "logic/Slots.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CreatureMesh;
class RecordReader;
class Skill;
class WorldLogic;

// The start parameters of a race: the start bases and experience weights of STR, DEX, CON, PER, INT,
// WIL, CHA, the points character creation gives out and the race's two skill lists and text. The
// character-creation object has the same fields and also counts the points left.
struct StartParameters {
    int32_t iUnused = 0;
    float afBases[7] = {};
    float fAttributePoints = 0.0f;
    float afWeights[7] = {};
    float fWeightPoints = 0.0f;
    int32_t iCopied = 0; // carried along, read by nothing
    float fAttributePointsLeft = 0.0f;
    float fWeightPointsLeft = 0.0f;
    std::vector<Skill*> FirstSkills; // the skill table's entries, not owned
    std::vector<Skill*> SecondSkills;
    std::string Text; // empty: the race has no text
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
    // A mesh record with this byte at offset 120 is a head.
    static constexpr int kHeadByteOffset = 120;
    static constexpr uint8_t kHeadMark = 2;

    // Equipment defaults free, every coefficient 1.0, no lists or text, the curves of type 1.
    explicit Race(int32_t index = -1);
    // Deletes the part and head models; the base creature stays with the world logic.
    ~Race();
    Race(const Race&) = delete;
    Race& operator=(const Race&) = delete;

    // Reads the race file of the index; false, with the index -1, when it is missing or does not hold a
    // whole race.
    bool Load();
    // Reads a race file's bytes; false (with a log line naming the file) when a count or the end of the
    // bytes cuts a field.
    bool LoadFrom(const uint8_t* data, size_t size, const char* name);
    // Makes the base creature (its tilt mode from the creature list) and, for a player race, the part
    // and head models named by the part mesh ids; returns the base creature (null without a mesh
    // factory).
    CreatureMesh* LoadMeshes();

    // The race's text, or null when it has none.
    const char* Text() const { return m_Start.Text.empty() ? nullptr : m_Start.Text.c_str(); }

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
    PtrArray<CreatureMesh> m_PartModels;     // owned
    std::vector<int32_t> m_PartModelMeshIds; // the mesh number of each part model
    CreatureMesh* m_apHeads[kMaxHeads] = {}; // owned
    int32_t m_aiHeadMeshIds[kMaxHeads] = {};
    int32_t m_iHeadCount = 0;

private:
    bool ReadSkillList(RecordReader& reader, std::vector<Skill*>& list, const char* name);
    void LoadPartModel(int32_t meshId);
};

extern Race* g_apRaces[Race::kCount];

// The race of a creature type; null outside 0 to 63 or where no race loaded.
Race* raceOfType(int32_t type);

// The name of a race or creature type id from the built-in table (the first entry of an id wins);
// "unknown?" for an id the table does not hold.
const char* RaceName(int32_t id);

// The name of a race file: the directory path with the four characters before its extension (its last
// four characters) replaced by the index as four letters, 'a' + each hexadecimal digit, most
// significant first. False when the path is shorter than eight characters.
bool raceFileName(const std::string& directoryPath, int32_t index, std::string& name);

// Constructs the race record of the index and reads its file; when that succeeds, loads its meshes and
// hands the base creature out. The record is returned also when its file is missing (index -1).
Race* LoadRaceMeshes(int32_t index, CreatureMesh*& baseCreature);
// Builds the 64 races: the base creature of index i becomes the owner's creature mesh i; races without
// a file are freed and their entries stay null. Races of an earlier call are freed first.
void LoadRaces(WorldLogic* owner);
// Frees every race and empties the table.
void FreeRaces();
// The world logic deletes the base creature: the race forgets it.
void forgetRaceBaseCreature(const CreatureMesh* mesh);

// The races' half of device loss: each base creature's vertex buffers, then those of its part models,
// are released; re-created composite for the player races' base creatures, plain for the others.
void releaseRaceDeviceObjects();
void restoreRaceDeviceObjects();
