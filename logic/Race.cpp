/*
 * Builds the table of races from their archive files, together with the models that belong to
 * them. LoadRaces runs each index through LoadRaceMeshes, where Load finds and parses the file and
 * LoadMeshes follows only when that worked. An index of -1 marks a failed load, and LoadRaces
 * frees such records at the end. Base creatures go to the world logic, so one deleted there must
 * be passed to forgetRaceBaseCreature. The skill table has to be filled first, since the skill
 * lists are turned into pointers while reading.
 */
#include "logic/Race.h"

#include "engine/GameDirectory.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "logic/CreatureTypes.h"
#include "logic/DataFiles.h"
#include "logic/DirectoryTable.h"
#include "logic/IndexFiles.h"
#include "logic/LogNothing.h"
#include "logic/MeshObject.h"
#include "logic/RecordReader.h"
#include "logic/Skill.h"
#include "logic/WorldLogic.h"

#include <cstring>
#include <memory>

Race* g_apRaces[Race::kCount] = {};

namespace {

// Bytes of the race file between the curves and the part mesh ids that nothing reads.
constexpr size_t kSkippedBytes = 53;
// The race parts are loaded from the models' directory of the main archive.
constexpr char kModelsDirectory[] = "models";
// Room for a part's path.
constexpr size_t kMaxPath = 260;

struct RaceNameEntry {
    int32_t id;
    const char* name;
};

constexpr char kUnknownRace[] = "unknown?";
// Order matters where an id repeats: RaceName stops at the first match, so 5 gives "VoidseerKinM".
// Ids 6 to 15 have no entry and get the unknown name.
constexpr RaceNameEntry kRaceNames[] = {
    {255, kUnknownRace},  {0, "Hirudon"},        {1, "HumanM"},          {2, "HumanF"},
    {3, "Skirros"},       {4, "Riven"},          {5, "VoidseerKinM"},    {5, "VoidseerKinF"},
    {16, "FaderLance"},   {17, "ClawSpider"},    {18, "ArachneHunter"},  {19, "ArachneSpawn"},
    {20, "ArachneQueen"}, {21, "ArachneWorker"}, {22, "Chromatoraptor"}, {23, "Bitusk"},
    {24, "Vuduvovo"},     {25, "Inim"},          {26, "LavaViper"},      {27, "Raptaech"},
    {28, "SveanDraak"},   {29, "Thull"},         {30, "Hidden"},         {31, "Corvax"},
    {32, "Lilith"},       {33, "Voidseer"},      {34, "Sentinel"},       {35, "Defender"},
    {36, "Kragleech"},    {37, "Rawgard"},       {38, "Skarn"},          {39, "Turox"},
    {40, "Varth"},
};

} // namespace

Race* raceOfType(int32_t type) {
    return type >= 0 && type < Race::kCount ? g_apRaces[type] : nullptr;
}

const char* RaceName(int32_t id) {
    for (const RaceNameEntry& entry : kRaceNames) {
        if (entry.id == id) {
            return entry.name;
        }
    }
    return kUnknownRace;
}

bool raceFileName(const std::string& directoryPath, int32_t index, std::string& name) {
    if (directoryPath.size() < 8) {
        return false;
    }
    name = directoryPath;
    const size_t first = name.size() - 8;
    for (int digit = 0; digit < 4; ++digit) {
        // Takes the low 16 bits four at a time from the top: index 18 is 0x0012, its digits 0, 0,
        // 1, 2 become "aabc".
        const uint32_t value = (static_cast<uint32_t>(index) >> (4 * (3 - digit))) & 0xFu;
        name[first + static_cast<size_t>(digit)] = static_cast<char>('a' + value);
    }
    return true;
}

Race::Race(int32_t index) : m_iIndex(index) {
    // Type 1 stands only until the race file is read; ReadRecord then takes the type stored with
    // each pair of curves.
    for (CProfile& profile : m_aProfiles) {
        profile = CProfile(1);
    }
    for (auto& pair : m_afCoefficients) {
        pair[0] = 1.0f;
        pair[1] = 1.0f;
    }
}

Race::~Race() {
    for (CreatureMesh* part : m_PartModels) {
        delete part;
    }
    for (CreatureMesh*& head : m_apHeads) {
        delete head;
        head = nullptr;
    }
}

