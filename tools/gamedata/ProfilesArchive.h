#pragma once
// Collects the entries of the game-logic archive "profiles.dat" and writes them with the archive
// writer.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class ProfilesArchive {
public:
    void Add(const std::string& name, std::vector<uint8_t> bytes);
    void AddText(const std::string& name, const std::string& text);
    // Writes the archive (its directory created); false with a message on standard error on failure.
    bool Write(const std::string& path) const;

    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& Entries() const { return m_Entries; }

private:
    std::vector<std::pair<std::string, std::vector<uint8_t>>> m_Entries;
};
