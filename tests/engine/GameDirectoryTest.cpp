/*
 * Checks how the game directory is found, how its subdirectories are listed and searched, and what
 * the path helpers do at the end of their buffers. The directory cases build a real tree in a
 * scratch directory, make one place current, set a program path as the command line, and call
 * findGameDirectory before scanGameSubdirectories or a lookup. Results come back through the
 * globals g_szGameDir and g_GameSubdirectories and through text captured from stderr. Expected
 * paths use backslashes and end in one, although the trees on disk are built with forward slashes.
 */
#include "engine/GameDirectory.h"
#include "engine/CommandLine.h"

#include "TestFiles.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Turns a host path into the game's form: /tmp/Game becomes \tmp\Game\. The closing backslash is
// added without a test, so the argument must not end in a separator.
std::string gameForm(const fs::path& path) {
    std::string text = path.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text + "\\";
}

// The parents are created first, since writing the file does not make them; the one byte only
// makes the file exist.
void touch(const fs::path& path) {
    fs::create_directories(path.parent_path());
    writeBytes(path.string(), bytesOf("x"));
}

// Restores the current directory, the command line and the lists after each case.
class GameDirectoryTest : public testing::Test {
protected:
    // The working directory belongs to the whole process, so it is saved before a case changes it.
    void SetUp() override { m_cwd = fs::current_path(); }
    void TearDown() override {
        // The process steps out of the scratch directory here, before m_dir is destroyed with the
        // fixture.
        fs::current_path(m_cwd);
        g_GameSubdirectories.clear();
        g_szGameDir[0] = 0;
        setCommandLine(0, nullptr);
    }
    // The text and the array are members so that the pointers given to setCommandLine stay valid
    // for the whole case. The array ends in a null pointer as argv does, and the count of 1 leaves
    // that out.
    void startAs(const std::string& program) {
        m_program = program;
        m_argv = {m_program.data(), nullptr};
        setCommandLine(1, m_argv.data());
    }
    std::vector<std::string> listed() const {
        std::vector<std::string> paths;
        for (int i = 0; i < g_GameSubdirectories.count(); ++i) {
            paths.emplace_back(g_GameSubdirectories.at(i));
        }
        return paths;
    }

    ScratchDir m_dir{"gamedir"};
    fs::path m_cwd;
    std::string m_program;
    std::vector<char*> m_argv;
};

} // namespace

TEST_F(GameDirectoryTest, CurrentDirectoryWithArchiveWinsElseTheExecutablesDirectory) {
    fs::path game = fs::path(m_dir.root()) / "Game";
    fs::path elsewhere = fs::path(m_dir.root()) / "elsewhere";
    touch(game / "archive.dat");
    fs::create_directories(elsewhere);
    startAs((game / "velkari").string());

    // No archive lies in the current directory, so the program's directory is taken, and the log
    // names the file missed in the first place.
    fs::current_path(elsewhere);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(findGameDirectory());
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(g_szGameDir), gameForm(game));
    EXPECT_NE(log.find("File " + gameForm(elsewhere) + "archive.dat not found !"), std::string::npos);

    // Both directories now hold an archive. The current one wins, and its upper-case name shows
    // that the match ignores case.
    touch(elsewhere / "ARCHIVE.DAT");
    ASSERT_TRUE(findGameDirectory());
    EXPECT_EQ(std::string(g_szGameDir), gameForm(elsewhere));
}

TEST_F(GameDirectoryTest, NoArchiveAnywhereFailsWithTheFatalText) {
    fs::current_path(m_dir.root());
    startAs("velkari-not-on-disk");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(findGameDirectory());
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("                   ----- FATAL ERROR -----\nGame was not found in either current or "
                       ".exe-file directory !\n                  The game cannot continue !\n"),
              std::string::npos);
    EXPECT_EQ(g_szGameDir[0], 0);
}

TEST_F(GameDirectoryTest, TooLongDirectoryIsRefusedNotOverrun) {
    fs::path deep = m_dir.root();
    // Names of 40 characters stay within a file system's limit for one name, while the whole path
    // passes the 255 characters the game accepts.
    while (deep.string().size() < 300) {
        deep /= std::string(40, 'd');
    }
    touch(deep / "archive.dat");
    fs::current_path(deep);
    startAs("velkari-not-on-disk");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(findGameDirectory());
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("is longer than 255 characters: refused"), std::string::npos);
    EXPECT_EQ(g_szGameDir[0], 0);
}

TEST_F(GameDirectoryTest, ScanListsDepthFirstSortedAndSkipsDotDirectoriesAndLoops) {
    fs::path game = fs::path(m_dir.root()) / "game";
    touch(game / "archive.dat");
    // Created out of order, so the expected order can only come from sorting.
    for (const char* dir : {"b", "A/z", "A/y/deep", ".hidden/inner", "c"}) {
        fs::create_directories(game / dir);
    }
    // The link leads back to its own ancestor; following it would list the same tree again under
    // c\loop\.
    fs::create_directory_symlink(game, game / "c" / "loop");
    fs::current_path(game);
    startAs("velkari");
    ASSERT_TRUE(findGameDirectory());
    testing::internal::CaptureStderr();
    scanGameSubdirectories();
    std::string log = testing::internal::GetCapturedStderr();
    std::string root = gameForm(game);
    // Seven entries: the root itself, then A, y, deep, z, b and c. A directory comes before its
    // children, and .hidden hides inner as well.
    std::vector<std::string> expected = {
        root,         root + "A\\", root + "A\\y\\", root + "A\\y\\deep\\", root + "A\\z\\",
        root + "b\\", root + "c\\"};
    EXPECT_EQ(listed(), expected);
    EXPECT_NE(log.find("Found 7 game sub-directories !\n"), std::string::npos);
    EXPECT_NE(log.find("Velkari Reruva is installed in \"" + root + "\" !\n"), std::string::npos);
}

