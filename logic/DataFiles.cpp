#include "logic/DataFiles.h"

#include "engine/ArchiveFile.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "logic/DirectoryTable.h"
#include "platform/sys/SysPath.h"

#include <string>

CArchiveFile* g_pProfilesArchive = nullptr;

bool openProfilesArchive() {
    closeProfilesArchive();
    std::string path;
    if (g_pDirectoryTable != nullptr) {
        g_pDirectoryTable->GetPath("MainDirectory", path);
    }
    path += "profiles.dat";
    g_pProfilesArchive = new CArchiveFile;
    if (g_pProfilesArchive->Open(path.c_str()) < 0) {
        logDebug("Cannot open the game-logic archive \"%s\"\n", path.c_str());
        return false;
    }
    return true;
}

void closeProfilesArchive() {
    delete g_pProfilesArchive;
    g_pProfilesArchive = nullptr;
}

CMemFile* OpenArchiveFile(const char* name) {
    if (g_pProfilesArchive == nullptr || name == nullptr) {
        return nullptr;
    }
    return g_pProfilesArchive->LoadNewMemFile(name);
}

FILE* OpenDataFile(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) {
        return nullptr;
    }
    return sysFopen(path, mode);
}
