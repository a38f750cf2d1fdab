/*
 * Writes small generated maps to a scratch directory, opens them through CEMFMap and checks its
 * state, return codes and log lines. Subclasses of the map, segment and texture count loads,
 * unloads, releases and deletions in one set of counters owned by the map. The streaming tests
 * move a viewer and compare the ages of the loaded segments with a table worked out by hand; a
 * pass runs when the viewer enters another segment, so the order of the positions matters. Damaged
 * maps must be refused with a given code and log text and still close. Standard error is captured
 * around the logging calls, one capture at a time.
 */
#include "emf_tools/EMFMap.h"
#include "emf_tools/EMFErrors.h"
#include "emf_tools/EMFSegment.h"
#include "emf_tools/EMFTexture.h"
#include "engine/MemFile.h"
#include "tests/emf_tools/EMFTestMaps.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <map>

using testing::HasSubstr;

namespace {

// Shared by a CountingMap and the segments and textures it creates, so that objects already
// deleted can still be counted.
struct Counters {
    int segmentLoads = 0;
    int segmentUnloads = 0;
    int segmentsDeleted = 0;
    int texturesReleased = 0;
    int texturesDeleted = 0;
    int opens = 0;
    int closes = 0;
    // What the OnOpen hook returns; a test sets an error here to make the hook fail.
    int openResult = EMF_OK;
};

class CountingSegment : public CEMFSegment {
public:
    explicit CountingSegment(Counters& counters) : m_Counters(counters) {}
    ~CountingSegment() override { ++m_Counters.segmentsDeleted; }
    // Counts the call and then does the real work, so the map behaves as it does with plain
    // segments. Unloads and deletions are counted apart because a segment must go through both.
    void Unload() override {
        ++m_Counters.segmentUnloads;
        CEMFSegment::Unload();
    }
    int Load(CMemFile& file) override {
        ++m_Counters.segmentLoads;
        return CEMFSegment::Load(file);
    }

private:
    Counters& m_Counters;
};

class CountingTexture : public CEMFTexture {
public:
    explicit CountingTexture(Counters& counters) : m_Counters(counters) {}
    ~CountingTexture() override { ++m_Counters.texturesDeleted; }
    // Counts without calling the base class, and checks that the map passes itself along.
    void Release(CEMFMap* map) override {
        EXPECT_NE(map, nullptr);
        ++m_Counters.texturesReleased;
    }

private:
    Counters& m_Counters;
};

// CEMFMap makes its segments and textures through these virtual functions, so overriding them is
// enough to have the counting kinds used everywhere in the map.
class CountingMap : public CEMFMap {
public:
    std::unique_ptr<CEMFSegment> CreateSegment() override {
        return std::make_unique<CountingSegment>(m_Counters);
    }
    std::unique_ptr<CEMFTexture> CreateTexture() override {
        return std::make_unique<CountingTexture>(m_Counters);
    }
    // Counts the hook even when it is told to fail, so a count of 0 means that Open gave up before
    // reaching it.
    int OnOpen() override {
        ++m_Counters.opens;
        return m_Counters.openResult;
    }
    int OnClose() override {
        ++m_Counters.closes;
        return EMF_OK;
    }

    Counters m_Counters;
};

struct Logged {
    int code;
    std::string log;
};

// Opens the map with standard error captured and returns both results. Google Test allows one such
// capture at a time, so this must not be called inside another.
Logged openLogged(CEMFMap& map, const std::string& base) {
    testing::internal::CaptureStderr();
    int code = map.Open(base.c_str());
    return {code, testing::internal::GetCapturedStderr()};
}

// Loaded segments by index with their ages; checks the table against the list on the way.
std::map<int, int> loadedAges(const CEMFMap& map) {
    // The list and the table must describe the same segments. Each listed one has to sit in the
    // table at its own index and appear once, and the table may hold no further ones.
    std::map<int, int> ages;
    for (CEMFSegment* segment : map.m_LoadedSegments) {
        int index = static_cast<int>(segment->m_Header.nIndex);
        EXPECT_EQ(map.m_SegmentTable[index], segment) << index;
        EXPECT_TRUE(ages.emplace(index, segment->m_iAge).second) << "listed twice: " << index;
    }
    int tabled = 0;
    // Counting the filled entries finds a segment that is in the table but missing from the list,
    // which the loop above cannot see.
    for (CEMFSegment* segment : map.m_SegmentTable) {
        tabled += segment != nullptr;
    }
    EXPECT_EQ(tabled, static_cast<int>(ages.size()));
    return ages;
}

// Ages expected for an 8-column map: every segment of columns [c0, c1] and rows [r0, r1] at age.
void expectBlock(std::map<int, int>& expected, int c0, int c1, int r0, int r1, int age) {
    // Entries outside the block keep their values, so a test can carry its table from one pass to
    // the next and write just what changed. Column 3 of row 2 is index 3 + 2 * 8 = 19.
    for (int row = r0; row <= r1; ++row) {
        for (int column = c0; column <= c1; ++column) {
            expected[column + row * 8] = age;
        }
    }
}

class GeneratedMap : public testing::Test {
protected:
    // Keeps the generated content in m_Files, so a test can alter it and call Rewrite before
    // opening the map.
    void Write(int columns, int rows) {
        m_Files = emfGenerateMap(columns, rows, 2);
        Rewrite();
    }
    void Rewrite() { ASSERT_TRUE(emfWriteMap(m_Base, m_Files)); }
    // Moves the viewer at height 0 with the log kept in m_Log, out of the test's output. It
    // captures standard error itself, so it cannot be used inside another capture.
    int SetPosition(CEMFMap& map, float x, float z) {
        testing::internal::CaptureStderr();
        int code = map.SetPosition({x, 0.0f, z});
        m_Log = testing::internal::GetCapturedStderr();
        return code;
    }

