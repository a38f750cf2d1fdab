#include "logic/DirectoryTable.h"

#include "engine/Log.h"
#include "engine/SortedMapKeys.h"
#include "logic/DataFiles.h"
#include "logic/GameFileLookup.h"

#include <cstring>

DirectoryTable* g_pDirectoryTable = nullptr;

namespace {

constexpr char kTableFile[] = "logicinfo2.txt";

// Reads the next blank-separated word of a text stream; false at the end of the file. A zero byte
// ends the word's text, as it ends a C string.
bool readWord(FILE* file, std::string& word) {
    word.clear();
    int c;
    do {
        c = std::fgetc(file);
    } while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f');
    while (c != EOF && c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') {
        word.push_back(static_cast<char>(c));
        c = std::fgetc(file);
    }
    const bool read = !word.empty();
    word.resize(std::strlen(word.c_str()));
    return read;
}

} // namespace

DirectoryTable::DirectoryTable() {
    std::string path;
    if (!findGameFile(kTableFile, path)) {
        logDebug("DirectoryTable: \"%s\" not found, every data directory is unknown\n", kTableFile);
        return;
    }
    Read(path.c_str());
}

void DirectoryTable::Read(const char* path) {
    FILE* file = OpenDataFile(path, "rt");
    if (file == nullptr) {
        logDebug("DirectoryTable: cannot open \"%s\"\n", path);
        return;
    }
    std::string key;
    std::string value;
    // The base entry lies in the game directory; the first pair after it lies in the base directory;
    // every later path stands as written.
    if (readWord(file, key) && readWord(file, value)) {
        const std::string basePath = gameFileDirectory() + value;
        AddEntry(key, basePath, path);
        bool first = true;
        while (readWord(file, key) && key != "end" && readWord(file, value)) {
            if (Count() == kMaxEntries) {
                logDebug("DirectoryTable: \"%s\" holds more than %d entries, the rest is ignored\n", path,
                         kMaxEntries);
                break;
            }
            AddEntry(key, first ? basePath + value : value, path);
            first = false;
        }
    }
    std::fclose(file);
    SortByKeyDescending();
}

bool DirectoryTable::AddEntry(const std::string& key, const std::string& path, const char* file) {
    if (key.size() > kMaxText || path.size() > kMaxText) {
        logDebug("DirectoryTable: \"%s\": the entry %.64s is refused, its key or path is longer than %zu "
                 "characters\n",
                 file, key.c_str(), kMaxText);
        return false;
    }
    m_Entries.push_back(Entry{key, path});
    return true;
}

// Greatest key first, by the neighbour-swapping bubble sort the table has always used: a pair is swapped
// whenever the first key is not greater than the second, so equal keys trade places on every pass.
void DirectoryTable::SortByKeyDescending() {
    const int count = Count();
    for (int pass = 0; pass < count - 1; ++pass) {
        for (int i = 0; i < count - 1 - pass; ++i) {
            if (compareKeyText(m_Entries[i].key.c_str(), m_Entries[i + 1].key.c_str()) <= 0) {
                std::swap(m_Entries[i], m_Entries[i + 1]);
            }
        }
    }
}

int DirectoryTable::GetPath(const char* key, char* out) const {
    std::string path;
    if (!GetPath(key, path)) {
        return 0;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return 1;
}

int DirectoryTable::GetPath(const char* key, std::string& out) const {
    if (key == nullptr) {
        return 0;
    }
    for (const Entry& entry : m_Entries) {
        if (entry.key == key) {
            out = entry.path;
            return 1;
        }
    }
    return 0;
}
