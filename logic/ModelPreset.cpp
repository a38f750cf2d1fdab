/*
 * Reads the numbered preset entries into a sorted map and gives a creature the level, attributes
 * and derived stats of its preset. The constructor reads its entry at once, so a preset has its
 * final id before LoadModelPresets inserts it. Reading lays the defaults out as head bytes, copies
 * the entry over them, takes the fields back and then reads the counted records in file order.
 * ApplyModelPreset looks the preset up and writes its values into the model as bases, so the
 * presets must be loaded first for a creature to get more than the defaults.
 */
#include "logic/ModelPreset.h"

#include "engine/LittleEndian.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "logic/DataFiles.h"
#include "logic/IndexFiles.h"
#include "logic/Model.h"
#include "logic/RecordReader.h"
#include "platform/sys/NeverDestroyed.h"

#include <algorithm>
#include <cstring>
#include <memory>

// Owns the presets that LoadModelPresets makes with new; references from modelPresetOf into it end
// with FreeModelPresets.
ModelPresetMap g_ModelPresets;

namespace {

// More presets than this are not read: a count is data, and each preset costs memory.
constexpr int32_t kMaxPresets = 4096;
// The first record count therefore stands at byte 376 of an entry (368 + 8).
constexpr size_t kSkippedAfterHead = 8;

// A record count, checked against what remains; false (reading ends, with a log line) when it is
// negative or runs past the entry.
bool readPresetCount(RecordReader& reader, size_t recordSize, int32_t& count, const std::string& name) {
    count = reader.I32();
    if (reader.Failed()) {
        return false;
    }
    // The sign is tested before the cast, which would turn -1 into 4294967295.
    if (count < 0 || !reader.CheckCount(static_cast<uint32_t>(count), recordSize)) {
        logDebug("ModelPreset: \"%s\" gives %d records of %zu bytes where %zu bytes remain\n", name.c_str(),
                 count, recordSize, reader.Remaining());
        return false;
    }
    return true;
}

} // namespace

// The index serves as the id until Load reads another, so a missing or empty entry leaves the
// preset findable under its index.
ModelPreset::ModelPreset(WorldLogic* owner, int32_t index) : m_iId(index), m_pOwner(owner), m_iIndex(index) {
    Load();
}

void ModelPreset::Load() {
    std::string name;
    std::unique_ptr<CMemFile> file(OpenNumberedEntry("ModelPresetsDirectory", m_iIndex + 1, ".acp", name));
    if (file) {
        LoadFrom(*file, name);
    }
}

const char (*ModelPreset::TextureNames() const)[256] {
    if (m_bTextureNames) {
        return m_aszTextureNames;
    }
    // Set before the names are built, so the outcome of the first call stays, even an empty one.
    // Call this only after the records are loaded.
    m_bTextureNames = true;
    if (m_Textures.empty()) {
        return m_aszTextureNames;
    }
    const std::string directory = TexturesDirectory();
    for (int i = 0; i < kTextures; ++i) {
        BuildTextureFileName(m_Textures[0].aiTextures[i], directory, m_aszTextureNames[i],
                             sizeof(m_aszTextureNames[i]));
    }
    return m_aszTextureNames;
}

// The head as the file holds it, from the fields (the defaults before reading).
void ModelPreset::WriteHead(uint8_t* head) const {
    // The bytes between the fields stay zero. The last pair, k = 24, fills bytes 312 to 319,
    // inside the 368 of the head.
    std::memset(head, 0, kHeadSize);
    writeLeI32(head, m_iId);
    std::memcpy(head + 40, m_szName, sizeof(m_szName));
    std::memcpy(head + 72, m_auShares, sizeof(m_auShares));
    writeLeI32(head + 88, m_iValue88);
    writeLeF32(head + 108, m_fLevel);
    writeLeI32(head + 112, m_iLevelFactor);
    writeLeI32(head + 116, m_iRaceIndex);
    for (int k = 0; k < kPairs; ++k) {
        writeLeF32(head + 120 + 8 * k, m_aPairs[k].fValue);
        writeLeI32(head + 124 + 8 * k, m_aPairs[k].iFactor);
    }
}

