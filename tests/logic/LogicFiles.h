#pragma once
// Scratch game directories for the data-file tests: the directory table, the game-logic archive
// written with the archive writer, and the game-file lookup pointed at the scratch directory. The
// file-system work is in LogicFiles.cpp (library logic_files), so that the tests that include this do
// not parse the file-system headers.

#include "engine/ArchiveFile.h"
#include "logic/DataFiles.h"
#include "logic/DirectoryTable.h"
#include "logic/GameFileLookup.h"
#include "logic/IndexFiles.h"
#include "tools/gamedata/LogicInfoWriter.h"
#include "tools/gamedata/ProfilesArchive.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ScratchGameDir {
public:
    explicit ScratchGameDir(const std::string& name);
    ~ScratchGameDir();
    const std::string& gameDir() const { return m_GameDir; }
    std::string path(const std::string& relative) const;

    void writeText(const std::string& relative, const std::string& text) const;
    // Writes an archive of named entries with the archive writer.
    void writeArchive(const std::string& relative,
                      const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) const;
    // "logicinfo2.txt" and the game-logic archive at the table's "MainDirectory" path, written by the
    // game-data writers.
    void writeGameData(const LogicInfoWriter& info, const ProfilesArchive& archive) const;
    // Reads the directory table and opens "profiles.dat" the way the world logic does.
    void openTables() const;

private:
    std::string m_Root;
    std::string m_GameDir;
};

inline std::vector<uint8_t> int32Bytes(int32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}
