#include "LogicFiles.h"

#include "engine/LittleEndian.h"
#include "engine/ReadTrace.h"
#include "tests/support/ExitTimeStatics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> records(int count, int size, char tag) {
    std::vector<uint8_t> bytes(static_cast<size_t>(count * size), 0);
    for (int n = 1; n <= count; ++n) {
        uint8_t* record = bytes.data() + (n - 1) * size;
        writeLeI32(record, n * 10);
        const std::string name = std::string(1, tag) + "_" + std::to_string(n);
        std::memcpy(record + 4, name.c_str(), name.size());
    }
    return bytes;
}

using Entries = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

void prepare(ScratchGameDir& dir, const Entries& entries) {
    dir.writeText("logicinfo2.txt", "MainDirectory data\\ Other o\\ OrselDataDirectory orsel\\ end");
    dir.writeArchive("data/profiles.dat", entries);
    dir.openTables();
}

std::vector<std::string> g_EntriesRead;

void keepEntryRead(const char*, const char* entry) {
    g_EntriesRead.emplace_back(entry);
}

// The scratch directory of the run that ends by exit().
std::string g_ExitRunRoot;

// Run by exit after the destructors of the statics made since it was registered, as the client's exit
// guard runs its shut-down: the icon records read before the exit are still there (no entry is read
// again), and closing the archive forgets them as the shut-down does.
void readTheIconsAgain() {
    g_EntriesRead.clear();
    setReadTrace(keepEntryRead);
    uint8_t record[kIconRecordSize];
    const bool kept = ReadIconRecord(2, record) == INDEX_OK && g_EntriesRead.empty();
    setReadTrace(nullptr);
    forgetTextureAndIconIndexes();
    std::filesystem::remove_all(g_ExitRunRoot);
    std::_Exit(kept ? 0 : 1);
}

} // namespace

// The record files are first read after an exit handler was registered, as the client reads them in its
// start-up after its exit guard was armed; an exit() then must not destroy them before that handler.
TEST(IndexFilesTest, RecordFilesOutliveTheStaticDestructors) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(readTheIconsAgain);
            ScratchGameDir dir("exit");
            g_ExitRunRoot = dir.path("");
            prepare(dir, {{"orsel\\iconno.dat", int32Bytes(2)},
                          {"orsel\\icon.idx", records(2, kIconRecordSize, 'i')}});
            uint8_t record[kIconRecordSize];
            if (ReadIconRecord(1, record) != INDEX_OK) {
                std::_Exit(3);
            }
            std::exit(2);
        },
        testing::ExitedWithCode(0), "");
}

// The game directory and the mesh index outlive exit's static destructors too: the start-up sets the
// directory after the exit guard was armed, and a frame that reads the directory table (the showcase's
// first) or looks up the mesh of a newcomer goes on while another thread's exit() runs them.
TEST(IndexFilesTest, GameDirectoryAndMeshIndexOutliveTheStaticDestructors) {
    ScratchGameDir* dir = nullptr;
    std::vector<uint8_t> mesh(MeshRecord::kSize, 0);
    std::memcpy(mesh.data(), "models\\mesh1", 12);
    const std::vector<ExitTimeStatic> statics = {
        {"game directory",
         [&] {
             dir = new ScratchGameDir("exit_statics");
             prepare(*dir, {{"orsel\\meshno.dat", int32Bytes(1)}, {"orsel\\mesh.idx", mesh}});
         },
         [&] {
             const DirectoryTable table;
             std::string path;
             return gameFileDirectory() == dir->gameDir() && table.GetPath("MainDirectory", path) &&
                    path == dir->gameDir() + "data\\";
         }},
        {"mesh index", [] { GetMeshRecord(1); },
         [] {
             const MeshRecord* record = GetMeshRecord(1);
             return record != nullptr && std::strcmp(record->Name(), "models\\mesh1") == 0;
         }},
    };
    expectStaticsOutliveExit(statics, [&] { std::filesystem::remove_all(dir->path("")); });
}