void ModelPreset::ReadHead(const uint8_t* head) {
    m_iId = readLeI32(head);
    std::memcpy(m_szName, head + 40, sizeof(m_szName));
    // The file may fill all 32 bytes, so the last one is given up for the terminator and a name
    // has at most 31 characters.
    m_szName[sizeof(m_szName) - 1] = 0;
    std::memcpy(m_auShares, head + 72, sizeof(m_auShares));
    m_iValue88 = readLeI32(head + 88);
    m_fLevel = readLeF32(head + 108);
    m_iLevelFactor = readLeI32(head + 112);
    m_iRaceIndex = readLeI32(head + 116);
    for (int k = 0; k < kPairs; ++k) {
        m_aPairs[k] = {readLeF32(head + 120 + 8 * k), readLeI32(head + 124 + 8 * k)};
    }
}

void ModelPreset::LoadFrom(CMemFile& file, const std::string& name) {
    uint8_t head[kHeadSize];
    // The defaults go in first so that a short entry replaces only what it reaches: one of 100
    // bytes brings its own id, name and shares but keeps the default level at byte 108.
    WriteHead(head);
    const size_t size = static_cast<size_t>(file.GetSize());
    if (size > 0) {
        std::memcpy(head, file.GetData(), std::min(size, static_cast<size_t>(kHeadSize)));
    }
    ReadHead(head);
    if (size < static_cast<size_t>(kHeadSize)) {
        return;
    }
    RecordReader reader(file.GetData(), size, kHeadSize);
    reader.Skip(kSkippedAfterHead);
    ReadRecords(reader, name);
}

// The lists follow each other without offsets, so each must be consumed exactly to find the next
// count. A bad count ends the reading: the lists before it stay filled, the later ones stay empty.
void ModelPreset::ReadRecords(RecordReader& reader, const std::string& name) {
    int32_t count = 0;
    if (!readPresetCount(reader, 12, count, name)) {
        return;
    }
    m_FirstRecords.resize(static_cast<size_t>(count));
    for (FirstRecord& record : m_FirstRecords) {
        record.fValue = reader.F32();
        // The file's 266 becomes 10 here.
        record.uFactor = static_cast<uint8_t>(reader.I32());
        record.uWord = reader.U32();
    }
    if (!readPresetCount(reader, 16, count, name)) {
        return;
    }
    m_Textures.resize(static_cast<size_t>(count));
    for (TextureRecord& record : m_Textures) {
        for (int32_t& texture : record.aiTextures) {
            texture = reader.I32();
        }
    }
    // Ten bytes are kept of each 12-byte record and two are passed over.
    if (!readPresetCount(reader, 12, count, name)) {
        return;
    }
    m_ThirdRecords.resize(static_cast<size_t>(count));
    for (ThirdRecord& record : m_ThirdRecords) {
        reader.Read(record.aBytes, sizeof(record.aBytes));
        reader.Skip(2);
    }
    if (!readPresetCount(reader, 1, count, name)) {
        return;
    }
    m_Description.assign(reinterpret_cast<const char*>(reader.Cursor()), static_cast<size_t>(count));
    // Cuts the text at its first zero byte. The reader still has to skip the full count below,
    // because copying from the cursor does not move it.
    m_Description.resize(std::strlen(m_Description.c_str()));
    reader.Skip(static_cast<size_t>(count));
    if (!readPresetCount(reader, 4, count, name)) {
        return;
    }
    m_Values.resize(static_cast<size_t>(count));
    for (int32_t& value : m_Values) {
        value = reader.I32();
    }
}

int LoadModelPresets(WorldLogic* owner) {
    // A second load replaces the first. It also means that a missing list entry leaves the map
    // empty and without a sentinel.
    FreeModelPresets();
    int32_t count = 0;
    if (!ReadCountEntry("ModelPresetsInfo", kMaxPresets, count)) {
        return 0;
    }
    auto* fallback = new ModelPreset(owner, 0);
    // Overrides the id that file 1 gave, so that the default answers to id 0.
    fallback->m_iId = 0;
    g_ModelPresets.SetSentinel(fallback);
    for (int32_t index = 1; index <= count; ++index) {
        g_ModelPresets.Insert(new ModelPreset(owner, index));
    }
    return count;
}

