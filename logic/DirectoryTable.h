#pragma once
// The data directories by key, read once from "logicinfo2.txt". Every loader of game data asks
// GetPath for its directory (or data-file name) and appends its own file names.

#include <string>
#include <vector>

class DirectoryTable {
public:
    static constexpr int kMaxEntries = 256;
    // Keys and paths hold at most 255 characters, so every path fits a caller's 256-byte buffer.
    static constexpr size_t kMaxText = 255;

    // Finds "logicinfo2.txt" in the game directories and reads it; without it the table is empty.
    DirectoryTable();
    virtual ~DirectoryTable() = default;
    DirectoryTable(const DirectoryTable&) = delete;
    DirectoryTable& operator=(const DirectoryTable&) = delete;

    // Copies the path of the first entry with exactly this key (case-sensitive), terminator included,
    // into out (at least 256 bytes) and returns 1; 0 with out unchanged when no key matches.
    int GetPath(const char* key, char* out) const;
    int GetPath(const char* key, std::string& out) const;

    int Count() const { return static_cast<int>(m_Entries.size()); }
    const std::string& KeyAt(int index) const { return m_Entries[index].key; }
    const std::string& PathAt(int index) const { return m_Entries[index].path; }

private:
    struct Entry {
        std::string key;
        std::string path;
    };

    void Read(const char* path);
    bool AddEntry(const std::string& key, const std::string& path, const char* file);
    void SortByKeyDescending();

    std::vector<Entry> m_Entries;
};

extern DirectoryTable* g_pDirectoryTable;
