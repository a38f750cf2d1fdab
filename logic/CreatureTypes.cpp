#include "logic/CreatureTypes.h"

#include "engine/Log.h"
#include "engine/MemFile.h"
#include "logic/DataFiles.h"
#include "logic/DirectoryTable.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

CreatureTypeTables g_CreatureTypes;

namespace {

// A decimal number of the list truncated towards zero, kept inside the int32 range (NaN gives 0).
int32_t truncatedNumber(double value) {
    if (!(value == value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return INT32_MAX;
    }
    if (value <= -2147483648.0) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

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
    int32_t count = truncatedNumber(file.ReadDouble());
    if (count < 0 || count > CreatureTypeTables::kCount) {
        const int32_t clamped = count < 0 ? 0 : CreatureTypeTables::kCount;
        logDebug("Creature list: %d creature types asked for, %d read\n", count, clamped);
        count = clamped;
    }
    for (int i = 0; i < count; ++i) {
        char name[CreatureTypeTables::kPathSize];
        if (file.ReadWord(name, sizeof(name)) == 0) {
            logDebug("Creature list: the list ends after %d of %d creature types\n", i, count);
            return i;
        }
        storePath(tables.aszPaths[i], directory, name);
        tables.acTilt[i] = static_cast<int8_t>(truncatedNumber(file.ReadDouble()));
        tables.afRadius[i] = file.ReadFloat();
        tables.acSecond[i] = static_cast<int8_t>(truncatedNumber(file.ReadDouble()));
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
    g_pDirectoryTable->GetPath("CreaturesDirectory", directory);
    return readCreatureList(*file, directory.c_str(), g_CreatureTypes);
}

bool creatureRadius(int32_t type, float& radius) {
    if (type < 0 || type >= CreatureTypeTables::kCount) {
        return false;
    }
    radius = g_CreatureTypes.afRadius[type];
    return true;
}

int8_t creatureTilt(int32_t type) {
    return type >= 0 && type < CreatureTypeTables::kCount ? g_CreatureTypes.acTilt[type] : 0;
}