    // Must stay declared before m_Base, whose initializer asks it for a path; members are
    // initialized in the order of declaration.
    MapScratchDir m_Dir;
    std::string m_Base = m_Dir.file("kgb.gm");
    EMFMapFiles m_Files;
    std::string m_Log;
};

TEST_F(GeneratedMap, OpensWithHeaderNamesAndTextureEntries) {
    Write(4, 3);
    CountingMap map;
    Logged opened = openLogged(map, m_Base);
    ASSERT_EQ(opened.code, EMF_OK) << opened.log;
    // The whole log is compared, so an extra line fails the test too, and the spelling has to
    // match.
    EXPECT_EQ(opened.log, ":: info :: map " + m_Base + " opened succesfully !\n");
    EXPECT_EQ(map.m_Header.nColumns, 4);
    EXPECT_EQ(map.m_Header.nRows, 3);
    EXPECT_EQ(map.m_Header.nSegments, 12u);
    EXPECT_EQ(map.m_Header.nSegmentSize, 50u);
    // The extents are the segment counts times the size: 4 * 50 along x and 3 * 50 along z. The
    // inverse below is 1 / 50.
    EXPECT_EQ(map.m_Header.fExtentX, 200.0f);
    EXPECT_EQ(map.m_Header.fExtentZ, 150.0f);
    EXPECT_EQ(map.m_fInvSegmentSize, 0.02f);
    EXPECT_EQ(map.SegmentCount(), 12);
    EXPECT_EQ(map.m_Counters.opens, 1);
    ASSERT_EQ(map.m_Textures.size(), 9u);
    for (int t = 0; t < 9; ++t) {
        EXPECT_EQ(map.m_Textures[t]->m_nEntry, t); // written in texture-index order
    }
    EXPECT_STREQ(map.TextureName(1), "terrain\\rock");
    // The map names nine textures, entries 0 to 8; this one follows them in the archive without
    // being a texture of the map.
    EXPECT_EQ(map.m_TexturesArchive.Find("UTIL_TEXTURES\\FOGMAP"), 9);
    testing::internal::CaptureStderr();
    // 9 is the first index past the nine names. Both bad indices give null and a log line rather
    // than a read outside the table.
    EXPECT_EQ(map.TextureName(9), nullptr);
    EXPECT_EQ(map.TextureName(-1), nullptr);
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                HasSubstr("invalid texture index specified (9 of 9) !\n"));
    // Open loads no segment; the first position does.
    EXPECT_TRUE(map.m_LoadedSegments.empty());
    // The far-off value that stands until the first SetPosition.
    EXPECT_EQ(map.m_vPosition.x, -1e37f);
}

TEST(GamePathMap, OpensFromABackslashBasePathInAnyCase) {
    MapScratchDir dir;
    std::filesystem::create_directories(dir.file("map"));
    ASSERT_TRUE(emfWriteMap(dir.file("map/kgb.gm"), emfGenerateMap(2, 2, 1)));
    std::filesystem::path previous = std::filesystem::current_path();
    // The base path is relative, so the working directory has to be the scratch directory during
    // Open. It is set back before the checks, so a failing one cannot leave later tests in the
    // wrong place.
    std::filesystem::current_path(dir.file(""));
    CEMFMap map;
    Logged opened = openLogged(map, "MAP\\Kgb.gm");
    std::filesystem::current_path(previous);
    EXPECT_EQ(opened.code, EMF_OK) << opened.log;
    // The log shows the path as it was given, not as it was found on disk.
    EXPECT_EQ(opened.log, ":: info :: map MAP\\Kgb.gm opened succesfully !\n");
    EXPECT_EQ(map.SegmentCount(), 4);
}