bool Race::Load() {
    std::string directory;
    std::string name;
    // Without a directory table the path stays empty, which raceFileName refuses as too short, so
    // this case ends in the failure branch below.
    if (g_pDirectoryTable != nullptr) {
        g_pDirectoryTable->GetPath("RaceDirectory", directory);
    }
    if (!raceFileName(directory, m_iIndex, name)) {
        logDebug("Race %d: the race directory \"%s\" names no race file\n", m_iIndex, directory.c_str());
        m_iIndex = -1;
        return false;
    }
    std::unique_ptr<CMemFile> file(OpenArchiveFile(name.c_str()));
    if (!file) {
        LogNothing("File could not be opened (read) \n");
        LogNothing(name.c_str());
        m_iIndex = -1;
        return false;
    }
    if (!LoadFrom(file->GetData(), static_cast<size_t>(file->GetSize()), name.c_str())) {
        m_iIndex = -1;
        return false;
    }
    return true;
}

// Fills the fields in file order, so a changed size shifts everything after it: 1941 bytes of
// fixed fields follow the name, then come the two skill lists and the text. A false return leaves
// the fields read so far in place, and Load marks the record with -1.
bool Race::LoadFrom(const uint8_t* data, size_t size, const char* name) {
    RecordReader reader(data, size);
    reader.Text(m_szName, sizeof(m_szName));
    m_uPronounWord = reader.U32();
    for (CProfile& profile : m_aProfiles) {
        // ReadRecord gets a bare pointer and cannot tell where the file ends, so the room is
        // checked first. A shortage is left to the one Failed check after the fixed fields.
        if (reader.Has(CProfile::kRecordSize)) {
            profile.ReadRecord(reader.Cursor(), CProfile::kRecordSize);
        }
        reader.Skip(CProfile::kRecordSize);
    }
    reader.Skip(kSkippedBytes);
    for (int32_t& id : m_aiPartMeshIds) {
        id = reader.I32();
    }
    reader.Read(m_abKept, sizeof(m_abKept));
    for (auto& pair : m_afCoefficients) {
        pair[0] = reader.F32();
        pair[1] = reader.F32();
    }
    StartParameters& start = m_Start;
    start.iUnused = reader.I32();
    for (float& base : start.afBases) {
        base = reader.F32();
    }
    start.fAttributePoints = reader.F32();
    for (float& weight : start.afWeights) {
        weight = reader.F32();
    }
    start.fWeightPoints = reader.F32();
    reader.Skip(8); // the list lengths, which the lists give again
    if (reader.Failed()) {
        logDebug("Race: \"%s\" ends inside its fixed fields (%zu bytes)\n", name, size);
        return false;
    }
    if (!ReadSkillList(reader, start.FirstSkills, name) || !ReadSkillList(reader, start.SecondSkills, name)) {
        return false;
    }
    const int32_t length = reader.I32();
    // A negative length counts as no text, unlike a negative skill count, which refuses the whole
    // file.
    if (reader.Failed() || (length > 0 && !reader.CheckCount(static_cast<uint32_t>(length), 1))) {
        logDebug("Race: \"%s\" has no room for its text of %d characters\n", name, length);
        return false;
    }
    start.Text.clear();
    if (length > 0) {
        start.Text.assign(reinterpret_cast<const char*>(reader.Cursor()), static_cast<size_t>(length));
    }
    return true;
}

// A count, then that many skill indexes, each made the skill table's entry; an index outside the table
// is left out.
bool Race::ReadSkillList(RecordReader& reader, std::vector<Skill*>& list, const char* name) {
    const int32_t count = reader.I32();
    // Checked before the loop against the bytes that remain, four to an entry: a count of 3 needs
    // 12.
    if (reader.Failed() || count < 0 || !reader.CheckCount(static_cast<uint32_t>(count), 4)) {
        logDebug("Race: \"%s\" gives a skill list of %d entries where %zu bytes remain\n", name, count,
                 reader.Remaining());
        return false;
    }
    list.clear();
    for (int32_t i = 0; i < count; ++i) {
        const int32_t index = reader.I32();
        if (Skill* skill = skillAt(index)) {
            list.push_back(skill);
        } else {
            logDebug("Race: \"%s\" names skill %d, which the skill table does not hold\n", name, index);
        }
    }
    return true;
}

CreatureMesh* Race::LoadMeshes() {
    // The index selects an entry of the creature type paths below, and a record whose Load failed
    // carries -1.
    if (m_iIndex < 0 || m_iIndex >= kCount) {
        return nullptr;
    }
    m_iTiltMode = creatureTilt(m_iIndex);
    MeshFactory* factory = meshFactory();
    if (factory == nullptr) {
        return nullptr;
    }
    m_pBaseCreature = factory->LoadCreatureProject(g_CreatureTypes.aszPaths[m_iIndex]);
    // Types from 16 up use the loaded project as it is; only the player races are composed from
    // parts.
    if (m_iIndex >= kPlayerRaces) {
        return m_pBaseCreature;
    }
    for (int32_t meshId : m_aiPartMeshIds) {
        if (meshId != 0) {
            LoadPartModel(meshId);
        }
    }
    if (m_pBaseCreature != nullptr) {
        // A player race's base creature gives up its own geometry and materials and is handed the
        // part models instead, so these must be loaded by now. Heads stay apart in m_apHeads and
        // are not in this list.
        m_pBaseCreature->FreeGeometry();
        m_pBaseCreature->FreeMaterials();
        m_pBaseCreature->SetPartMeshes(m_PartModels);
    }
    return m_pBaseCreature;
}

