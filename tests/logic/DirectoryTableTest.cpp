/*
 * Writes small table files into scratch game directories and checks how DirectoryTable turns them
 * into key and path pairs, and how archive entries and loose files are then opened. A table reads
 * its file when it is constructed, so each test writes the file first. The DataFilesTest cases
 * call openTables after writing, since OpenArchiveFile relies on what that call opened. Lookups go
 * through pathOf, which makes a failed one visible as text.
 */
#include "LogicFiles.h"

#include "engine/MemFile.h"
#include "platform/sys/SysPath.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The lookup callback receives only a name and a buffer, so the directory it searches is passed
// through this variable, which has to be set before a table is constructed.
std::string g_FoundRoot;
char* findInScratch(const char* name, char* out) {
    const std::string candidate = g_FoundRoot + "sub\\" + name;
    // On a miss the buffer is filled as well, so a caller must go by the null result and not by
    // the text.
    if (!sysFileExists(candidate.c_str())) {
        std::strcpy(out, "FILE NOT FOUND !!!!! FOPEN WILL FAIL HERE !!!");
        return nullptr;
    }
    std::strcpy(out, candidate.c_str());
    return out;
}

std::string pathOf(const DirectoryTable& table, const char* key) {
    char buffer[256] = "untouched";
    return table.GetPath(key, buffer) ? std::string(buffer) : "<none:" + std::string(buffer) + ">";
}

} // namespace

TEST(DirectoryTableTest, PathsFromTableFiles) {
    struct Case {
        std::string file;
        std::vector<std::pair<const char*, std::string>> expected; // key, path after the game directory
    };
    const std::string G = "<game>";
    // The first pair gets the game directory in front and the second pair the base path as well;
    // from the third on, paths stay as written. Keys are case-sensitive. The string with zero
    // bytes needs its explicit length of 49, or it would end at the first of them.
    const Case cases[] = {
        {"MainDirectory data\\ end", {{"MainDirectory", G + "data\\"}}},
        {"MainDirectory data\\\nActionsDirectory actions\\\r\nSkillsDirectory data\\skills\\\nend\n",
         {{"MainDirectory", G + "data\\"},
          {"ActionsDirectory", G + "data\\actions\\"},
          {"SkillsDirectory", "data\\skills\\"},
          {"actionsdirectory", "<none:untouched>"}}},
        // Tabs and several blanks separate words; "end" as a path is a path.
        {"MainDirectory\t\tdata\\   First  a\\\tWeatherFile end  Last x\\ end ignored y\\",
         {{"First", G + "data\\a\\"},
          {"WeatherFile", "end"},
          {"Last", "x\\"},
          {"ignored", "<none:untouched>"}}},
        // A file that ends before "end" keeps the pairs read so far; a key without a path is dropped.
        {"MainDirectory data\\ First a\\ Second b\\ Dangling",
         {{"Second", "b\\"}, {"Dangling", "<none:untouched>"}}},
        // A zero byte ends a word's text, also of the word "end".
        {std::string("MainDirectory data\\ Key\0junk k\\ end\0x Last l\\ end", 49),
         {{"Key", G + "data\\k\\"}, {"Last", "<none:untouched>"}}},
    };
    for (const Case& c : cases) {
        ScratchGameDir dir("table");
        dir.writeText("logicinfo2.txt", c.file);
        DirectoryTable table;
        for (const auto& [key, expected] : c.expected) {
            std::string want = expected;
            // Only a leading "<game>" is replaced, because the scratch directory's name is not
            // known until it exists.
            if (want.rfind(G, 0) == 0) {
                want = dir.gameDir() + want.substr(G.size());
            }
            EXPECT_EQ(pathOf(table, key), want) << c.file << " / " << key;
        }
    }
}

// The keys come out in descending order whatever their order in the file, and both entries for
// Beta are kept.
TEST(DirectoryTableTest, OrderedGreatestKeyFirstAndDuplicates) {
    ScratchGameDir dir("order");
    dir.writeText("logicinfo2.txt", "MainDirectory m\\ Beta b1\\ Alpha a\\ Beta b2\\ Gamma g\\ end");
    DirectoryTable table;
    std::vector<std::string> keys;
    for (int i = 0; i < table.Count(); ++i) {
        keys.push_back(table.KeyAt(i));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"MainDirectory", "Gamma", "Beta", "Beta", "Alpha"}));
    // The first of two equal keys in table order is the one returned.
    EXPECT_EQ(pathOf(table, "Beta"), table.PathAt(2));
}

