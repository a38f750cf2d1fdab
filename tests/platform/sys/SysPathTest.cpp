/*
 * Checks path resolution, and the file calls that must follow it, against a small tree on disk.
 * Names go in with backslashes, doubled separators or the wrong case and come out as the path of
 * the entry that exists. The open, read and map tests reach the same Stone.DDS through different
 * spellings, so they depend on that matching.
 */
#include "platform/sys/SysPath.h"
#include "platform/sys/MappedFile.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

class SysPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side out of each other's tree, and
        // remove_all clears anything left under the same name.
        root = fs::temp_directory_path() / ("vr_syspath_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "Data" / "Textures");
        std::ofstream(root / "Data" / "Textures" / "Stone.DDS") << "stone";
        std::ofstream(root / "empty.txt");
    }
    void TearDown() override { fs::remove_all(root); }
    std::string at(const std::string& rel) const { return (root / rel).string(); }
    fs::path root;
};

TEST_F(SysPathTest, ResolvesBackslashNamesCaseBlind) {
    struct Case {
        std::string name;
        std::string expected;
    };
    // Parts that exist take their case from the disk. In the last case only Data exists, so new
    // and file.txt stay as written and just the separators change.
    const Case cases[] = {
        {"\\data\\textures\\stone.dds", "/Data/Textures/Stone.DDS"},
        {"\\DATA\\Textures\\STONE.dds", "/Data/Textures/Stone.DDS"},
        {"/Data//Textures\\\\Stone.DDS", "/Data/Textures/Stone.DDS"},
        {"\\data\\new\\file.txt", "/Data/new/file.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sysResolvePath((root.string() + c.name).c_str()), root.string() + c.expected) << c.name;
    }
}

TEST_F(SysPathTest, DriveLetterIsDroppedAndNameIsRelative) {
    EXPECT_EQ(sysResolvePath("c:\\texturemanager.log"), "texturemanager.log");
}

TEST_F(SysPathTest, FopenAndExistenceFollowResolution) {
    FILE* file = sysFopen(at("DATA\\TEXTURES\\stone.dds").c_str(), "rt");
    ASSERT_NE(file, nullptr);
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, 5, file), 5u);
    EXPECT_STREQ(text, "stone");
    std::fclose(file);
    EXPECT_TRUE(sysFileExists(at("data\\textures\\STONE.DDS").c_str()));
    // A directory exists but is not a file, so this check is false where sysIsDirectory is true.
    EXPECT_FALSE(sysFileExists(at("data\\textures").c_str()));
    EXPECT_TRUE(sysIsDirectory(at("data\\textures").c_str()));
    EXPECT_TRUE(sysCreateDirectory(at("screenshots").c_str()));
    // Creating a directory that is already there counts as success.
    EXPECT_TRUE(sysCreateDirectory(at("screenshots").c_str()));
}

TEST_F(SysPathTest, ReadFileReadsTheWholeResolvedFileOrFails) {
    // Starts with three bytes so that a read which appended, or left old content behind, would
    // show.
    std::vector<uint8_t> bytes{1, 2, 3};
    ASSERT_TRUE(sysReadFile(at("DATA\\textures\\stone.dds").c_str(), bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "stone");
    ASSERT_TRUE(sysReadFile(at("empty.txt").c_str(), bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(sysReadFile(at("missing.bin").c_str(), bytes));
    EXPECT_FALSE(sysReadFile(root.string().c_str(), bytes)); // a directory cannot be read
}

TEST_F(SysPathTest, CompareNoCaseFoldsOnlyAsciiLetters) {
    EXPECT_EQ(sysCompareNoCase("Textures\\A.dds", "textures\\a.DDS"), 0);
    // These two bytes are the upper and lower case of one accented letter in Windows-1252; they
    // must stay different.
    EXPECT_NE(sysCompareNoCase("\xC5", "\xE5"), 0);
    EXPECT_NE(sysCompareNoCase("a", "ab"), 0);
    // With a limit of 3 the differing x and y are not compared.
    EXPECT_EQ(sysCompareNoCaseN("ABCx", "abcy", 3), 0);
}

TEST_F(SysPathTest, MappedFileReadsAndWritesThrough) {
    MappedFile file;
    ASSERT_TRUE(file.openReadWrite(at("data\\textures\\stone.dds").c_str()));
    ASSERT_EQ(file.size(), 5u);
    file.data()[0] = 'S';
    // Closed before the file is mapped again, so the second mapping shows that the write reached
    // the file.
    file.close();
    MappedFile again;
    ASSERT_TRUE(again.openRead(at("Data/Textures/Stone.DDS").c_str()));
    EXPECT_EQ(again.data()[0], 'S');
    // An empty file is refused just as a missing one is.
    EXPECT_FALSE(MappedFile().openRead(at("empty.txt").c_str()));
    EXPECT_FALSE(MappedFile().openRead(at("missing.txt").c_str()));
}
