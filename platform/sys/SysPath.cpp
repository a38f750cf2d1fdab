/*
 * Turns Windows-style names into native paths and does the file work on them. The calls that take
 * a game path run it through sysResolvePath first, which walks the name component by component and
 * reads a directory only where the spelling given does not exist. The reading and testing calls
 * then use the plain C and POSIX functions on the result. Nothing is cached, so each call sees the
 * directories as they are at that moment.
 */
#include "platform/sys/SysPath.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalNoCase(const std::string& a, const char* b) {
    return sysCompareNoCase(a.c_str(), b) == 0;
}

bool exists(const std::string& path) {
    // lstat does not follow links, so a symbolic link counts as existing even when its target is
    // gone.
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> splitComponents(const std::string& path) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : path) {
        if (c == '/') {
            if (!current.empty()) {
                parts.push_back(current);
            }
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    if (!current.empty()) {
        parts.push_back(current);
    }
    return parts;
}

// The directory entry of DIR that equals NAME but for case, or NAME itself when none does.
std::string matchInDirectory(const std::string& dir, const std::string& name) {
    // An empty dir is the start of a relative path, so the current directory is searched.
    DIR* handle = opendir(dir.empty() ? "." : dir.c_str());
    if (!handle) {
        return name;
    }
    std::string found = name;
    while (dirent* entry = readdir(handle)) {
        // The first match wins, so among entries that differ only in case the directory's own
        // order decides.
        if (equalNoCase(name, entry->d_name)) {
            found = entry->d_name;
            break;
        }
    }
    closedir(handle);
    return found;
}

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) {
        return name;
    }
    return dir == "/" ? "/" + name : dir + "/" + name;
}

} // namespace

int sysCompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char ca = foldAscii(*a);
        char cb = foldAscii(*b);
        // The two bytes are equal when the second test is reached, so a zero here means that both
        // strings end together and the result is 0.
        if (ca != cb || ca == 0) {
            return static_cast<unsigned char>(ca) - static_cast<unsigned char>(cb);
        }
    }
}

int sysCompareNoCaseN(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        char ca = foldAscii(a[i]);
        char cb = foldAscii(b[i]);
        if (ca != cb || ca == 0) {
            return static_cast<unsigned char>(ca) - static_cast<unsigned char>(cb);
        }
    }
    return 0;
}

std::string sysResolvePath(const char* path) {
    if (!path) {
        return std::string();
    }
    std::string text(path);
    for (char& c : text) {
        if (c == '\\') {
            c = '/';
        }
    }
    bool absolute = !text.empty() && text[0] == '/';
    // "C:\Data\a.txt" has become "C:/Data/a.txt" by now; cutting two characters leaves
    // "/Data/a.txt", whose first slash then counts as a mere separator.
    if (text.size() >= 2 && text[1] == ':' &&
        ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'))) {
        text = text.substr(2);
        absolute = false;
    }
    std::string resolved = absolute ? "/" : "";
    bool searching = true;
    for (const std::string& part : splitComponents(text)) {
        std::string candidate = joinPath(resolved, part);
        if (searching && part != "." && part != ".." && !exists(candidate)) {
            std::string match = matchInDirectory(resolved, part);
            candidate = joinPath(resolved, match);
            // A match differs from the part at least in case. Getting the part back means nothing
            // matched, so whatever follows cannot exist either and is appended without further
            // directory reads.
            searching = match != part;
        }
        resolved = candidate;
    }
    // An empty name or a bare "c:" has no components and means the current directory; only a null
    // path gives an empty string.
    return resolved.empty() ? std::string(".") : resolved;
}

FILE* sysFopen(const char* path, const char* mode) {
    std::string native = sysResolvePath(path);
    std::string cleanMode;
    for (const char* m = mode; m && *m; ++m) {
        if (*m != 't') {
            cleanMode.push_back(*m);
        }
    }
    return std::fopen(native.c_str(), cleanMode.c_str());
}

bool sysReadFile(const char* path, std::vector<uint8_t>& bytes) {
    bytes.clear();
    FILE* file = sysFopen(path, "rb");
    if (!file) {
        return false;
    }
    uint8_t chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof(chunk), file)) > 0;) {
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    // fread returns 0 both at the end and on an error, and only ferror tells them apart. After an
    // error the bytes read so far stay in the vector.
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    return !readError;
}

bool sysFileExists(const char* path) {
    struct stat info {};
    return stat(sysResolvePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool sysIsDirectory(const char* path) {
    struct stat info {};
    return stat(sysResolvePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool sysCreateDirectory(const char* path) {
    std::string native = sysResolvePath(path);
    // EEXIST is also reported when a plain file has the name, hence the directory test.
    return mkdir(native.c_str(), 0755) == 0 || (errno == EEXIST && sysIsDirectory(path));
}

bool sysReplaceFile(const char* path, const std::string& bytes) {
    const std::string target = sysResolvePath(path);
    const std::string temporary = target + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        return false;
    }
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Each call stands left of the && so that it runs even after an earlier failure; fclose must
    // run in any case to release the file. fflush comes before fsync because fsync sees only what
    // has left the C library's buffer.
    written = std::fflush(file) == 0 && written;
    written = fsync(fileno(file)) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool sysDeleteFile(const char* path) {
    return unlink(sysResolvePath(path).c_str()) == 0;
}

void OutputDebugString(const char* text) {
    if (text) {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
}