// A part mesh of a player race: a head when its mesh record says so, else a part model.
void Race::LoadPartModel(int32_t meshId) {
    const MeshRecord* record = GetMeshRecord(meshId);
    if (record == nullptr) {
        logDebug("Race %d: mesh %d has no record in the mesh index and is left out\n", m_iIndex, meshId);
        return;
    }
    const bool head = record->ByteAt(kHeadByteOffset) == kHeadMark;
    // Tested before loading, so that a seventeenth head is neither loaded nor written past the end
    // of m_apHeads.
    if (head && m_iHeadCount == kMaxHeads) {
        logDebug("Race %d: head mesh %d is beyond the %d heads a race holds and is not loaded\n", m_iIndex,
                 meshId, kMaxHeads);
        return;
    }
    const std::string file = std::string(record->Name()) + ".msh";
    char path[kMaxPath];
    // The terminating zero needs a place too: 259 characters fit into the 260 bytes, 260 do not.
    if (file.size() >= sizeof(path)) {
        logDebug("Race %d: the path of mesh %d is too long and is left out\n", m_iIndex, meshId);
        return;
    }
    std::memcpy(path, file.c_str(), file.size() + 1);
    if (!replacePathDirectory(path, sizeof(path), kModelsDirectory)) {
        logDebug("Race %d: the path of mesh %d is too long and is left out\n", m_iIndex, meshId);
        return;
    }
    CreatureMesh* model = meshFactory()->LoadRacePart(path, meshId);
    if (model == nullptr) {
        return;
    }
    if (head) {
        logDebug("Head %d \n", m_iHeadCount);
        m_aiHeadMeshIds[m_iHeadCount] = meshId;
        // The count rises only after a successful load, so each head below it has both a model and
        // a mesh id.
        m_apHeads[m_iHeadCount++] = model;
    } else {
        // Both lists grow together, so entry i of one belongs to entry i of the other.
        m_PartModels.Append(model);
        m_PartModelMeshIds.push_back(meshId);
    }
}

Race* LoadRaceMeshes(int32_t index, CreatureMesh*& baseCreature) {
    baseCreature = nullptr;
    auto* race = new Race(index);
    if (race->Load()) {
        baseCreature = race->LoadMeshes();
    }
    return race;
}

void LoadRaces(WorldLogic* owner) {
    FreeRaces();
    for (int32_t index = 0; index < Race::kCount; ++index) {
        CreatureMesh* base = nullptr;
        g_apRaces[index] = LoadRaceMeshes(index, base);
        owner->m_apCreatureMeshes[index] = base;
    }
    // Once a failed record is gone, raceOfType answers null for its type. A race whose file loaded
    // but whose base creature did not is kept, so users of m_pBaseCreature must test it.
    for (Race*& race : g_apRaces) {
        if (race->m_iIndex == -1) {
            delete race;
            race = nullptr;
        }
    }
}

void FreeRaces() {
    for (Race*& race : g_apRaces) {
        delete race;
        race = nullptr;
    }
}

// The race only borrows this pointer; left in place, it would lead the device functions below to a
// deleted mesh.
void forgetRaceBaseCreature(const CreatureMesh* mesh) {
    for (Race* race : g_apRaces) {
        if (race != nullptr && race->m_pBaseCreature == mesh) {
            race->m_pBaseCreature = nullptr;
        }
    }
}

void releaseRaceDeviceObjects() {
    for (Race* race : g_apRaces) {
        if (race == nullptr || race->m_pBaseCreature == nullptr) {
            continue;
        }
        race->m_pBaseCreature->ReleaseDeviceObjects();
        for (CreatureMesh* part : race->m_PartModels) {
            part->ReleaseDeviceObjects();
        }
    }
}

void restoreRaceDeviceObjects() {
    for (int index = 0; index < Race::kCount; ++index) {
        Race* race = g_apRaces[index];
        if (race == nullptr || race->m_pBaseCreature == nullptr) {
            continue;
        }
        race->m_pBaseCreature->RestoreDeviceObjects(index < Race::kPlayerRaces ? 1 : 0);
        for (CreatureMesh* part : race->m_PartModels) {
            part->RestoreDeviceObjects(0);
        }
    }
}
