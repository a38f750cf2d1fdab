// datpack: builds, lists, extracts and converts archive files (".dat").
//   datpack create ARCHIVE [--header-value N] DIR
//   datpack list ARCHIVE
//   datpack extract ARCHIVE -o DIR [NAME...]
//   datpack convert SOURCE TARGET [--header-value N]
// Exits 0 on success; otherwise 1 with one line on standard error.

#include "engine/ArchiveFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Arguments {
    // What is neither an option nor its value, in the order given. For extract, the first is the
    // archive and the rest are entry names.
    std::vector<std::string> positional;
    // Kept optional because the fallback differs: create uses 0, convert passes -1.
    std::optional<int> headerValue;
    std::optional<std::string> outputDir;
};

// Returns the exit code so that a command can report and end in one statement.
int fail(const std::string& message) {
    std::fprintf(stderr, "datpack: %s\n", message.c_str());
    return 1;
}

// The engine's diagnostics go to standard error; the tool reports each failure in one line of its own,
// so they are silenced while an operation runs.
class QuietDiagnostics {
public:
    QuietDiagnostics() {
        std::fflush(stderr);
        // A second descriptor for the real standard error, kept so that the destructor can put it
        // back.
        m_saved = dup(STDERR_FILENO);
        int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            // Redirecting the descriptor itself also catches output that does not go through the
            // stderr stream. If /dev/null cannot be opened, the diagnostics simply stay visible.
            dup2(null, STDERR_FILENO);
            ::close(null);
        }
    }
    ~QuietDiagnostics() {
        // Anything still buffered has to go to /dev/null before the real descriptor returns, or it
        // would appear after all.
        std::fflush(stderr);
        if (m_saved >= 0) {
            dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
        }
    }
    // A copy would restore and close the same saved descriptor a second time.
    QuietDiagnostics(const QuietDiagnostics&) = delete;
    QuietDiagnostics& operator=(const QuietDiagnostics&) = delete;

private:
    int m_saved = -1;
};

bool parseInt(const std::string& text, int& value) {
    errno = 0;
    char* end = nullptr;
    // Base 0 lets the prefix choose the notation: "16", "0x10" and "020" all give 16.
    long long parsed = std::strtoll(text.c_str(), &end, 0);
    // Empty text needs its own test, because strtoll leaves end at the terminator, as after a full
    // parse. The range runs from INT_MIN to UINT_MAX so that a 32-bit value may be written signed
    // or unsigned.
    if (text.empty() || *end != 0 || errno != 0 || parsed < INT_MIN || parsed > UINT_MAX) {
        return false;
    }
    // Keeps the 32-bit pattern: 4294967295 and -1 both become -1, which for convert equals leaving
    // the option out.
    value = static_cast<int>(static_cast<uint32_t>(parsed));
    return true;
}

std::optional<std::string> parseArguments(int argc, char** argv, Arguments& out) {
    // Starts behind the program name and the command. Options may stand anywhere after them, and a
    // repeated one keeps its last value.
    for (int i = 2; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--header-value" || arg == "-o") {
            if (i + 1 >= argc) {
                return "missing value after " + arg;
            }
            std::string value = argv[++i];
            if (arg == "-o") {
                out.outputDir = value;
                continue;
            }
            int number = 0;
            if (!parseInt(value, number)) {
                return "bad header value: " + value;
            }
            out.headerValue = number;
        } else {
            // An unknown option also lands here and is then treated as a path or name.
            out.positional.push_back(arg);
        }
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // The extra parentheses round the first iterator keep this line from being parsed as a
    // function declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

// Every regular file under dir as (entry name with backslashes, path), sorted by name.
std::optional<std::vector<std::pair<std::string, fs::path>>> collectFiles(const fs::path& dir,
                                                                          const fs::path& skip) {
    std::error_code error;
    if (!fs::is_directory(dir, error)) {
        return std::nullopt;
    }
    std::vector<std::pair<std::string, fs::path>> files;
    fs::recursive_directory_iterator it(dir, error);
    // Incrementing with an error code stops the walk instead of throwing; the files found so far
    // are then dropped, so no archive is built from part of a folder.
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code ignored;
        // Leaves out the archive being written when it already lies inside dir. If it does not
        // exist yet, equivalent returns false and nothing is skipped.
        if (!it->is_regular_file(ignored) || fs::equivalent(it->path(), skip, ignored)) {
            continue;
        }
        // With dir "data", the file "data/mfx/hit.wav" gets the entry name "mfx\hit.wav".
        std::string name = it->path().lexically_relative(dir).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        files.emplace_back(name, it->path());
    }
    if (error) {
        return std::nullopt;
    }
    // Directory iteration has no specified order; sorting gives the same entry order for the same
    // set of names.
    std::sort(files.begin(), files.end());
    return files;
}

int runCreate(const Arguments& args) {
    if (args.positional.size() != 2) {
        return fail("usage: datpack create ARCHIVE [--header-value N] DIR");
    }
    const std::string& archivePath = args.positional[0];
    // Collected before Create, so an unreadable folder is reported before anything is written to
    // the archive path.
    auto files = collectFiles(args.positional[1], archivePath);
    if (!files) {
        return fail("cannot read directory " + args.positional[1]);
    }
    CArchiveFile archive;
    std::string error;
    {
        // The block ends before fail is called; inside it the tool's own message would be silenced
        // too.
        QuietDiagnostics quiet;
        if (!archive.Create(archivePath.c_str(), args.headerValue.value_or(0))) {
            error = "cannot create " + archivePath;
        }
        // error doubles as the stop flag: once it is set, neither the remaining files nor Finish
        // are attempted.
        for (size_t i = 0; error.empty() && i < files->size(); ++i) {
            const auto& [name, path] = (*files)[i];
            auto bytes = readFile(path);
            if (!bytes || bytes->size() > UINT32_MAX) {
                error = "cannot read " + path.string();
            } else if (name.size() > 255) {
                error = "name longer than 255 characters: " + name;
            } else if (archive.Append(name.c_str(), bytes->data(), static_cast<uint32_t>(bytes->size())) <
                       0) {
                error = "cannot add " + name;
            }
        }
        if (error.empty() && !archive.Finish()) {
            error = "cannot finish " + archivePath;
        }
    }
    if (!error.empty()) {
        // The archive is closed before its file is removed, and a failed removal is ignored so
        // that the first error is the one reported.
        archive.Close();
        std::error_code ignored;
        fs::remove(archivePath, ignored);
        return fail(error);
    }
    return 0;
}

