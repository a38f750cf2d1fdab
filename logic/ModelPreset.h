#pragma once
// ModelPreset: what a creature (type 16 and above) takes from its model preset besides its type and
// scale: the level, the attribute shares and fixed values for every derived stat, varied a little per
// creature id. The presets are ".acp" entries of the game-logic archive ("<ModelPresetsDirectory>
// <index + 1>.acp"), read once by the world logic into g_ModelPresets; the list entry
// "ModelPresetsInfo" gives their number. File 1 is the default preset, the map's sentinel.

#include "engine/SortedMap.h"

#include <cstdint>
#include <string>
#include <vector>

class CMemFile;
class Model;
class RecordReader;
class WorldLogic;

class ModelPreset {
public:
    static constexpr int kHeadSize = 368;
    static constexpr int kAttributes = 7;
    static constexpr int kPairs = 25;
    static constexpr int kUnusedPair = 3;
    static constexpr int kTextures = 4;

    // A derived-stat value (0: the race-derived value stays) and its variation factor.
    struct Pair {
        float fValue = 1.0f;
        int32_t iFactor = 10;
    };
    // The records behind the head; the client keeps them and no rule reads them but the textures.
    struct FirstRecord {
        float fValue = 1.0f;
        uint8_t uFactor = 10; // only the low byte of the file's int32 counts
        uint32_t uWord = 0;
    };
    struct TextureRecord {
        int32_t aiTextures[kTextures] = {}; // texture numbers of the creature's mesh parts
    };
    struct ThirdRecord {
        uint8_t aBytes[10] = {};
    };

    // The defaults of a missing file, id 0, nothing read.
    ModelPreset() = default;
    // The defaults of a missing file, the id the index, then Load.
    ModelPreset(WorldLogic* owner, int32_t index);

    // Reads "<ModelPresetsDirectory><index + 1>.acp"; a missing entry keeps the defaults.
    void Load();
    // The file names of the first texture record's textures: the "TexturesDirectory" path, the name of
    // the texture's index record and ".tga" (empty for number 0 or an unknown number); built once.
    const char (*TextureNames() const)[256];
    // Reads an entry's bytes: the head over the defaults (a short entry keeps the defaults for what it
    // lacks), then the counted records, each count checked against what remains before anything of it
    // is kept.
    void LoadFrom(CMemFile& file, const std::string& name);

    int32_t m_iId = 0;
    char m_szName[32] = {};               // the creature's display name
    uint8_t m_auShares[kAttributes] = {}; // STR to CHA in percent of the level
    int32_t m_iValue88 = 8000;
    float m_fLevel = 1.0f;
    int32_t m_iLevelFactor = 10;
    int32_t m_iRaceIndex = 0;
    Pair m_aPairs[kPairs];

    std::vector<FirstRecord> m_FirstRecords;
    std::vector<TextureRecord> m_Textures;
    std::vector<ThirdRecord> m_ThirdRecords;
    std::string m_Description;
    std::vector<int32_t> m_Values;
    WorldLogic* m_pOwner = nullptr;
    int32_t m_iIndex = 0;

private:
    mutable char m_aszTextureNames[kTextures][256] = {};
    mutable bool m_bTextureNames = false;

    void ReadHead(const uint8_t* head);
    void WriteHead(uint8_t* head) const;
    void ReadRecords(RecordReader& reader, const std::string& name);
};

using ModelPresetMap = SortedMap<ModelPreset, IntKey<ModelPreset, &ModelPreset::m_iId>>;

// The presets by id; the sentinel is the default preset (file 1) once loaded.
extern ModelPresetMap g_ModelPresets;

// Reads the presets: N from "ModelPresetsInfo", the default from file 1, then presets 1 to N from files
// 2 to N + 1 under the ids their files give. N, or 0 without the list entry (no default then).
int LoadModelPresets(WorldLogic* owner);
// Deletes every preset and the default; the map is empty afterwards.
void FreeModelPresets();
// The preset of a creature: its m_iModelPresetId's, else the default, else (no list loaded) a preset
// with the missing-file defaults.
const ModelPreset& modelPresetOf(const Model& model);
// Gives the creature its preset's level, attribute bases and derived-stat values, varied by its id.
void ApplyModelPreset(Model& model);
// The variation of a creature id: ((id mod 10) - 5) x 0.001, the remainder of a negative id negative.
float modelPresetVariation(int32_t id);
