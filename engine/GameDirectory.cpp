/*
 * Locates the directory holding the game data, lists the directories below it and looks files up
 * in that list. findGameDirectory has to succeed first, since it fills g_szGameDir, which the scan
 * and the path builders prefix to names. scanGameSubdirectories then changes the working directory
 * and fills g_GameSubdirectories, and the searches walk that list in order, so the first match
 * wins. The path helpers at the end work on plain strings and also serve the functions above them.
 */
#include "engine/GameDirectory.h"

#include "engine/CommandLine.h"
#include "engine/Log.h"
#include "platform/sys/SysPath.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

char g_szGameDir[kGamePathSize] = "";
GameSubdirectoryList g_GameSubdirectories;

namespace {

// A path of this file system in the game's form: backslashes for slashes.
std::string toGameForm(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Takes the directory as the game directory when it fits, with a trailing backslash.
bool setGameDirectory(const std::string& nativeDirectory) {
    std::string path = toGameForm(nativeDirectory);
    if (path.empty() || path.back() != '\\') {
        path.push_back('\\');
    }
    // The terminator needs a byte too, so 255 characters fit, the added backslash included.
    if (path.size() >= kGamePathSize) {
        logDebug("Game directory \"%s\" is longer than %zu characters: refused\n", path.c_str(),
                 kGamePathSize - 1);
        // Drops a directory taken by an earlier call, so that a refusal never leaves an old path
        // in use.
        g_szGameDir[0] = 0;
        return false;
    }
    std::memcpy(g_szGameDir, path.c_str(), path.size() + 1);
    return true;
}

std::string currentDirectory() {
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        // ERANGE means the buffer was too small, so it doubles from 4096 bytes. Any other error,
        // or a failure with more than 1 MiB, gives an empty string.
        if (errno != ERANGE || buffer.size() > (1u << 20)) {
            return std::string();
        }
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string executableDirectory() {
    std::string path = executablePath();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return std::string();
    }
    // A slash at position 0 means the program lies in the root, where cutting the path at the
    // slash would leave nothing.
    std::string directory = slash == 0 ? "/" : path.substr(0, slash);
    // A relative program path is completed with the current directory, so this has to run before
    // scanGameSubdirectories changes that directory.
    if (directory[0] != '/') {
        directory = currentDirectory() + "/" + directory;
    }
    return directory;
}

bool nameBefore(const std::string& a, const std::string& b) {
    int order = sysCompareNoCase(a.c_str(), b.c_str());
    // Names that differ only in case, such as "Data" and "data", fall back to byte order, so the
    // sorted order does not depend on the order readdir gives.
    return order != 0 ? order < 0 : a < b;
}

class SubdirectoryScan {
public:
    void scan(const std::string& gamePath, const std::string& nativePath) {
        struct stat info {};
        // Device and inode identify a directory whatever path leads to it. The insert fails for
        // one already seen, which also ends loops made by links.
        if (stat(nativePath.c_str(), &info) != 0 || !m_visited.insert({info.st_dev, info.st_ino}).second) {
            return;
        }
        // Returning here leaves out everything below as well; those paths would be longer still.
        if (!g_GameSubdirectories.add(gamePath.c_str())) {
            logDebug("Game sub-directory \"%s\" is longer than %zu characters: skipped\n", gamePath.c_str(),
                     kGamePathSize - 1);
            return;
        }
        // The names are collected and the directory closed before the descent, so only one
        // directory is open at a time at any depth.
        for (const std::string& name : subdirectoryNames(nativePath)) {
            scan(gamePath + name + "\\", nativePath + "/" + name);
        }
    }

private:
    static std::vector<std::string> subdirectoryNames(const std::string& nativePath) {
        std::vector<std::string> names;
        DIR* directory = opendir(nativePath.c_str());
        if (!directory) {
            return names;
        }
        while (dirent* entry = readdir(directory)) {
            // This also drops the entries "." and "..", which would lead back to this directory
            // and its parent.
            if (entry->d_name[0] == '.') {
                continue;
            }
            std::string child = nativePath + "/" + entry->d_name;
            struct stat info {};
            // stat follows links, so a link to a directory is listed like a directory.
            if (stat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
                names.emplace_back(entry->d_name);
            }
        }
        closedir(directory);
        std::sort(names.begin(), names.end(), nameBefore);
        return names;
    }

    std::set<std::pair<dev_t, ino_t>> m_visited;
};

void copyCut(char* out, const char* text) {
    std::snprintf(out, kGamePathSize, "%s", text);
}

} // namespace

bool GameSubdirectoryList::add(const char* path) {
    if (!path || std::strlen(path) >= kGamePathSize) {
        return false;
    }
    if (m_count == m_capacity) {
        grow();
    }
    std::memcpy(m_entries[m_count].path, path, std::strlen(path) + 1);
    ++m_count;
    return true;
}

void GameSubdirectoryList::grow() {
    // From empty, the first growth gives 0 + 64 = 64 entries, the second 64 + 128 = 192, the third
    // 192 + 256 = 448.
    int capacity = m_capacity + m_growthStep;
    auto entries = std::make_unique<Entry[]>(static_cast<size_t>(capacity));
    std::copy(m_entries.get(), m_entries.get() + m_count, entries.get());
    // The old array is freed here, so pointers obtained from at() do not survive an add that grows
    // the list.
    m_entries = std::move(entries);
    m_capacity = capacity;
    m_growthStep *= 2;
}

void GameSubdirectoryList::clear() {
    m_entries.reset();
    m_count = 0;
    m_capacity = 0;
    m_growthStep = 64;
}

bool isGameDirectory() {
    std::string path = std::string(g_szGameDir) + "archive.dat";
    // The empty check matters: with no directory set, the path would be plain "archive.dat" and
    // could match a file in the current directory.
    if (g_szGameDir[0] && fileExists(path.c_str())) {
        return true;
    }
    logDebug(
        "\n\nFile %sarchive.dat not found !\nThe directory the game has been run from is invalid !\nVery "
        "important file is missing !\nPlease report this error to Kestrelwyn Dock, but first be sure you "
        "run the game from the directory where the game was installed !!!\n\n\n",
        g_szGameDir);
    return false;
}

bool findGameDirectory() {
    // setGameDirectory writes g_szGameDir and isGameDirectory reads it, so the order within the
    // condition counts. The second attempt below overwrites the first.
    if (setGameDirectory(currentDirectory()) && isGameDirectory()) {
        return true;
    }
    std::string executable = executableDirectory();
    if (!executable.empty() && setGameDirectory(executable) && isGameDirectory()) {
        return true;
    }
    logDebug("                   ----- FATAL ERROR -----\nGame was not found in either current or .exe-file "
             "directory !\n                  The game cannot continue !\n");
    // Later start-up lines stay in the current directory's log rather than a rejected directory's.
    g_szGameDir[0] = 0;
    return false;
}

void scanGameSubdirectories() {
    logDebug("Velkari Reruva is installed in \"%s\" !\n", g_szGameDir);
    std::string native = sysResolvePath(g_szGameDir);
    // After the chdir, relative paths start at the game directory. Without a game directory, or
    // when the change fails, the list stays as it was.
    if (!g_szGameDir[0] || chdir(native.c_str()) != 0) {
        logDebug("\n\n!!!!\nCould not change path to Velkari Reruva installation path\n!!!!\n\n");
        return;
    }
    // Each call begins with no visited directories and appends to the list, so a repeated scan
    // needs g_GameSubdirectories.clear() first to avoid double entries.
    SubdirectoryScan().scan(g_szGameDir, native);
    logDebug("Found %d game sub-directories !\n", g_GameSubdirectories.count());
}

char* findFileInSubdirectories(const char* fileName, char* outPath) {
    if (!outPath) {
        return nullptr;
    }
    // A null file name skips the loop and ends as not found.
    for (int i = 0; fileName && i < g_GameSubdirectories.count(); ++i) {
        char candidate[kGamePathSize];
        int length =
            std::snprintf(candidate, sizeof(candidate), "%s%s", g_GameSubdirectories.at(i), fileName);
        // A cut path could name a different file, so a candidate that does not fit is passed over
        // and the search goes on.
        if (length < 0 || static_cast<size_t>(length) >= sizeof(candidate)) {
            continue;
        }
        if (fileExists(candidate)) {
            copyCut(outPath, candidate);
            logDebug("PATH: \"%s\" found in \"%s\" !\n", fileName, outPath);
            return outPath;
        }
    }
    // outPath is overwritten on failure too, so callers must go by the return value and not by the
    // text.
    copyCut(outPath, "FILE NOT FOUND !!!!! FOPEN WILL FAIL HERE !!!");
    return nullptr;
}

bool findInGamePath(const char* fileName, char* outPath) {
    logDebug("PATH: searching for \"%s\" !\n", fileName ? fileName : "");
    char found[kGamePathSize];
    if (findFileInSubdirectories(fileName, found)) {
        if (outPath) {
            copyCut(outPath, found);
        }
        return true;
    }
    char direct[kGamePathSize];
    // The scan lists the game directory itself first, so this direct try matters mainly when the
    // list has not been filled.
    int length = std::snprintf(direct, sizeof(direct), "%s%s", g_szGameDir, fileName ? fileName : "");
    if (fileName && length >= 0 && static_cast<size_t>(length) < sizeof(direct) && fileExists(direct)) {
        if (outPath) {
            copyCut(outPath, direct);
        }
        return true;
    }
    logDebug("ERROR: File \"%s\" not found in game path !!!\n", fileName ? fileName : "");
    return false;
}

const char* gamePath(const char* relativePath) {
    // The next call overwrites this buffer, so a result that is needed longer has to be copied.
    static char path[kGamePathSize];
    std::snprintf(path, sizeof(path), "%s%s", g_szGameDir, relativePath ? relativePath : "");
    return path;
}

const char* gameSubdirectory(const char* name) {
    static char path[kGamePathSize];
    std::snprintf(path, sizeof(path), "%s%s", g_szGameDir, name ? name : "");
    appendBackslash(path, sizeof(path));
    logDebug("PATH: Game path %s found in %s !\n", name ? name : "", path);
    return path;
}

bool appendBackslash(char* path, size_t size) {
    size_t length = std::strlen(path);
    if (length > 0 && path[length - 1] == '\\') {
        return true;
    }
    // Room is needed for the backslash and the terminator: with a size of 256, a path of 254
    // characters is the longest that can still be extended.
    if (length + 1 >= size) {
        return false;
    }
    path[length] = '\\';
    path[length + 1] = 0;
    return true;
}

bool fileExists(const char* path) {
    FILE* file = path ? sysFopen(path, "rb") : nullptr;
    if (!file) {
        return false;
    }
    struct stat info {};
    // Opening a directory for reading can succeed on POSIX systems, so the open file is checked as
    // well.
    bool regular = fstat(fileno(file), &info) == 0 && !S_ISDIR(info.st_mode);
    std::fclose(file);
    return regular;
}

const char* pathFileName(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/' || *p == ':') {
            // Each separator moves the start, so the last one decides; a path ending in a
            // separator gives an empty name. The result points into the path that was passed in.
            name = p + 1;
        }
    }
    return name;
}

std::string replacePathExtension(const char* path, const char* extension) {
    std::string result = path != nullptr ? path : "";
    const size_t dot = result.find_last_of('.');
    const size_t name = static_cast<size_t>(pathFileName(result.c_str()) - result.c_str());
    // A dot before the file name belongs to a directory and stays: ("v1.2\\readme", "txt") gives
    // "v1.2\\readme.txt".
    if (dot != std::string::npos && dot >= name) {
        result.resize(dot);
    }
    return result + "." + extension;
}

bool replacePathDirectory(char* path, size_t size, const char* newDirectory) {
    // The name is copied out first because it points into path, which is overwritten at the end.
    std::string name = pathFileName(path);
    std::string result = newDirectory ? newDirectory : "";
    if (!result.empty() && result.back() != '\\' && result.back() != '/') {
        result.push_back('\\');
    }
    result += name;
    if (result.size() >= size) {
        return false;
    }
    std::memcpy(path, result.c_str(), result.size() + 1);
    return true;
}