TEST_F(GeneratedMap, CloseFreesEverythingAndLogs) {
    Write(4, 4);
    CountingMap map;
    ASSERT_EQ(openLogged(map, m_Base).code, EMF_OK);
    ASSERT_EQ(SetPosition(map, 25, 25), EMF_OK);
    size_t loaded = map.m_LoadedSegments.size();
    // With nothing loaded, the counts below would match at 0 and prove nothing.
    ASSERT_GT(loaded, 0u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(map.Close(), EMF_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ":: info :: map closed succesfully !\n");
    EXPECT_EQ(map.m_Counters.closes, 1);
    // Each loaded segment is unloaded once and deleted once.
    EXPECT_EQ(map.m_Counters.segmentUnloads, static_cast<int>(loaded));
    EXPECT_EQ(map.m_Counters.segmentsDeleted, static_cast<int>(loaded));
    EXPECT_EQ(map.m_Counters.texturesReleased, 9);
    EXPECT_EQ(map.m_Counters.texturesDeleted, 9);
    EXPECT_TRUE(map.m_LoadedSegments.empty());
    EXPECT_EQ(map.SegmentCount(), 0);
    // Closing brings the streaming state back to its starting values, so that another map can be
    // opened in the same object.
    EXPECT_EQ(map.m_iLastSegment, -1);
    EXPECT_EQ(map.m_nLoadedGrowth, 64);
    EXPECT_FALSE(map.m_MapArchive.IsOpen());
    EXPECT_FALSE(map.m_TexturesArchive.IsOpen());
    EXPECT_FALSE(map.m_LiquidsArchive.IsOpen());
    testing::internal::CaptureStderr();
    EXPECT_EQ(map.TextureName(0), nullptr);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("texture names not yet initialized !\n"));
    // A closed map has no grid, so a new position is refused instead of indexing an empty table.
    EXPECT_EQ(SetPosition(map, 75, 25), EMFERR_VALUE_OUT_OF_RANGE);
}

TEST_F(GeneratedMap, OpeningAgainReleasesTheOpenMapFirst) {
    Write(4, 4);
    MapScratchDir other;
    std::string otherBase = other.file("small.gm");
    ASSERT_TRUE(emfWriteMap(otherBase, emfGenerateMap(2, 2, 1)));
    CountingMap map;
    ASSERT_EQ(openLogged(map, m_Base).code, EMF_OK);
    ASSERT_EQ(SetPosition(map, 25, 25), EMF_OK);
    // Taken before the second Open, which empties the list.
    int loaded = static_cast<int>(map.m_LoadedSegments.size());
    Logged reopened = openLogged(map, otherBase);
    ASSERT_EQ(reopened.code, EMF_OK);
    EXPECT_THAT(reopened.log, HasSubstr(":: info :: map closed succesfully !\n"));
    // Open closes the old map itself, running the OnClose hook once; the caller does not have to.
    EXPECT_EQ(map.m_Counters.closes, 1);
    EXPECT_EQ(map.m_Counters.segmentsDeleted, loaded);
    EXPECT_EQ(map.m_Counters.texturesReleased, 9);
    EXPECT_EQ(map.m_Header.nColumns, 2);
    EXPECT_EQ(map.SegmentCount(), 4);
    EXPECT_TRUE(map.m_LoadedSegments.empty());
    EXPECT_EQ(map.m_iLastSegment, -1);
    // The second map streams from its own archive.
    ASSERT_EQ(SetPosition(map, 25, 25), EMF_OK);
    // The whole 2 x 2 map lies within the view distance, so all four segments load.
    EXPECT_EQ(loadedAges(map).size(), 4u);
}

// One way to spoil a map and what Open must say about it.
struct BadMap {
    const char* name;
    // Runs after a good map was written, and changes or removes its archives on disk.
    std::function<void(const std::string& base, EMFMapFiles& files)> damage;
    int code;
    // Each piece must occur somewhere in the log; neither their order nor other lines are checked.
    std::vector<const char*> log;
    bool gridRead = false; // the failure comes after the segment table was made
};

class MapRefused : public testing::TestWithParam<BadMap> {};

std::vector<uint8_t> mainEntry(const EMFMapFiles& files) {
    return emfEncodeMapHeader(files.header, files.textureNames);
}

// Writes the map archive anew with the given main entry first and the segments after it, so
// segment n is entry n + 1. The textures and liquids archives stay as they were.
void rewriteMain(const std::string& base, const EMFMapFiles& files, const std::vector<uint8_t>& main) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> entries{{".main.", main}};
    for (const std::vector<uint8_t>& segment : files.segments) {
        entries.emplace_back("segment", segment);
    }
    ASSERT_TRUE(writeEntries(base, entries));
}

