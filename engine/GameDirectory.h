#pragma once
// The game directory and the lookup of loose data files in it and in all of its sub-directories.
// Paths are kept in the game's own form (backslashes, ending in a backslash for directories);
// platform/sys turns them into paths of this file system when a file is opened.

#include <cstddef>
#include <memory>
#include <string>

// The size of every path buffer here: a path holds at most 255 characters.
constexpr size_t kGamePathSize = 256;

// The game directory, ending in a backslash; empty until findGameDirectory has found one.
extern char g_szGameDir[kGamePathSize];

// The listed directories: the game directory first, then every sub-directory at any depth, depth
// first, each directory's entries sorted by name (case-blind) for a stable order. The capacity grows
// by a step that starts at 64 and doubles at each growth (64, 192, 448, ...).
class GameSubdirectoryList {
public:
    struct Entry {
        char path[kGamePathSize];
    };

    // False (and nothing added) when the path does not fit an entry.
    bool add(const char* path);
    void clear();
    int count() const { return m_count; }
    int capacity() const { return m_capacity; }
    const char* at(int index) const { return m_entries[index].path; }

private:
    void grow();

    std::unique_ptr<Entry[]> m_entries;
    int m_count = 0;
    int m_capacity = 0;
    int m_growthStep = 64;
};

extern GameSubdirectoryList g_GameSubdirectories;

// Current directory if it holds "archive.dat", else the executable's directory. A directory whose
// path does not fit the 255 characters of g_szGameDir is refused with a log line. When neither holds
// it, g_szGameDir is left empty.
bool findGameDirectory();
bool isGameDirectory();
// Changes into the game directory and lists it with every sub-directory. Directories whose names
// begin with "." are skipped with everything below them; a directory reached twice through links is
// listed once; a path too long for an entry is skipped with a log line.
void scanGameSubdirectories();

// Writes the full path of the first listed directory holding the file into outPath (kGamePathSize
// bytes) and returns outPath; null when no directory holds it (outPath then holds a notice text).
char* findFileInSubdirectories(const char* fileName, char* outPath);
// As findFileInSubdirectories, then directly in the game directory; outPath may be null.
bool findInGamePath(const char* fileName, char* outPath);

// Game directory + relative path, in a static buffer (cut to 255 characters).
const char* gamePath(const char* relativePath);
// Game directory + name + a backslash, in a static buffer (cut to 255 characters).
const char* gameSubdirectory(const char* name);

// Appends a backslash unless the path already ends in one; false when the buffer has no room.
bool appendBackslash(char* path, size_t size);
// True when the path names a file that opens for reading (directories do not count).
bool fileExists(const char* path);
// The file name and extension of a path: what follows its last '\\', '/' or ':'.
const char* pathFileName(const char* path);
// The path with its extension (what follows the last '.' of the file name, if any) replaced by the
// given one, which carries no dot: ("models\\wolf.msh", "inj") gives "models\\wolf.inj".
std::string replacePathExtension(const char* path, const char* extension);
// Rebuilds the path as the new directory followed by the path's file name and extension; false, and
// the path unchanged, when the result does not fit the buffer.
bool replacePathDirectory(char* path, size_t size, const char* newDirectory);