bool openArchive(CArchiveFile& archive, const std::string& path) {
    QuietDiagnostics quiet;
    return archive.Open(path.c_str()) >= 0;
}

int runList(const Arguments& args) {
    if (args.positional.size() != 1) {
        return fail("usage: datpack list ARCHIVE");
    }
    CArchiveFile archive;
    if (!openArchive(archive, args.positional[0])) {
        return fail("cannot open archive " + args.positional[0]);
    }
    for (int i = 0; i < archive.GetCount(); ++i) {
        const ArchiveEntry* entry = archive.GetEntry(i);
        std::printf("%u %u %s\n", entry->nPackedSize, entry->nUnpackedSize, entry->szName);
    }
    // Output is buffered, so a failed write may show only at this flush.
    return std::fflush(stdout) == 0 ? 0 : fail("cannot write the list");
}

// The entry name as a path below the output folder, or nothing when it would leave that folder.
std::optional<fs::path> safeRelativePath(const std::string& name) {
    // A leading backslash or a drive prefix would make the path absolute. A forward slash is
    // refused because the loop below splits at backslashes only and would miss a ".." between
    // slashes.
    if (name.empty() || name[0] == '\\' || name.find('/') != std::string::npos ||
        (name.size() >= 2 && name[1] == ':')) {
        return std::nullopt;
    }
    fs::path relative;
    size_t start = 0;
    // Running while start equals the size lets a trailing backslash produce an empty last part,
    // which is refused: "a\" fails on its second pass.
    while (start <= name.size()) {
        size_t end = name.find('\\', start);
        std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == "..") {
            return std::nullopt;
        }
        relative /= part;
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return relative;
}

std::string extractEntry(CArchiveFile& archive, int index, const fs::path& outputDir) {
    const ArchiveEntry* entry = archive.GetEntry(index);
    // The name is checked before the entry is loaded, so a refused one creates no folder or file.
    auto relative = safeRelativePath(entry->szName);
    if (!relative) {
        return std::string("refusing entry name that leaves the output folder: ") + entry->szName;
    }
    uint8_t* data = nullptr;
    {
        QuietDiagnostics quiet;
        // The buffer belongs to this function from here on and is released with delete[] once
        // written.
        data = archive.LoadEntry(index);
    }
    if (!data) {
        return std::string("damaged entry ") + entry->szName;
    }
    fs::path target = outputDir / *relative;
    std::error_code error;
    // A failure here is not examined, because opening the target then fails and the stream's state
    // reports it.
    fs::create_directories(target.parent_path(), error);
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), entry->nUnpackedSize);
    delete[] data;
    // Closing flushes the last bytes, so a write error that appears only then still reaches the
    // test below.
    out.close();
    return out ? std::string() : "cannot write " + target.string();
}

int runExtract(const Arguments& args) {
    if (args.positional.empty() || !args.outputDir) {
        return fail("usage: datpack extract ARCHIVE -o DIR [NAME...]");
    }
    CArchiveFile archive;
    if (!openArchive(archive, args.positional[0])) {
        return fail("cannot open archive " + args.positional[0]);
    }
    // All names are looked up before the first entry is extracted, so a misspelt one leaves the
    // output folder untouched.
    std::vector<int> selected;
    for (size_t i = 1; i < args.positional.size(); ++i) {
        int index = archive.Find(args.positional[i].c_str());
        if (index < 0) {
            return fail("no entry " + args.positional[i] + " in " + args.positional[0]);
        }
        selected.push_back(index);
    }
    if (args.positional.size() == 1) {
        for (int i = 0; i < archive.GetCount(); ++i) {
            selected.push_back(i);
        }
    }
    // Stops at the first failure; entries already extracted stay on disk.
    for (int index : selected) {
        std::string error = extractEntry(archive, index, *args.outputDir);
        if (!error.empty()) {
            return fail(error);
        }
    }
    return 0;
}

int runConvert(const Arguments& args) {
    if (args.positional.size() != 2) {
        return fail("usage: datpack convert SOURCE TARGET [--header-value N]");
    }
    int converted = 0;
    {
        QuietDiagnostics quiet;
        converted = archiveConvert(args.positional[0].c_str(), args.positional[1].c_str(),
                                   args.headerValue.value_or(-1));
    }
    return converted ? 0 : fail("cannot convert " + args.positional[0] + " to " + args.positional[1]);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return fail("usage: datpack create|list|extract|convert ...");
    }
    std::string command = argv[1];
    Arguments args;
    // Options are parsed before the command is looked at, so a bad option is reported ahead of an
    // unknown command.
    if (auto error = parseArguments(argc, argv, args)) {
        return fail(*error);
    }
    if (command == "create") {
        return runCreate(args);
    }
    if (command == "list") {
        return runList(args);
    }
    if (command == "extract") {
        return runExtract(args);
    }
    if (command == "convert") {
        return runConvert(args);
    }
    return fail("unknown command " + command);
}
