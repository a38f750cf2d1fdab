#pragma once
// Scratch game directories for the data-file tests: the directory table, the game-logic archive
// written with the archive writer, and the game-file lookup pointed at the scratch directory.

#include "engine/ArchiveFile.h"
#include "logic/DataFiles.h"
#include "logic/DirectoryTable.h"
#include "logic/GameFileLookup.h"
#include "logic/IndexFiles.h"
#include "tools/gamedata/LogicInfoWriter.h"
#include "tools/gamedata/ProfilesArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

class ScratchGameDir {
public:
    explicit ScratchGameDir(const std::string& name) {
        static int serial = 0;
        m_Root = std::filesystem::temp_directory_path() /
                 ("vr_logic_" + name + "_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        std::filesystem::remove_all(m_Root);
        std::filesystem::create_directories(m_Root);
        // The game directory in the game's own form: a trailing backslash.
        m_GameDir = m_Root.string() + "\\";
        setGameFileLookup(m_GameDir.c_str(), nullptr);
    }
    ~ScratchGameDir() {
        delete g_pDirectoryTable;
        g_pDirectoryTable = nullptr;
        closeProfilesArchive();
        resetMeshIndex();
        setGameFileLookup("", nullptr);
        std::filesystem::remove_all(m_Root);
    }
    const std::string& gameDir() const { return m_GameDir; }
    std::string path(const std::string& relative) const { return (m_Root / relative).string(); }

    void writeText(const std::string& relative, const std::string& text) const {
        std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
        std::ofstream(path(relative), std::ios::binary) << text;
    }

    // Writes an archive of named entries with the archive writer.
    void writeArchive(const std::string& relative,
                      const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) const {
        std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
        CArchiveFile archive;
        ASSERT_TRUE(archive.Create(path(relative).c_str(), 1));
        for (const auto& [name, data] : entries) {
            ASSERT_GE(archive.Append(name.c_str(), data.data(), static_cast<uint32_t>(data.size())), 0);
        }
        ASSERT_TRUE(archive.Finish());
    }

    // "logicinfo2.txt" and the game-logic archive at the table's "MainDirectory" path, written by the
    // game-data writers.
    void writeGameData(const LogicInfoWriter& info, const ProfilesArchive& archive) const {
        writeText("logicinfo2.txt", info.Text());
        std::string main = info.Path("MainDirectory");
        std::replace(main.begin(), main.end(), '\\', '/');
        ASSERT_TRUE(archive.Write(path(main + "profiles.dat")));
    }

    // Reads the directory table and opens "profiles.dat" the way the world logic does.
    void openTables() const {
        delete g_pDirectoryTable;
        g_pDirectoryTable = new DirectoryTable;
        openProfilesArchive();
        resetMeshIndex();
    }

private:
    std::filesystem::path m_Root;
    std::string m_GameDir;
};

inline std::vector<uint8_t> int32Bytes(int32_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}