// Stores the value with its lowest byte first, as the header holds its numbers: 3 becomes the
// bytes 3, 0, 0, 0.
void patchU32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

TEST_P(MapRefused, WithItsCodeAndLogLines) {
    const BadMap& bad = GetParam();
    MapScratchDir dir;
    std::string base = dir.file("kgb.gm");
    EMFMapFiles files = emfGenerateMap(2, 2, 1);
    // The good map has to exist first: the damage functions replace one part of it and rely on the
    // rest being right, so that a single check refuses it.
    ASSERT_TRUE(emfWriteMap(base, files));
    bad.damage(base, files);
    CountingMap map;
    Logged result = openLogged(map, base);
    EXPECT_EQ(result.code, bad.code);
    for (const char* line : bad.log) {
        EXPECT_THAT(result.log, HasSubstr(line));
    }
    // The hook runs last, after all the data has been accepted, so none of these maps may reach
    // it.
    EXPECT_EQ(map.m_Counters.opens, 0);
    // A map that failed before its grid was read streams nothing; every failed map closes cleanly.
    if (!bad.gridRead) {
        // After an early failure there must be no grid left that a position could stream from.
        EXPECT_EQ(map.SetPosition({25, 0, 25}), EMFERR_VALUE_OUT_OF_RANGE);
        EXPECT_TRUE(map.m_LoadedSegments.empty());
    }
    testing::internal::CaptureStderr();
    // Close has to cope with whatever part of the map was set up before the failure.
    EXPECT_EQ(map.Close(), EMF_OK);
    testing::internal::GetCapturedStderr();
}