TEST(DirectoryTableTest, MissingOrUnusableFiles) {
    {
        ScratchGameDir dir("missing");
        DirectoryTable table;
        EXPECT_EQ(table.Count(), 0);
        EXPECT_EQ(pathOf(table, "MainDirectory"), "<none:untouched>");
    }
    {
        // Words longer than 255 characters are refused; the rest of the file is still read.
        ScratchGameDir dir("long");
        const std::string longPath(300, 'p');
        // The key after the refused word must still pair with its own path, so the refused path
        // has to use up its place in the sequence.
        dir.writeText("logicinfo2.txt", "MainDirectory m\\ First f\\ Long " + longPath + " After a\\ end");
        DirectoryTable table;
        EXPECT_EQ(pathOf(table, "Long"), "<none:untouched>");
        EXPECT_EQ(pathOf(table, "After"), "a\\");
        for (int i = 0; i < table.Count(); ++i) {
            EXPECT_LE(table.PathAt(i).size(), DirectoryTable::kMaxText);
        }
    }
    {
        // At most 256 entries, the base included.
        ScratchGameDir dir("many");
        std::string text = "MainDirectory m\\";
        for (int i = 0; i < 300; ++i) {
            text += " Key" + std::to_string(i) + " p" + std::to_string(i) + "\\";
        }
        dir.writeText("logicinfo2.txt", text + " end");
        DirectoryTable table;
        EXPECT_EQ(table.Count(), DirectoryTable::kMaxEntries);
        // The base and Key0 to Key254 make 256 entries, so Key255 is the first one dropped.
        EXPECT_EQ(pathOf(table, "Key254"), "p254\\");
        EXPECT_EQ(pathOf(table, "Key255"), "<none:untouched>");
    }
}

// The file lies only in "sub", where the callback looks. The base path is still built on the game
// directory, not on the directory the file was found in.
TEST(DirectoryTableTest, FoundThroughTheStartUpLookup) {
    ScratchGameDir dir("lookup");
    dir.writeText("sub/logicinfo2.txt", "MainDirectory data\\ end");
    g_FoundRoot = dir.gameDir();
    setGameFileLookup(dir.gameDir().c_str(), findInScratch);
    DirectoryTable found;
    EXPECT_EQ(pathOf(found, "MainDirectory"), dir.gameDir() + "data\\");
    // Without the lookup only the game directory itself is searched.
    setGameFileLookup(dir.gameDir().c_str(), nullptr);
    DirectoryTable notFound;
    EXPECT_EQ(notFound.Count(), 0);
}

TEST(DataFilesTest, ArchiveEntriesAndLooseFiles) {
    ScratchGameDir dir("data");
    dir.writeText("logicinfo2.txt", "MainDirectory data\\ end");
    dir.writeArchive("data/profiles.dat", {{"Actions\\1.akt", {1, 2, 3}}});
    dir.openTables();
    // The caller owns the returned file, hence the unique_ptr. The entry was stored as
    // "Actions\1.akt", so names in the archive match regardless of case.
    std::unique_ptr<CMemFile> entry(OpenArchiveFile("actions\\1.AKT"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->GetSize(), 3);
    EXPECT_EQ(entry->GetData()[2], 3);
    EXPECT_EQ(OpenArchiveFile("actions\\2.akt"), nullptr);
    EXPECT_EQ(OpenArchiveFile(nullptr), nullptr);

    dir.writeText("data/Notes.txt", "loose");
    // Loose files are found regardless of case too: the file was written as "Notes.txt".
    FILE* loose = OpenDataFile((dir.gameDir() + "data\\notes.txt").c_str(), "rt");
    ASSERT_NE(loose, nullptr);
    char text[8] = {};
    // Asks for 8 bytes and gets the 5 there are; the zeroed buffer ends the text for the
    // comparison below.
    EXPECT_EQ(std::fread(text, 1, sizeof text, loose), 5u);
    std::fclose(loose);
    EXPECT_STREQ(text, "loose");
    EXPECT_EQ(OpenDataFile((dir.gameDir() + "missing.txt").c_str(), "rt"), nullptr);
}

// A missing archive is reported on the error stream with its name, and later opens return null.
// The capture has to begin before openTables, which writes the message.
TEST(DataFilesTest, WithoutArchiveEveryEntryIsMissing) {
    ScratchGameDir dir("noarchive");
    dir.writeText("logicinfo2.txt", "MainDirectory data\\ end");
    testing::internal::CaptureStderr();
    dir.openTables();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("profiles.dat"), std::string::npos);
    EXPECT_EQ(OpenArchiveFile("anything"), nullptr);
}
