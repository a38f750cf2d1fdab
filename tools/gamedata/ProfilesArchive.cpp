/*
 * Holds named byte blocks in memory until Write sends them to the archive in the order they were
 * added. Write creates the file, appends each entry and finishes it, stopping at the first step
 * that fails.
 */
#include "tools/gamedata/ProfilesArchive.h"

#include "engine/ArchiveFile.h"

#include <cstdio>
#include <filesystem>

void ProfilesArchive::Add(const std::string& name, std::vector<uint8_t> bytes) {
    m_Entries.emplace_back(name, std::move(bytes));
}

void ProfilesArchive::AddText(const std::string& name, const std::string& text) {
    Add(name, std::vector<uint8_t>(text.begin(), text.end()));
}

bool ProfilesArchive::Write(const std::string& path) const {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has an empty parent and needs no directory.
    if (!parent.empty()) {
        std::error_code error;
        // With the error argument a failure does not throw, and control goes on to Create.
        std::filesystem::create_directories(parent, error);
    }
    CArchiveFile archive;
    if (!archive.Create(path.c_str(), 1)) {
        std::fprintf(stderr, "cannot create %s\n", path.c_str());
        return false;
    }
    for (const auto& [name, bytes] : m_Entries) {
        if (archive.Append(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())) < 0) {
            std::fprintf(stderr, "cannot add %s to %s\n", name.c_str(), path.c_str());
            return false;
        }
    }
    if (!archive.Finish()) {
        std::fprintf(stderr, "cannot finish %s\n", path.c_str());
        return false;
    }
    return true;
}