// The patched offsets in the main entry are 20 for the columns, 24 for the rows, 28 for the
// segment count, 32 for the segment size and 36 for the texture count. The texture names start at
// 168, with 128 bytes for each.
const BadMap kBadMaps[] = {
    {"NoMapArchive",
     [](const std::string& base, EMFMapFiles&) { std::remove(base.c_str()); },
     EMFERR_ARCHIVE_COULD_NOT_BE_OPENED,
     {"\n:: error ::\n\tmap archive ", "kgb.gm could not be opened !\n"}},
    {"NoTexturesArchive",
     [](const std::string& base, EMFMapFiles&) {
         // Cuts the three characters of ".gm" off; the three archives share the rest of the path.
         std::remove((base.substr(0, base.size() - 3) + ".gt").c_str());
     },
     EMFERR_ARCHIVE_COULD_NOT_BE_OPENED,
     {"textures archive ", "kgb.gt could not be opened !\n"}},
    {"NoLiquidsArchive",
     [](const std::string& base, EMFMapFiles&) {
         std::remove((base.substr(0, base.size() - 3) + ".gl").c_str());
     },
     EMFERR_ARCHIVE_COULD_NOT_BE_OPENED,
     {"liquids archive ", "kgb.gl could not be opened !\n"}},
    {"NoMainEntry",
     [](const std::string& base, EMFMapFiles&) {
         // An archive that opens well but whose entry lacks the dots of ".main.", so the lookup
         // fails rather than the parsing.
         ASSERT_TRUE(writeEntries(base, {{"main", {1, 2, 3}}}));
     },
     EMFERR_FILE_NOT_FOUND,
     {"could not load main entry from map archive !\n"}},
    {"BadMagic",
     [](const std::string& base, EMFMapFiles& files) {
         std::vector<uint8_t> main = mainEntry(files);
         main[3] = '2';
         rewriteMain(base, files, main);
     },
     EMFERR_INVALID_DATA_FORMAT,
     {"invalid .main. file format !\n"}},
    {"ShortHeader",
     [](const std::string& base, EMFMapFiles& files) {
         std::vector<uint8_t> main = mainEntry(files);
         // One byte less than the 168 of the header before the names.
         main.resize(167);
         rewriteMain(base, files, main);
     },
     EMFERR_INVALID_DATA_FORMAT,
     {"invalid .main. file format !\n"}},
    {"NoColumns",
     [](const std::string& base, EMFMapFiles& files) {
         std::vector<uint8_t> main = mainEntry(files);
         patchU32(main, 20, 0);
         rewriteMain(base, files, main);
     },
     EMFERR_INVALID_DATA_FORMAT,
     {"invalid map grid: 0 x 2 segments"}},
    {"NegativeRows",
     [](const std::string& base, EMFMapFiles& files) {
         std::vector<uint8_t> main = mainEntry(files);
         patchU32(main, 24, static_cast<uint32_t>(-2));
         // -4 is 2 * -2, so the count agrees with the grid and the negative rows themselves have
         // to be noticed.
         patchU32(main, 28, static_cast<uint32_t>(-4));
         rewriteMain(base, files, main);
     },
     EMFERR_INVALID_DATA_FORMAT,
     {"invalid map grid: 2 x -2 segments"}},
    {"SegmentCountNotColumnsTimesRows",
     [](const std::string& base, EMFMapFiles& files) {
         std::vector<uint8_t> main = mainEntry(files);
         // Columns times rows is still 2 * 2 = 4.
         patchU32(main, 28, 3);
         rewriteMain(base, files, main);
     },
     EMFERR_INVALID_DATA_FORMAT,
     {"segment count 3"}},
    {"SegmentSizeZero",
     [](const std::string& base, EMFMapFiles& files) {
         std::vector<uint8_t> main = mainEntry(files);
         patchU32(main, 32, 0);
         rewriteMain(base, files, main);
     },
     EMFERR_INVALID_DATA_FORMAT,
     {"size 0"}},
    {"MoreSegmentsThanEntries",
     [](const std::string& base, EMFMapFiles& files) {
         // Leaves the main entry and three segments, 4 entries, where a map of 4 segments needs 5.
         files.segments.pop_back();
         rewriteMain(base, files, mainEntry(files));
     },
     EMFERR_INVALID_DATA_FORMAT,
     {"segment count 4, size 50, 4 archive entries"}},
    {"HugeGridWithoutEntries",
     [](const std::string& base, EMFMapFiles& files) {
         std::vector<uint8_t> main = mainEntry(files);
         patchU32(main, 20, 65536);
         patchU32(main, 24, 65535);
         // 65536 * 65535 is 0xFFFF0000 and still fits 32 bits, so the count matches the grid. What
         // gives the map away is that its archive has just five entries.
         patchU32(main, 28, 0xFFFF0000u);
         rewriteMain(base, files, main);
     },
     EMFERR_INVALID_DATA_FORMAT,
     {"invalid map grid: 65536 x 65535"}},
    {"TextureCountPastTheNames",
     [](const std::string& base, EMFMapFiles& files) {
         std::vector<uint8_t> main = mainEntry(files);
         // 2 to the 30th names of 128 bytes are 2 to the 37th bytes, which is 0 in 32 bits. A size
         // check done in 32 bits would let this count through.
         patchU32(main, 36, 0x40000000u);
         rewriteMain(base, files, main);
     },
     EMFERR_INVALID_DATA_FORMAT,
     {"holds fewer than 1073741824 texture names"}},
    {"UnterminatedTextureName",
     [](const std::string& base, EMFMapFiles& files) {
         files.textureNames[2] = std::string(200, 'n');
         std::vector<uint8_t> main = mainEntry(files);
         // The last byte of name 2's field, 168 + 256 + 127 = 551. With it overwritten the field
         // has no terminator, and reading the name as a string would run into the next one.
         main[168 + 2 * 128 + 127] = 'n';
         rewriteMain(base, files, main);
     },
     EMFERR_INVALID_DATA_FORMAT,
     {"texture name 2 is not terminated"}},
    {"TextureMissingFromArchive",
     [](const std::string& base, EMFMapFiles& files) {
         // The header is sound, so the failure comes when the textures are looked up, after the
         // grid was made; hence the true at the end of this case.
         files.textureNames[1] = "terrain\\magma";
         rewriteMain(base, files, mainEntry(files));
     },
     EMFERR_FILE_NOT_FOUND,
     {"texture terrain\\magma was not found in textures archive !\n",
      "memory for textures could not be allocated !\n"},
     true},
};

// The case names become part of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Map, MapRefused, testing::ValuesIn(kBadMaps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeneratedMap, OpenHookFailureIsReturned) {
    Write(2, 2);
    CountingMap map;
    // The code has to come out of Open unchanged, although the map's data was read without an
    // error.
    map.m_Counters.openResult = EMFERR_EXT_RENDERING_DEVICE_NOT_SET;
    Logged result = openLogged(map, m_Base);
    EXPECT_EQ(result.code, EMFERR_EXT_RENDERING_DEVICE_NOT_SET);
    EXPECT_THAT(result.log, HasSubstr("failed to open map in virtual code !\n"));
    testing::internal::CaptureStderr();
    // The map is closed inside a capture to keep its log line out of the test's output.
    map.Close();
    testing::internal::GetCapturedStderr();
}