void FreeModelPresets() {
    g_ModelPresets.ClearAndDelete();
    g_ModelPresets.Destroy();
}

const ModelPreset& modelPresetOf(const Model& model) {
    // Never destroyed: made on a first use in the world, after the exit guard (engine/FatalExit.h) was
    // armed, it would otherwise be destroyed by an exit() on another thread while the frame reads it.
    static const NeverDestroyed<ModelPreset> missingList;
    const ModelPreset* found = g_ModelPresets.Find(model.m_iModelPresetId);
    if (found == nullptr) {
        return *missingList;
    }
    // Find can give a preset with another id when there is no exact match, so the id is compared
    // before the preset is used.
    return found->m_iId == model.m_iModelPresetId ? *found : *g_ModelPresets.Sentinel();
}

float modelPresetVariation(int32_t id) {
    // Id 29 gives 9 - 5 = 4, so 0.004; id 20 gives -0.005. Ids from 0 up stay within -0.005 to
    // 0.004, and id -3 gives -0.008.
    const int32_t step = id % 10 - 5;
    return static_cast<float>(step * 0.001);
}

namespace {

// Sets the base of derived stat k of a preset pair and recomputes its total by its kind.
void setPairBase(Model& model, int k, float base) {
    // Pairs 4 to 9 take these pools in turn, an even k for the maximum and an odd one for the
    // regeneration: k = 7 gives (7 - 4) / 2 = 1, the regeneration of the physical fatigue.
    StatPool* pools[3] = {&model.m_Health, &model.m_PhysicalFatigue, &model.m_MentalFatigue};
    if (k == 0) {
        model.m_Load.fBase = base;
        model.m_Load.UpdateTotal();
    } else if (k == 1 || k == 2) {
        StatSumFirst& speed = k == 1 ? model.m_WalkSpeed : model.m_RunSpeed;
        speed.fSecond = base;
        speed.SumIntoFirst();
    } else if (k >= 4 && k <= 9) {
        StatPool& pool = *pools[(k - 4) / 2];
        ((k - 4) % 2 == 0 ? pool.maximum : pool.regeneration).fBase = base;
        pool.UpdateMaximum();
    } else if (k >= 10 && k <= 14) {
        model.m_aArmours[k - 10].fBase = base;
        model.m_aArmours[k - 10].UpdateTotal();
    } else if (k >= 15 && k <= 24) {
        model.m_aResistances[k - 15].fBase = base;
        model.m_aResistances[k - 15].UpdateTotalAndInverse();
    }
}

} // namespace

void ApplyModelPreset(Model& model) {
    // Pair 3 is left out; setPairBase has no branch for it either.
    static constexpr int kPairOrder[] = {0,  4,  5,  6,  7,  8,  9,  1,  2,  10, 11, 12,
                                         13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    const float c = modelPresetVariation(model.m_iId);
    const ModelPreset& preset = modelPresetOf(model);
    // With factor 10, a preset level of 20 and creature id 29 this is (10 x 0.004 + 1) x 20 =
    // 20.8. A share of 50 percent then gives an attribute base of 10.4.
    const float level = (static_cast<float>(preset.m_iLevelFactor) * c + 1.0f) * preset.m_fLevel;
    model.m_Level.fBase = level;
    for (int i = 0; i < ModelPreset::kAttributes; ++i) {
        model.m_aAttributes[i].fBase = level * static_cast<float>(preset.m_auShares[i]) * 0.01f;
    }
    // Has to run after the attribute bases are set and before the pairs: a pair that is not 0
    // replaces the base of its derived stat, and a pair of 0 leaves what this call worked out.
    model.UpdateDerivedStats();
    for (int k : kPairOrder) {
        const ModelPreset::Pair& pair = preset.m_aPairs[k];
        if (pair.fValue != 0.0f) {
            setPairBase(model, k, pair.fValue + (static_cast<float>(pair.iFactor) * c + 1.0f));
        }
    }
}
