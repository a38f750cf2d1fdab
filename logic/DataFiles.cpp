/*
 * Holds the one open game-logic archive and turns entry names, or directory keys with numbers,
 * into memory files. The directory table has to be made before openProfilesArchive, or
 * "profiles.dat" is sought without its directory. Both Open...Entry and ReadCountEntry go through
 * OpenArchiveFile, so they share its null result while there is no archive.
 */
#include "logic/DataFiles.h"

#include "engine/ArchiveFile.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "logic/DirectoryTable.h"
#include "logic/IndexFiles.h"
#include "platform/sys/SysPath.h"

#include <memory>
#include <string>

CArchiveFile* g_pProfilesArchive = nullptr;

bool openProfilesArchive() {
    // Reopening first frees the previous archive, together with the indexes cached from it.
    closeProfilesArchive();
    std::string path;
    if (g_pDirectoryTable != nullptr) {
        g_pDirectoryTable->GetPath("MainDirectory", path);
    }
    path += "profiles.dat";
    g_pProfilesArchive = new CArchiveFile;
    if (g_pProfilesArchive->Open(path.c_str()) < 0) {
        logDebug("Cannot open the game-logic archive \"%s\"\n", path.c_str());
        // The archive object stays allocated after a failed open, so a non-null g_pProfilesArchive
        // does not prove that the archive is open; closeProfilesArchive frees it.
        return false;
    }
    return true;
}

void closeProfilesArchive() {
    // The cached texture and icon indexes came from this archive, so they go with it and the next
    // lookup reads them afresh.
    forgetTextureAndIconIndexes();
    delete g_pProfilesArchive;
    g_pProfilesArchive = nullptr;
}

CMemFile* OpenArchiveFile(const char* name) {
    if (g_pProfilesArchive == nullptr || name == nullptr) {
        return nullptr;
    }
    return g_pProfilesArchive->LoadNewMemFile(name);
}

namespace {

// With directory "maps\", number 12 and extension ".dat" this gives "maps\12.dat"; without the
// table or the key it gives "12.dat".
std::string numberedEntryName(const char* directoryKey, int32_t number, const char* extension) {
    std::string name;
    if (g_pDirectoryTable != nullptr) {
        g_pDirectoryTable->GetPath(directoryKey, name);
    }
    return name + std::to_string(number) + extension;
}

} // namespace

CMemFile* OpenNumberedEntry(const char* directoryKey, int32_t number, const char* extension,
                            std::string& name) {
    // The name is set before the open, so the caller has it even when the result is null.
    name = numberedEntryName(directoryKey, number, extension);
    return OpenArchiveFile(name.c_str());
}

bool HasNumberedEntry(const char* directoryKey, int32_t number, const char* extension) {
    return g_pProfilesArchive != nullptr &&
           g_pProfilesArchive->Find(numberedEntryName(directoryKey, number, extension).c_str()) >= 0;
}

bool ReadCountEntry(const char* key, int32_t limit, int32_t& count) {
    std::string name;
    if (g_pDirectoryTable == nullptr || !g_pDirectoryTable->GetPath(key, name)) {
        logDebug("Data files: no \"%s\" in the directory table\n", key);
        return false;
    }
    std::unique_ptr<CMemFile> file(OpenArchiveFile(name.c_str()));
    if (!file || !file->ReadInt32(count)) {
        logDebug("Data files: the count entry \"%s\" is missing or empty\n", name.c_str());
        return false;
    }
    // With a limit of 100, a stored -3 becomes 0 and a stored 250 becomes 100; both still count as
    // success.
    if (count < 0 || count > limit) {
        const int32_t clamped = count < 0 ? 0 : limit;
        logDebug("Data files: \"%s\" gives %d definitions, %d are read\n", name.c_str(), count, clamped);
        count = clamped;
    }
    return true;
}

FILE* OpenDataFile(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) {
        return nullptr;
    }
    return sysFopen(path, mode);
}