TEST(SegmentIndex, TruncatesAndClampsToTheMap) {
    auto map = makeShellMap(8, 4, 1);
    struct Case {
        float x;
        float z;
        int column;
        int row;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Positions are divided by 50 and cut to whole numbers: (175, 125) gives 3.5 and 2.5, so
    // column 3 and row 2, index 3 + 8 * 2 = 19. x = 400 gives 8 and is held at 7. 1e30 and NaN fit
    // no int, where a plain conversion has no defined result, yet they must give the far edge and
    // 0.
    const Case cases[] = {
        {0, 0, 0, 0},           {49.99f, 49.99f, 0, 0}, {50, 50, 1, 1},   {-0.5f, -49, 0, 0},
        {-1000, 75, 0, 1},      {399.9f, 199, 7, 3},    {400, 200, 7, 3}, {1e30f, 1e30f, 7, 3},
        {-1e37f, -1e37f, 0, 0}, {nan, nan, 0, 0},       {175, 125, 3, 2},
    };
    for (const Case& c : cases) {
        // -1 is never a right answer here, so an output left unset shows up.
        int column = -1;
        int row = -1;
        map->SegmentRange(c.x, c.z, column, row);
        EXPECT_EQ(column, c.column) << c.x;
        EXPECT_EQ(row, c.row) << c.z;
        EXPECT_EQ(map->SegmentIndexAt({c.x, 0, c.z}), c.column + 8 * c.row) << c.x << ", " << c.z;
    }
    CEMFMap closed;
    // Without a grid there is nothing to clamp to, and -1 says so.
    EXPECT_EQ(closed.SegmentIndexAt({25, 0, 25}), -1);
}

TEST_F(GeneratedMap, StreamingTableFollowsTheViewer) {
    Write(8, 8);
    CountingMap map;
    ASSERT_EQ(openLogged(map, m_Base).code, EMF_OK);
    std::map<int, int> expected;

    // Segment 0: the square from -100 to 150 covers columns and rows 0 to 3; new segments get age 4,
    // aged to 3 in the same pass.
    ASSERT_EQ(SetPosition(map, 25, 25), EMF_OK);
    // The square is the viewer's segment, 0 to 50, widened by 100 on each side. Its far edge at
    // 150 lies in column 3, which therefore counts; the near edge is clamped to 0.
    expectBlock(expected, 0, 3, 0, 3, 3);
    EXPECT_EQ(loadedAges(map), expected);
    EXPECT_EQ(map.m_iLastSegment, 0);
    EXPECT_EQ(map.m_Counters.segmentLoads, 16);
    EXPECT_EQ(map.m_nLoadedGrowth, 200); // the list grew once, by 100

    // Inside the same segment: no pass at all.
    ASSERT_EQ(SetPosition(map, 40, 30), EMF_OK);
    EXPECT_EQ(loadedAges(map), expected);
    // The position is stored even when no pass runs.
    EXPECT_EQ(map.m_vPosition.x, 40.0f);

    // Segment 1: column 4 joins.
    ASSERT_EQ(SetPosition(map, 75, 25), EMF_OK);
    // The square now runs from -50 to 200 along x. Segments already loaded are set back to the
    // full age, so old and new ones all stand at 3.
    expectBlock(expected, 0, 4, 0, 3, 3);
    EXPECT_EQ(loadedAges(map), expected);

    // Segment 5 (x 275): columns 3 to 7 are covered; columns 0 to 2 age.
    ASSERT_EQ(SetPosition(map, 275, 25), EMF_OK);
    expectBlock(expected, 0, 2, 0, 3, 2);
    // 150 to 400 covers columns 3 to 8, clamped to 7. Columns 5 to 7 are new, which makes 16 + 4 +
    // 12 = 32 loads so far.
    expectBlock(expected, 3, 7, 0, 3, 3);
    EXPECT_EQ(loadedAges(map), expected);

    ASSERT_EQ(SetPosition(map, 325, 25), EMF_OK);
    expectBlock(expected, 0, 2, 0, 3, 1);
    expectBlock(expected, 3, 3, 0, 3, 2);
    expectBlock(expected, 4, 7, 0, 3, 3);
    EXPECT_EQ(loadedAges(map), expected);
    // Taken just before the pass that unloads, to count that pass alone.
    int unloadsBefore = map.m_Counters.segmentUnloads;

    // The third pass without columns 0 to 2 unloads them.
    ASSERT_EQ(SetPosition(map, 375, 25), EMF_OK);
    expected.clear();
    expectBlock(expected, 3, 3, 0, 3, 1);
    expectBlock(expected, 4, 4, 0, 3, 2);
    expectBlock(expected, 5, 7, 0, 3, 3);
    EXPECT_EQ(loadedAges(map), expected);
    // Three columns of four rows went from age 1 to 0 and were unloaded.
    EXPECT_EQ(map.m_Counters.segmentUnloads - unloadsBefore, 12);
    EXPECT_EQ(map.m_Counters.segmentsDeleted, 12);

    // Walking back across one border is a pass too.
    ASSERT_EQ(SetPosition(map, 349, 25), EMF_OK);
    // x = 349 is back in column 6, so columns 4 to 7 are covered. Column 3 had age 1 and drops
    // out: indices 3, 11, 19 and 27.
    expected.erase(3);
    expected.erase(11);
    expected.erase(19);
    expected.erase(27);
    expectBlock(expected, 4, 7, 0, 3, 3);
    EXPECT_EQ(loadedAges(map), expected);
    // Unchanged since the step to x = 275, because column 4 was still loaded and did not have to
    // be read again.
    EXPECT_EQ(map.m_Counters.segmentLoads, 32);

    // Into the middle: 6 x 6 segments around the viewer.
    ASSERT_EQ(SetPosition(map, 175, 175), EMF_OK);
    int aroundViewer = 0;
    for (const auto& [index, age] : loadedAges(map)) {
        int column = index % 8;
        int row = index / 8;
        // The viewer's segment, 150 to 200, widened by 100 covers 50 to 300, so columns and rows 1
        // to 6. The others that are still loaded were at 3 and have aged to 2.
        bool inside = column >= 1 && column <= 6 && row >= 1 && row <= 6;
        EXPECT_EQ(age, inside ? 3 : 2) << index;
        aroundViewer += inside;
    }
    EXPECT_EQ(aroundViewer, 36);
    testing::internal::CaptureStderr();
    map.Close();
    testing::internal::GetCapturedStderr();
}

TEST_F(GeneratedMap, ViewerFarOutsideStreamsTheClampedEdge) {
    Write(8, 8);
    CEMFMap map;
    ASSERT_EQ(openLogged(map, m_Base).code, EMF_OK);
    ASSERT_EQ(SetPosition(map, -1000, 25), EMF_OK);
    std::map<int, int> expected;
    // The square is measured from the real position, not from the clamped segment: both of its x
    // edges lie left of the map and clamp to column 0. Starting from segment 0 would have covered
    // columns 0 to 3.
    expectBlock(expected, 0, 0, 0, 3, 3);
    EXPECT_EQ(loadedAges(map), expected);
    EXPECT_EQ(map.m_iLastSegment, 0);
}

TEST_F(GeneratedMap, RestreamNeedsAPositionAndUsesTheViewDistance) {
    Write(8, 8);
    CEMFMap map;
    ASSERT_EQ(openLogged(map, m_Base).code, EMF_OK);
    // Before the first SetPosition there is no place to stream around, and nothing may load.
    EXPECT_EQ(map.Restream(), EMFERR_VALUE_OUT_OF_RANGE);
    EXPECT_TRUE(map.m_LoadedSegments.empty());

    map.m_fViewDistance = 0.0f; // square from 150 to 200: the far edge lies in column and row 4
    ASSERT_EQ(SetPosition(map, 175, 175), EMF_OK);
    std::map<int, int> expected;
    expectBlock(expected, 3, 4, 3, 4, 3);
    EXPECT_EQ(loadedAges(map), expected);

    map.m_fViewDistance = 50.0f; // from 100 to 250: columns and rows 2 to 5
    testing::internal::CaptureStderr();
    // The viewer has not changed segment, so SetPosition would skip the pass; Restream runs it
    // anyway, which a new view distance needs.
    ASSERT_EQ(map.Restream(), EMF_OK);
    testing::internal::GetCapturedStderr();
    expectBlock(expected, 2, 5, 2, 5, 3);
    EXPECT_EQ(loadedAges(map), expected);
    // Column 3 and row 3 of eight columns: 3 + 8 * 3.
    EXPECT_EQ(map.m_iLastSegment, 27);
}

TEST_F(GeneratedMap, LoadAndUnloadSegmentDirectly) {
    Write(4, 4);
    CountingMap map;
    ASSERT_EQ(openLogged(map, m_Base).code, EMF_OK);
    testing::internal::CaptureStderr();
    // 16 is the first index past a 4 x 4 map.
    EXPECT_EQ(map.LoadSegment(16), nullptr);
    EXPECT_EQ(map.LoadSegment(-1), nullptr);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("segment number out of range (16 of 16) during segments load !\n"));
    EXPECT_THAT(log, HasSubstr("segment number out of range (-1 of 16) during segments load !\n"));

    CEMFSegment* segment = map.LoadSegment(6);
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(segment->m_pMap, &map);
    // A segment loaded directly has no streaming age yet; a pass gives one to the segments it
    // covers.
    EXPECT_EQ(segment->m_iAge, -1);
    EXPECT_EQ(segment->m_nFaceCount, 8);
    // Index 6 is column 2 of row 1 in four columns, so its corner lies at x = 2 * 50 and z = 1 *
    // 50.
    EXPECT_EQ(segment->m_Positions[0].x, 100.0f); // column 2, row 1
    EXPECT_EQ(segment->m_Positions[0].z, 50.0f);
    EXPECT_EQ(map.m_SegmentTable[6], segment);
    EXPECT_EQ(map.LoadSegment(6), segment); // loaded once, listed once
    EXPECT_EQ(map.m_LoadedSegments.size(), 1u);

    CEMFSegment* none = nullptr;
    EXPECT_EQ(map.UnloadSegment(none), EMFERR_NULL_PARAMATER);
    // UnloadSegment deletes the segment and clears the pointer it is given. The copy in segment is
    // not cleared and must not be used after this.
    CEMFSegment* held = segment;
    EXPECT_EQ(map.UnloadSegment(held), EMF_OK);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(map.m_SegmentTable[6], nullptr);
    EXPECT_TRUE(map.m_LoadedSegments.empty());
    EXPECT_EQ(map.m_Counters.segmentsDeleted, 1);
}