TEST(IndexFilesTest, TextureAndIconReadersGiveEveryResultCode) {
    struct Case {
        const char* what;
        Entries entries;
        int n;
        int expected;
    };
    const auto textures = records(3, kTextureRecordSize, 't');
    const Case cases[] = {
        {"n is 0", {{"orsel\\textureno.dat", int32Bytes(3)}, {"orsel\\texture.idx", textures}}, 0, -1},
        {"n is negative", {{"orsel\\textureno.dat", int32Bytes(3)}}, -5, -1},
        {"count file missing", {{"orsel\\texture.idx", textures}}, 1, -4},
        {"count file too short", {{"orsel\\textureno.dat", {3, 0}}, {"orsel\\texture.idx", textures}}, 1, -4},
        {"past the count, index not opened", {{"orsel\\textureno.dat", int32Bytes(3)}}, 4, -3},
        {"count of zero", {{"orsel\\textureno.dat", int32Bytes(0)}, {"orsel\\texture.idx", textures}}, 1, -3},
        {"negative count",
         {{"orsel\\textureno.dat", int32Bytes(-2)}, {"orsel\\texture.idx", textures}},
         1,
         -3},
        {"index file missing", {{"orsel\\textureno.dat", int32Bytes(3)}}, 2, -2},
        {"count beyond the file",
         {{"orsel\\textureno.dat", int32Bytes(9)}, {"orsel\\texture.idx", textures}},
         4,
         -3},
        {"last record", {{"orsel\\textureno.dat", int32Bytes(3)}, {"orsel\\texture.idx", textures}}, 3, 0},
    };
    for (const Case& c : cases) {
        ScratchGameDir dir("texture");
        prepare(dir, c.entries);
        uint8_t record[kTextureRecordSize];
        std::memset(record, 0xAB, sizeof record);
        testing::internal::CaptureStderr();
        EXPECT_EQ(ReadTextureRecord(c.n, record), c.expected) << c.what;
        testing::internal::GetCapturedStderr();
        if (c.expected == 0) {
            EXPECT_EQ(readLeI32(record), c.n * 10) << c.what;
            EXPECT_STREQ(reinterpret_cast<const char*>(record + 4), ("t_" + std::to_string(c.n)).c_str());
        } else {
            EXPECT_EQ(record[0], 0xAB) << c.what << ": the record is left as it was";
        }
    }
}

TEST(IndexFilesTest, IconRecordsAndUnterminatedNames) {
    ScratchGameDir dir("icon");
    auto icons = records(2, kIconRecordSize, 'i');
    std::memset(icons.data() + kIconRecordSize + 4, 'x', kIconRecordSize - 4); // no terminator
    prepare(dir, {{"orsel\\iconno.dat", int32Bytes(2)}, {"orsel\\icon.idx", icons}});
    uint8_t record[kIconRecordSize];
    ASSERT_EQ(ReadIconRecord(1, record), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(record + 4), "i_1");
    ASSERT_EQ(ReadIconRecord(2, record), 0);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(record + 4)),
              static_cast<size_t>(kIconRecordSize - 5));
    EXPECT_EQ(ReadIconRecord(3, record), -3);
    EXPECT_EQ(ReadTextureRecord(1, record), -4);
}

TEST(IndexFilesTest, MeshIndexIsLoadedOnceAndBounded) {
    std::vector<uint8_t> meshes(3 * MeshRecord::kSize + 100, 0); // three whole records and a partial one
    for (int n = 1; n <= 3; ++n) {
        uint8_t* record = meshes.data() + (n - 1) * MeshRecord::kSize;
        const std::string name = "models\\mesh" + std::to_string(n);
        std::memcpy(record, name.c_str(), name.size());
        record[120] = static_cast<uint8_t>(n);
        for (int table = 0; table < 4; ++table) {
            for (int s = 0; s < MeshRecord::kTableSizes[table]; ++s) {
                writeLeI32(record + MeshRecord::kTableOffsets[table] + 4 * s, n * 1000 + table * 100 + s);
            }
        }
    }
    ScratchGameDir dir("mesh");
    prepare(dir, {{"orsel\\meshno.dat", int32Bytes(5)}, {"orsel\\mesh.idx", meshes}});
    testing::internal::CaptureStderr();
    EXPECT_EQ(GetMeshRecord(0), nullptr);
    const MeshRecord* second = GetMeshRecord(2);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->Name(), "models\\mesh2");
    EXPECT_EQ(second->ByteAt(120), 2);
    EXPECT_EQ(second->TextureNumber(0, 15), 2015);
    EXPECT_EQ(second->TextureNumber(3, 7), 2307);
    EXPECT_EQ(second->TextureNumber(3, 8), 0); // past the eight entries of the fourth table
    EXPECT_EQ(second->Int32At(MeshRecord::kSize - 2), 0);
    EXPECT_NE(GetMeshRecord(3), nullptr);
    EXPECT_EQ(GetMeshRecord(4), nullptr); // counted, but not wholly in the file
    EXPECT_EQ(GetMeshRecord(6), nullptr);
    EXPECT_EQ(GetMeshRecord(2), second); // kept in memory
}

