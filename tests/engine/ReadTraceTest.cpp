#include "engine/ReadTrace.h"

#include "ArchiveFixtures.h"
#include "engine/ArchiveFile.h"
#include "engine/MemFile.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<std::string, std::string>> g_Traced;

void keepRead(const char* path, const char* entry) {
    g_Traced.emplace_back(path, entry);
}

class ReadTrace : public ::testing::Test {
protected:
    void SetUp() override { g_Traced.clear(); }
    void TearDown() override { setReadTrace(nullptr); }
    ScratchDir dir{"read_trace"};
};

} // namespace

// Every entry inflated is told with the archive's path, every file mapped with its path alone; a failed
// load, a missing file and the reads while the trace is off are not told.
TEST_F(ReadTrace, TellsInflatedEntriesAndMappedFilesOnly) {
    const std::string archivePath = dir.path("a.dat");
    writeBytes(archivePath,
               handArchive(2, {{"Textures\\Stone.dds", bytesOf("stone")}, {"b.txt", bytesOf("b")}}, 0));
    const std::string filePath = dir.path("plain.bin");
    writeBytes(filePath, bytesOf("plain bytes"));
    CArchiveFile archive;
    ASSERT_EQ(archive.Open(archivePath.c_str()), 2);

    delete[] archive.LoadByName("b.txt");
    setReadTrace(keepRead);
    delete[] archive.LoadByName("textures\\stone.dds");
    delete[] archive.LoadByName("missing");
    CMemFile mapped;
    ASSERT_TRUE(mapped.OpenRead(filePath.c_str()));
    CMemFile absent;
    EXPECT_FALSE(absent.OpenRead(dir.path("absent.bin").c_str()));
    CMemFile fromArchive;
    ASSERT_EQ(archive.LoadMemFile(fromArchive, "b.txt"), 1);
    setReadTrace(nullptr);
    delete[] archive.LoadByName("b.txt");

    const std::vector<std::pair<std::string, std::string>> expected = {
        {archivePath, "Textures\\Stone.dds"}, {filePath, ""}, {archivePath, "b.txt"}};
    EXPECT_EQ(g_Traced, expected);
}