TEST_F(GeneratedMap, CorruptEntryInTheMiddleLeavesTheRestLoadable) {
    Write(4, 4);
    // Entry 0 is the main entry, so segment 5 is entry 6.
    ASSERT_TRUE(damageEntry(m_Base, 6)); // segment 5
    CEMFMap map;
    ASSERT_EQ(openLogged(map, m_Base).code, EMF_OK);
    testing::internal::CaptureStderr();
    EXPECT_EQ(map.LoadSegment(5), nullptr);
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                HasSubstr("could not load 5-th segment from archive at index 6 !\n"));
    EXPECT_EQ(map.m_SegmentTable[5], nullptr);

    // A pass over segment 5 stops there; what it handled before keeps age 4, unaged.
    map.m_fViewDistance = 0.0f;
    EXPECT_EQ(SetPosition(map, 75, 75), EMFERR_SEGMENT_LOAD_FAILED);
    // With no view distance the pass covers columns and rows 1 and 2, and segment 5 (1 + 4 * 1) is
    // the first of them, so it fails before loading anything.
    EXPECT_TRUE(map.m_LoadedSegments.empty());
    // The viewer's segment is recorded despite the failure, so a move inside it does not try the
    // bad entry again.
    EXPECT_EQ(map.m_iLastSegment, 5);
    EXPECT_EQ(SetPosition(map, 80, 80), EMF_OK); // same segment: no new pass
    ASSERT_EQ(SetPosition(map, 125, 125), EMF_OK);
    std::map<int, int> expected{{10, 3}, {11, 3}, {14, 3}, {15, 3}};
    EXPECT_EQ(loadedAges(map), expected);
    EXPECT_EQ(SetPosition(map, 25, 75), EMFERR_SEGMENT_LOAD_FAILED); // rows 1-2, columns 0-1: 4 then 5
    // Segment 4 was loaded before 5 failed and keeps the 4 that new segments start with. The
    // ageing step was not reached, so the four older ones stay at 3.
    expected[4] = 4;
    EXPECT_EQ(loadedAges(map), expected);
    // The segments not yet loaded, without 5: the damaged entry must not hinder reading those
    // before or after it.
    for (int index : {0, 1, 2, 3, 6, 7, 8, 9, 12, 13}) {
        EXPECT_NE(map.LoadSegment(index), nullptr) << index;
    }
}