TEST_F(GameDirectoryTest, ListGrowsBySteps64Then192AndKeepsOrder) {
    std::vector<int> capacities;
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(g_GameSubdirectories.add(("dir" + std::to_string(i) + "\\").c_str()));
        capacities.push_back(g_GameSubdirectories.capacity());
    }
    // Index i holds the capacity after i + 1 additions: the 65th entry forces 192 and the 193rd
    // forces 448. The steps are 64, 128 and 256.
    EXPECT_EQ(capacities[63], 64);
    EXPECT_EQ(capacities[64], 192);
    EXPECT_EQ(capacities[192], 448);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(std::string(g_GameSubdirectories.at(i)), "dir" + std::to_string(i) + "\\");
    }
    // One character more than the 255 a path may have, so it is refused.
    EXPECT_FALSE(g_GameSubdirectories.add(std::string(256, 'x').c_str()));
    g_GameSubdirectories.clear();
    EXPECT_EQ(g_GameSubdirectories.count(), 0);
    EXPECT_EQ(g_GameSubdirectories.capacity(), 0);
}

TEST_F(GameDirectoryTest, LookupPrefersTheGameDirectoryIgnoresCaseAndReportsMisses) {
    fs::path game = fs::path(m_dir.root()) / "game";
    touch(game / "archive.dat");
    // Config.INI in Data competes with config.ini in the game directory, so the lookup has to
    // choose between them.
    touch(game / "Data" / "Config.INI");
    touch(game / "Data" / "only.txt");
    touch(game / "config.ini");
    // A directory with a file's name, which must not count as a hit.
    fs::create_directories(game / "Data" / "folder.txt");
    fs::current_path(game);
    startAs("velkari");
    ASSERT_TRUE(findGameDirectory());
    testing::internal::CaptureStderr();
    scanGameSubdirectories();
    char out[kGamePathSize];
    std::string root = gameForm(game);
    // The result carries the name as it was asked for, CONFIG.ini, and not the spelling on disk.
    EXPECT_EQ(findFileInSubdirectories("CONFIG.ini", out), out);
    EXPECT_EQ(std::string(out), root + "CONFIG.ini");
    EXPECT_EQ(findFileInSubdirectories("ONLY.TXT", out), out);
    EXPECT_EQ(std::string(out), root + "Data\\ONLY.TXT");
    // A miss returns null but still fills the buffer with a fixed message, so the return value is
    // what tells success.
    EXPECT_EQ(findFileInSubdirectories("folder.txt", out), nullptr);
    EXPECT_EQ(std::string(out), "FILE NOT FOUND !!!!! FOPEN WILL FAIL HERE !!!");
    EXPECT_EQ(findFileInSubdirectories(std::string(300, 'n').c_str(), out), nullptr);
    // The buffer may be null when only the answer yes or no is wanted.
    EXPECT_TRUE(findInGamePath("only.txt", nullptr));
    EXPECT_FALSE(findInGamePath("missing.txt", out));
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("ERROR: File \"missing.txt\" not found in game path !!!\n"), std::string::npos);
}

TEST_F(GameDirectoryTest, PathBuildersCutAtTheirBuffers) {
    std::strcpy(g_szGameDir, "\\games\\velkari\\");
    EXPECT_STREQ(gamePath("map\\kgb.gm"), "\\games\\velkari\\map\\kgb.gm");
    testing::internal::CaptureStderr();
    // With or without a closing backslash in the name, the result ends in exactly one.
    EXPECT_STREQ(gameSubdirectory("screenshots"), "\\games\\velkari\\screenshots\\");
    EXPECT_STREQ(gameSubdirectory("music\\"), "\\games\\velkari\\music\\");
    testing::internal::GetCapturedStderr();
    // 15 characters of directory and 400 of name are cut to 255, which leaves room for the
    // terminator.
    EXPECT_EQ(std::strlen(gamePath(std::string(400, 'p').c_str())), 255u);

    char path[16] = "a\\b";
    // The second call finds the backslash in place, adds nothing and still succeeds.
    EXPECT_TRUE(appendBackslash(path, sizeof(path)));
    EXPECT_TRUE(appendBackslash(path, sizeof(path)));
    EXPECT_STREQ(path, "a\\b\\");
    // Four letters and the terminator fill the array, so the call fails and leaves the text as it
    // was.
    char full[5] = "abcd";
    EXPECT_FALSE(appendBackslash(full, sizeof(full)));
    EXPECT_STREQ(full, "abcd");

    char file[32] = "c:\\old\\dir\\tex.dds";
    EXPECT_TRUE(replacePathDirectory(file, sizeof(file), "new"));
    EXPECT_STREQ(file, "new\\tex.dds");
    // longer\dir\tex.dds needs 19 bytes with its terminator but only 8 are offered; the old text
    // must survive the refusal.
    EXPECT_FALSE(replacePathDirectory(file, 8, "longer\\dir\\"));
    EXPECT_STREQ(file, "new\\tex.dds");
    struct Row {
        const char* path;
        const char* result;
    };
    // Only a dot after the last separator, of either kind, starts an extension: a.b\wolf gains
    // .inj, while d.e.msh loses just .msh.
    for (const Row& row :
         {Row{"models\\wolf.msh", "models\\wolf.inj"}, Row{"wolf", "wolf.inj"},
          Row{"a.b\\wolf", "a.b\\wolf.inj"}, Row{"a/b.c/d.e.msh", "a/b.c/d.e.inj"}, Row{"", ".inj"}}) {
        EXPECT_EQ(replacePathExtension(row.path, "inj"), row.result) << row.path;
    }
}
