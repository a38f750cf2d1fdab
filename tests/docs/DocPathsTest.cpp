// Every path the pages name exists: README.md, docs/*.md and bench/README.md are read as text, and each
// word that starts with a folder of the repository (tools/demo.sh, data/ui/<name>.uilayout,
// net/ChatSystem), each link target and each program of the build tree (build/tools/uilayout/uilayout,
// build-san/fuzz/fuzz_archive) must be found. Texts in double quotes are the system's own (file names
// inside the game directory, messages), not repository paths, and are skipped.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <glob.h>
#include <gtest/gtest.h>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A path named by a page, with the line that names it.
struct NamedPath {
    std::string path;
    int line = 0;
    bool link = false; // a Markdown link target, relative to the page's folder
};

// The repository's top folders and files a word must start with to count as a path; a folder that is
// gone still counts, so that its paths fail.
const char* const kRoots[] = {"platform/", "engine/", "sound/", "fx/",   "models/",  "world/",  "emf_tools/",
                              "EMFShops/", "logic/",  "net/",   "ui/",   "screens/", "client/", "tools/",
                              "tests/",    "bench/",  "data/",  "docs/", "cmake/",   ".ci/"};
const char* const kRootFiles[] = {"README.md", "CMakeLists.txt"};
// Folders of the build tree: build/ in the pages stands for any build directory (CI's build and
// build-san among them).
const char* const kBuildPrefixes[] = {"build/", "build-san/"};
// What scripts write into the build tree when they run, not the build itself (tools/demo.sh).
const char* const kRunTimeOutputs[] = {"demo", "chat-words", "demo-accounts.txt"};

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Blanks out every text in double quotes, keeping line ends so that line numbers stay.
std::string withoutQuotedTexts(const std::string& text) {
    std::string out = text;
    bool quoted = false;
    for (char& c : out) {
        if (c == '"') {
            quoted = !quoted;
            c = ' ';
        } else if (quoted && c != '\n') {
            c = ' ';
        }
    }
    return out;
}

