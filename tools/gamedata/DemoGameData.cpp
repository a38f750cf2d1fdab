/*
 * Assembles the demo's game-logic archive in memory from the demo content lists and writes it to
 * disk with the text file that names its paths. Each list goes through its file writer to become
 * bytes or text, which is added under a path looked up in demoLogicInfo(). The same function
 * supplies the text of logicinfo2.txt, so the paths written there and the entry names in the
 * archive come from one source.
 */
#include "tools/gamedata/DemoGameData.h"

#include "tools/chatdict/ChatWordLists.h"
#include "tools/gamedata/BallsFileWriter.h"
#include "tools/gamedata/CreatureListWriter.h"
#include "tools/gamedata/DemoActions.h"
#include "tools/gamedata/DemoContent.h"
#include "tools/gamedata/DemoItems.h"
#include "tools/gamedata/DemoModelPresets.h"
#include "tools/gamedata/DemoRaces.h"
#include "tools/gamedata/DemoSkills.h"
#include "tools/gamedata/IndexFileWriter.h"
#include "tools/gamedata/LogicInfoWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// Records in number order: record n of an index file is the entry numbered n.
std::vector<MeshIndexEntry> demoMeshes() {
    // One entry per mesh, so mesh numbers must run from 1 to the count without gaps or repeats: a
    // number past the count makes at() throw, and a repeated one overwrites its entry and leaves
    // another blank.
    std::vector<MeshIndexEntry> entries(std::size(demo::kMeshes));
    for (const demo::MeshEntry& mesh : demo::kMeshes) {
        MeshIndexEntry& entry = entries.at(mesh.number - 1);
        entry.path = mesh.path;
        entry.headFlag = mesh.head ? 2 : 0;
        // Tables 0 and 1 (16 variants each) bind the first two materials.
        std::fill_n(entry.tables, 16, mesh.skin);
        std::fill_n(entry.tables + 16, 16, mesh.cloth);
        // Only variant 0 of table 0 changes; the other 15 variants there keep the mesh's skin
        // material.
        if (mesh.number == demo::kMeshSword) {
            entry.tables[0] = demo::kTextureSword;
        }
    }
    return entries;
}

// The names by record number from 1 up to the highest; a number no record has gets an empty name.
template <class Records> std::vector<std::string> recordNames(const Records& records) {
    // Starting from 0 makes an empty list give an empty result. Records 1, 2 and 5 give five
    // names, with those at positions 2 and 3 empty; a repeated number keeps the later name, and
    // number 0 makes at() throw.
    int32_t last = 0;
    for (const demo::NamedRecord& record : records) {
        last = std::max(last, record.number);
    }
    std::vector<std::string> names(static_cast<size_t>(last));
    for (const demo::NamedRecord& record : records) {
        names.at(static_cast<size_t>(record.number - 1)) = record.name;
    }
    return names;
}

void addIndexFiles(ProfilesArchive& archive, const std::string& directory, const char* countName,
                   const char* indexName, const IndexFilePair& files) {
    // The names are joined as they stand, so directory must end in its own separator.
    archive.Add(directory + countName, files.count);
    archive.Add(directory + indexName, files.index);
}

ProfilesArchive buildDemoProfilesArchive() {
    const LogicInfoWriter info = demoLogicInfo();
    const std::string orsel = info.Path("OrselDataDirectory");
    ProfilesArchive archive;
    archive.AddText(info.Path("CreaturesInfo"), creatureListText(demoCreatureList()));
    archive.AddText(info.Path("BallManager"), ballsFileText(demoBalls()));
    addIndexFiles(archive, orsel, "meshno.dat", "mesh.idx", meshIndexFiles(demoMeshes()));
    addIndexFiles(archive, orsel, "textureno.dat", "texture.idx",
                  textureIndexFiles(recordNames(demo::kTextures)));
    addIndexFiles(archive, orsel, "iconno.dat", "icon.idx", iconIndexFiles(recordNames(demo::kIcons)));
    // The counts come from constants, not from the lists added below, so a new sub-skill or skill
    // needs its constant raised as well.
    archive.Add(info.Path("SubSkillsInfo"), countFileBytes(demo::kSubSkillCount));
    archive.Add(info.Path("SkillsInfo"), countFileBytes(demo::kSkillCount));
    for (const SubSkillFile& subSkill : demoSubSkills()) {
        // Sub-skill indexes and skill ids start at 0 but their file names at 1: sub-skill 0
        // becomes 1.ssl and skill 7 becomes 8.skl. Item presets and actions use their number
        // unchanged.
        archive.Add(info.Path("SubSkillsDirectory") + std::to_string(subSkill.index + 1) + ".ssl",
                    subSkillFileBytes(subSkill));
    }
    for (const SkillFile& skill : demoSkills()) {
        archive.Add(info.Path("SkillsDirectory") + std::to_string(skill.id + 1) + ".skl",
                    skillFileBytes(skill));
    }
    for (const PresetFile& preset : demoPresets()) {
        archive.Add(info.Path("ThingPresetsDirectory") + std::to_string(preset.id) + ".eqp",
                    presetFileBytes(preset));
    }
    archive.Add(info.Path("ModelPresetsInfo"), countFileBytes(demo::kModelPresetCount));
    // These files are numbered by position in the list, not by the preset's id, so reordering the
    // list renames them.
    int32_t file = 1;
    for (const ModelPresetFile& preset : demoModelPresets()) {
        archive.Add(info.Path("ModelPresetsDirectory") + std::to_string(file++) + ".acp",
                    modelPresetFileBytes(preset));
    }
    for (const RaceFile& race : demoRaces()) {
        archive.Add(raceFilePath(info.Path("RaceDirectory"), race.index), raceFileBytes(race));
    }
    for (const ActionFile& action : demoActions()) {
        archive.Add(info.Path("ActionsDirectory") + std::to_string(action.number) + ".akt",
                    actionFileBytes(action));
    }
    const chatdict::DictionaryTexts chat = chatdict::demoDictionaries();
    archive.AddText(info.Path("ChatBDictionary"), chat.basic);
    archive.AddText(info.Path("ChatEDictionary"), chat.extended);
    archive.AddText(info.Path("ChatEEDictionary"), chat.extra);
    return archive;
}

} // namespace

const ProfilesArchive& demoProfilesArchive() {
    // Built once a process: tests write the archive for most of their cases.
    static const ProfilesArchive archive = buildDemoProfilesArchive();
    return archive;
}

bool writeDemoGameData(const std::string& gameDirectory) {
    const std::filesystem::path root(gameDirectory);
    std::error_code error;
    std::filesystem::create_directories(root, error);
    std::ofstream info(root / "logicinfo2.txt", std::ios::binary);
    info << demoLogicInfo().Text();
    // If the directory could not be made, the stream did not open either, so the error code
    // ignored above still ends in this message.
    if (!info) {
        std::fprintf(stderr, "cannot write %s\n", (root / "logicinfo2.txt").string().c_str());
        return false;
    }
    return demoProfilesArchive().Write((root / "data" / "profiles.dat").string());
}