TEST_F(GeneratedMap, SegmentInAnotherSegmentsEntryIsRefusedBeforeItIsEntered) {
    Write(4, 4);
    m_Files.segments[6] = m_Files.segments[5]; // entry 7 holds segment 5
    Rewrite();
    CountingMap map;
    ASSERT_EQ(openLogged(map, m_Base).code, EMF_OK);
    // Loaded first, so that its table entry is taken. If the wrong segment were entered under the
    // index in its own header, it would replace this one.
    CEMFSegment* five = map.LoadSegment(5);
    ASSERT_NE(five, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(map.LoadSegment(6), nullptr);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("segment entry 7 holds segment 5 instead of 6 !\n"));
    EXPECT_THAT(log, HasSubstr("failed to load 6-th segment from file of size "));
    EXPECT_THAT(log, HasSubstr(" (error code: 3) !\n"));
    EXPECT_EQ(map.m_SegmentTable[5], five);
    EXPECT_EQ(map.m_SegmentTable[6], nullptr);
    EXPECT_EQ(map.m_LoadedSegments.size(), 1u);
    // The refused segment is unloaded and deleted at once; segment 5 is the one left in the list.
    EXPECT_EQ(map.m_Counters.segmentsDeleted, 1);
    EXPECT_EQ(map.m_Counters.segmentUnloads, 1);
}

} // namespace