int lineOf(const std::string& text, std::size_t offset) {
    return 1 + static_cast<int>(
                   std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

bool isPathWord(const std::string& word) {
    for (const char* root : kRoots) {
        if (startsWith(word, root)) {
            return true;
        }
    }
    for (const char* prefix : kBuildPrefixes) {
        if (startsWith(word, prefix) || word + "/" == prefix) {
            return true;
        }
    }
    return std::find(std::begin(kRootFiles), std::end(kRootFiles), word) != std::end(kRootFiles);
}

// The paths a page names: Markdown link targets (not web addresses or anchors) and words that start with
// a root of the repository or of the build tree. Words run over letters, digits and "_-./*<>+"; a
// trailing full stop or colon ends the sentence, not the path.
std::vector<NamedPath> namedPaths(const std::string& page) {
    std::vector<NamedPath> paths;
    const std::regex link(R"(\]\(([^)\s]+)\))");
    for (std::sregex_iterator it(page.begin(), page.end(), link), end; it != end; ++it) {
        std::string target = (*it)[1].str();
        target = target.substr(0, target.find('#'));
        if (target.empty() || target.find("://") != std::string::npos || startsWith(target, "mailto:")) {
            continue;
        }
        paths.push_back({target, lineOf(page, static_cast<std::size_t>(it->position(1))), true});
    }
    const std::string text = withoutQuotedTexts(std::regex_replace(page, link, "]"));
    const std::regex word(R"([A-Za-z0-9_./*<>+-]+)");
    for (std::sregex_iterator it(text.begin(), text.end(), word), end; it != end; ++it) {
        std::string candidate = it->str();
        const std::size_t start = static_cast<std::size_t>(it->position());
        // Part of a shell variable's path ($build/velkari) or an archive entry (ui\\name.ui).
        if (start > 0 && (text[start - 1] == '$' || text[start - 1] == '\\')) {
            continue;
        }
        while (!candidate.empty() && (candidate.back() == '.' || candidate.back() == ':')) {
            candidate.pop_back();
        }
        const std::size_t after = start + it->length();
        if (after < text.size() && text[after] == '\\') {
            continue; // an archive entry such as ui\name.ui
        }
        if (isPathWord(candidate)) {
            paths.push_back({candidate, lineOf(text, start), false});
        }
    }
    return paths;
}

bool globMatches(const std::string& pattern) {
    glob_t found{};
    const bool any = glob(pattern.c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    globfree(&found);
    return any;
}

// Whether a named path exists below ROOT: a file or folder; a pattern (data/ui/*.uilayout); a
// placeholder (tests/fuzz/corpus/<target>/), of which the folder before it must exist; or a file's stem
// (net/ChatSystem for net/ChatSystem.h and .cpp).
bool existsBelow(const fs::path& root, const std::string& path) {
    const std::size_t placeholder = path.find('<');
    if (placeholder != std::string::npos) {
        const std::string folder = path.substr(0, path.rfind('/', placeholder) + 1);
        return fs::is_directory(root / folder);
    }
    const fs::path full = root / path;
    if (path.find('*') != std::string::npos) {
        return globMatches(full.string());
    }
    if (fs::exists(full)) {
        return true;
    }
    return !full.has_extension() && globMatches(full.string() + ".*");
}

struct BuildPath {
    bool inBuildTree = false;
    bool checked = true;
    std::string relative; // below the build tree
};

// A build/ or build-san/ path below this build tree; the benchmarks, the fuzz targets and the tools exist
// only in builds that make them, and the run-time outputs only once their scripts ran.
BuildPath buildPath(const std::string& path) {
    BuildPath result;
    for (const char* prefix : kBuildPrefixes) {
        if (startsWith(path, prefix) || path + "/" == prefix) {
            result.inBuildTree = true;
            result.relative =
                path.size() > std::string(prefix).size() ? path.substr(std::string(prefix).size()) : "";
        }
    }
    if (!result.inBuildTree) {
        return result;
    }
    const std::string top = result.relative.substr(0, result.relative.find('/'));
    if ((top == "bench" && !VR_BENCH_BUILT) || (top == "fuzz" && !VR_FUZZ_BUILT) ||
        (top == "tools" && !VR_TOOLS_BUILT) ||
        std::find(std::begin(kRunTimeOutputs), std::end(kRunTimeOutputs), top) != std::end(kRunTimeOutputs)) {
        result.checked = false;
    }
    return result;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> pages() {
    const fs::path source(SOURCE_ROOT);
    std::vector<fs::path> list = {source / "README.md", source / "bench" / "README.md"};
    std::vector<fs::path> docs;
    if (fs::is_directory(source / "docs")) {
        for (const auto& item : fs::directory_iterator(source / "docs")) {
            if (item.path().extension() == ".md") {
                docs.push_back(item.path());
            }
        }
    }
    std::sort(docs.begin(), docs.end());
    list.insert(list.end(), docs.begin(), docs.end());
    return list;
}

std::vector<std::string> words(const std::vector<NamedPath>& paths) {
    std::vector<std::string> list;
    for (const NamedPath& named : paths) {
        list.push_back(named.path);
    }
    return list;
}

} // namespace

TEST(DocPaths, FindsPathsWordsAndLinksButNotQuotedTexts) {
    const std::string page =
        "Run `bash tools/demo.sh` (see [the engine](engine.md#frame) and [web](https://x.org/a)).\n"
        "It writes \"data/profiles.dat\" and 'ui\\gallery.ui' into `build/demo/`; "
        "`build/tools/uilayout/uilayout compile data/ui/<name>.uilayout OUT.ui`.\n"
        "Sources net/ChatSystem, net/Party* and /tmp/tools/x; and/or 3/4; README.md.\n";
    const std::vector<NamedPath> paths = namedPaths(page);
    const std::vector<std::string> expected = {"engine.md",
                                               "tools/demo.sh",
                                               "build/demo/",
                                               "build/tools/uilayout/uilayout",
                                               "data/ui/<name>.uilayout",
                                               "net/ChatSystem",
                                               "net/Party*",
                                               "README.md"};
    EXPECT_EQ(words(paths), expected);
    ASSERT_EQ(paths.size(), expected.size());
    EXPECT_TRUE(paths[0].link);
    EXPECT_EQ(paths[1].line, 1);
    EXPECT_EQ(paths[2].line, 2);
    EXPECT_EQ(paths[5].line, 3);
}

TEST(DocPaths, ChecksFilesFoldersStemsPatternsAndPlaceholders) {
    const fs::path source(SOURCE_ROOT);
    struct Case {
        const char* path;
        bool exists;
    };
    const Case cases[] = {
        {"tools/demo.sh", true},      {"tools/no-such-script.sh", false},
        {"data/ui/", true},           {"net/ChatSystem", true},
        {"net/NoSuchClass", false},   {"data/ui/*.uilayout", true},
        {"data/ui/*.nosuch", false},  {"tests/fuzz/corpus/<target>/", true},
        {"nosuch/<name>.txt", false}, {"tools/demo.sh/", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(existsBelow(source, c.path), c.exists) << c.path;
    }
}

TEST(DocPaths, TheReadmeNamesTheTwoCommands) {
    const std::vector<std::string> named = words(namedPaths(readFile(fs::path(SOURCE_ROOT) / "README.md")));
    for (const char* command : {"tools/demo.sh", "tools/test-all.sh"}) {
        EXPECT_NE(std::find(named.begin(), named.end(), command), named.end()) << command;
    }
}

// Fails naming each path that is gone, with its page and line; the build tree's programs must have been
// built (cmake --build on the whole tree, as the test command does).
TEST(DocPaths, EveryPathThePagesNameExists) {
    const fs::path source(SOURCE_ROOT);
    const fs::path binary(BINARY_ROOT);
    int checked = 0;
    for (const fs::path& page : pages()) {
        ASSERT_TRUE(fs::exists(page)) << page;
        for (const NamedPath& named : namedPaths(readFile(page))) {
            const std::string where = fs::relative(page, source).string() + ":" + std::to_string(named.line);
            if (named.link) {
                ++checked;
                EXPECT_TRUE(existsBelow(page.parent_path(), named.path))
                    << where << ": the link target " << named.path << " does not exist";
                continue;
            }
            const BuildPath built = buildPath(named.path);
            if (!built.checked) {
                continue;
            }
            ++checked;
            if (built.inBuildTree) {
                EXPECT_TRUE(existsBelow(binary, built.relative))
                    << where << ": " << named.path << " is not in the build tree " << binary.string()
                    << " (after a full build)";
            } else {
                EXPECT_TRUE(existsBelow(source, named.path))
                    << where << ": " << named.path << " does not exist";
            }
        }
    }
    EXPECT_GT(checked, 10);
}