TEST(IndexFilesTest, MissingMeshFiles) {
    {
        // Without the count file nothing loads, and the next call tries again.
        ScratchGameDir dir("nomeshno");
        prepare(dir, {{"orsel\\mesh.idx", std::vector<uint8_t>(MeshRecord::kSize, 'a')}});
        EXPECT_EQ(GetMeshRecord(1), nullptr);
        dir.writeArchive("data/profiles.dat",
                         {{"orsel\\meshno.dat", int32Bytes(1)},
                          {"orsel\\mesh.idx", std::vector<uint8_t>(MeshRecord::kSize, 'a')}});
        openProfilesArchive();
        ASSERT_NE(GetMeshRecord(1), nullptr);
        EXPECT_EQ(std::strlen(GetMeshRecord(1)->Name()), static_cast<size_t>(MeshRecord::kSize));
    }
    {
        // Without the index file every record stays unavailable for the rest of the run.
        ScratchGameDir dir("nomeshidx");
        testing::internal::CaptureStderr();
        prepare(dir, {{"orsel\\meshno.dat", int32Bytes(1)}});
        EXPECT_EQ(GetMeshRecord(1), nullptr);
        testing::internal::GetCapturedStderr();
        dir.writeArchive("data/profiles.dat",
                         {{"orsel\\meshno.dat", int32Bytes(1)},
                          {"orsel\\mesh.idx", std::vector<uint8_t>(MeshRecord::kSize, 'a')}});
        openProfilesArchive();
        EXPECT_EQ(GetMeshRecord(1), nullptr);
    }
}

// The count and index files are inflated once however many records are looked up, every record gives
// the bytes of the file, and closing the archive drops them: a new archive's records are read afresh.
TEST(IndexFilesTest, IndexFilesAreReadOnceWhileTheArchiveStaysOpen) {
    ScratchGameDir dir("index_cache");
    prepare(dir, {{"orsel\\iconno.dat", int32Bytes(3)},
                  {"orsel\\icon.idx", records(3, kIconRecordSize, 'i')},
                  {"orsel\\textureno.dat", int32Bytes(2)},
                  {"orsel\\texture.idx", records(2, kTextureRecordSize, 't')}});
    g_EntriesRead.clear();
    setReadTrace(keepEntryRead);
    uint8_t record[kIconRecordSize];
    for (int round = 0; round < 3; ++round) {
        for (int n = 1; n <= 3; ++n) {
            ASSERT_EQ(ReadIconRecord(n, record), INDEX_OK);
            EXPECT_EQ(readLeI32(record), n * 10);
            EXPECT_STREQ(reinterpret_cast<const char*>(record + 4), ("i_" + std::to_string(n)).c_str());
            if (n <= 2) {
                ASSERT_EQ(ReadTextureRecord(n, record), INDEX_OK);
                EXPECT_STREQ(reinterpret_cast<const char*>(record + 4), ("t_" + std::to_string(n)).c_str());
            }
        }
        EXPECT_EQ(ReadIconRecord(4, record), INDEX_PAST_COUNT);
        EXPECT_EQ(ReadTextureRecord(0, record), INDEX_BAD_NUMBER);
    }
    EXPECT_EQ(g_EntriesRead, (std::vector<std::string>{"orsel\\iconno.dat", "orsel\\icon.idx",
                                                       "orsel\\textureno.dat", "orsel\\texture.idx"}));

    // The archive closed, nothing is left to read; another archive gives its own records.
    closeProfilesArchive();
    EXPECT_EQ(ReadIconRecord(1, record), INDEX_NO_COUNT_FILE);
    dir.writeArchive("data/profiles.dat", {{"orsel\\iconno.dat", int32Bytes(1)},
                                           {"orsel\\icon.idx", records(1, kIconRecordSize, 'j')}});
    ASSERT_TRUE(openProfilesArchive());
    g_EntriesRead.clear();
    ASSERT_EQ(ReadIconRecord(1, record), INDEX_OK);
    EXPECT_STREQ(reinterpret_cast<const char*>(record + 4), "j_1");
    EXPECT_EQ(ReadIconRecord(2, record), INDEX_PAST_COUNT);
    EXPECT_EQ(ReadTextureRecord(1, record), INDEX_NO_COUNT_FILE);
    setReadTrace(nullptr);
    EXPECT_EQ(g_EntriesRead, (std::vector<std::string>{"orsel\\iconno.dat", "orsel\\icon.idx"}));
}
