/*
 * Fills the global creature-type tables from the creature list and answers range-checked lookups
 * by type number. LoadCreaturesInfo takes the list's name from the directory table, inflates that
 * entry and hands it to readCreatureList, which writes record i into slot i of every array. The
 * directory table and the game-logic archive must therefore exist before a load, and until one has
 * run the lookups give zeros.
 */
#include "logic/CreatureTypes.h"

#include "engine/Log.h"
#include "engine/MemFile.h"
#include "logic/DataFiles.h"
#include "logic/DirectoryTable.h"
#include "logic/Truncate.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

CreatureTypeTables g_CreatureTypes;

namespace {

// The buffer at out must hold kPathSize bytes: the longest stored path, 255 characters and the
// terminator, fills it exactly.
void storePath(char* out, const char* directory, const char* name) {
    std::string path = std::string(directory) + name;
    if (path.size() > CreatureTypeTables::kPathSize - 1) {
        logDebug("Creature list: the path of \"%s\" is longer than %d characters and is cut\n", name,
                 CreatureTypeTables::kPathSize - 1);
        path.resize(CreatureTypeTables::kPathSize - 1);
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
}

} // namespace

int readCreatureList(CMemFile& file, const char* directory, CreatureTypeTables& tables) {
    int32_t count = truncateToInt32(file.ReadDouble());
    if (count < 0 || count > CreatureTypeTables::kCount) {
        const int32_t clamped = count < 0 ? 0 : CreatureTypeTables::kCount;
        logDebug("Creature list: %d creature types asked for, %d read\n", count, clamped);
        count = clamped;
    }
    for (int i = 0; i < count; ++i) {
        char name[CreatureTypeTables::kPathSize];
        if (file.ReadWord(name, sizeof(name)) == 0) {
            logDebug("Creature list: the list ends after %d of %d creature types\n", i, count);
            // Slots from i onwards keep their former values, and the return value tells the caller
            // how many were refreshed.
            return i;
        }
        storePath(tables.aszPaths[i], directory, name);
        tables.acTilt[i] = static_cast<int8_t>(truncateToInt32(file.ReadDouble()));
        tables.afRadius[i] = file.ReadFloat();
        tables.acSecond[i] = static_cast<int8_t>(truncateToInt32(file.ReadDouble()));
    }
    return count;
}

int LoadCreaturesInfo() {
    if (g_pDirectoryTable == nullptr) {
        return 0;
    }
    std::string listName;
    if (!g_pDirectoryTable->GetPath("CreaturesInfo", listName)) {
        return 0;
    }
    std::unique_ptr<CMemFile> file(OpenArchiveFile(listName.c_str()));
    if (!file) {
        return 0;
    }
    std::string directory;
    // A missing key leaves the directory empty, so each stored path is then just the listed name.
    g_pDirectoryTable->GetPath("CreaturesDirectory", directory);
    return readCreatureList(*file, directory.c_str(), g_CreatureTypes);
}

bool creatureRadius(int32_t type, float& radius) {
    if (type < 0 || type >= CreatureTypeTables::kCount) {
        return false;
    }
    // True means only that the number is in range; a slot that no record has filled gives radius
    // 0.
    radius = g_CreatureTypes.afRadius[type];
    return true;
}

int8_t creatureTilt(int32_t type) {
    return type >= 0 && type < CreatureTypeTables::kCount ? g_CreatureTypes.acTilt[type] : 0;
}
