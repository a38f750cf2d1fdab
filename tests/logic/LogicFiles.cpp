/*
 * Builds a throwaway game directory on disk and points the global file lookup at it, so data-file
 * code can run against files a test has just written. The write methods put text, archives or full
 * game data under the root; openTables then loads the globals from them, so it must come after
 * writeGameData. The destructor clears those same globals and deletes the directory.
 */
#include "tests/logic/LogicFiles.h"
#include "tests/engine/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

ScratchGameDir::ScratchGameDir(const std::string& name) : m_Root(makeScratchRoot("logic_" + name)) {
    // The game directory in the game's own form: a trailing backslash.
    m_GameDir = m_Root + "\\";
    setGameFileLookup(m_GameDir.c_str(), nullptr);
}

ScratchGameDir::~ScratchGameDir() {
    delete g_pDirectoryTable;
    g_pDirectoryTable = nullptr;
    // The archive is closed before remove_all, because Windows does not delete a file that is
    // still open.
    closeProfilesArchive();
    resetMeshIndex();
    setGameFileLookup("", nullptr);
    std::filesystem::remove_all(m_Root);
}

std::string ScratchGameDir::path(const std::string& relative) const {
    return (std::filesystem::path(m_Root) / relative).string();
}

void ScratchGameDir::writeText(const std::string& relative, const std::string& text) const {
    std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
    std::ofstream(path(relative), std::ios::binary) << text;
}

void ScratchGameDir::writeArchive(
    const std::string& relative,
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) const {
    std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
    CArchiveFile archive;
    ASSERT_TRUE(archive.Create(path(relative).c_str(), 1));
    for (const auto& [name, data] : entries) {
        ASSERT_GE(archive.Append(name.c_str(), data.data(), static_cast<uint32_t>(data.size())), 0);
    }
    ASSERT_TRUE(archive.Finish());
}

void ScratchGameDir::writeGameData(const LogicInfoWriter& info, const ProfilesArchive& archive) const {
    writeText("logicinfo2.txt", info.Text());
    // The path must end in a separator, since "profiles.dat" is appended directly: "Main\" gives
    // "Main/profiles.dat".
    std::string main = info.Path("MainDirectory");
    std::replace(main.begin(), main.end(), '\\', '/');
    ASSERT_TRUE(archive.Write(path(main + "profiles.dat")));
}

void ScratchGameDir::openTables() const {
    // Deleting the old table first lets a test call this again after rewriting its files.
    delete g_pDirectoryTable;
    g_pDirectoryTable = new DirectoryTable;
    openProfilesArchive();
    resetMeshIndex();
}
