/*
 * Checks the small helpers of the map tools: error names, path building, grid cell clamping, trace
 * output and the parser of the liquids configuration. Most tests run a table of inputs with their
 * expected results, and none depends on state left by another. Messages are checked by capturing
 * stderr, where the trace and error functions write, so a capture has to start before the call and
 * end before the text is compared.
 */
#include "emf_tools/EMFTools.h"
#include "emf_tools/EMFErrors.h"
#include "emf_tools/EMFLiquidsConfig.h"
#include "tools/emfwriter/EMFWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>
#include <string>

using testing::HasSubstr;

namespace {

// The plain function knows codes 0 to 7, while the extended one adds 256 to 260. The rows beside
// each range, 8, 255 and 261, guard its ends. Names are compared letter for letter, so PARAMATER
// must keep its spelling.
TEST(EmfErrorName, NamesEveryCodeAsStored) {
    struct Case {
        int code;
        const char* name;
        const char* extName;
    };
    const Case cases[] = {
        {0, "EMF_OK", "EMF_OK"},
        {1, "EMFERR_ARCHIVE_COULD_NOT_BE_OPENED", "EMFERR_ARCHIVE_COULD_NOT_BE_OPENED"},
        {2, "EMFERR_FILE_NOT_FOUND", "EMFERR_FILE_NOT_FOUND"},
        {3, "EMFERR_INVALID_DATA_FORMAT", "EMFERR_INVALID_DATA_FORMAT"},
        {4, "EMFERR_MEMORY_ERROR", "EMFERR_MEMORY_ERROR"},
        {5, "EMFERR_NULL_PARAMATER", "EMFERR_NULL_PARAMATER"},
        {6, "EMFERR_VALUE_OUT_OF_RANGE", "EMFERR_VALUE_OUT_OF_RANGE"},
        {7, "EMFERR_SEGMENT_LOAD_FAILED", "EMFERR_SEGMENT_LOAD_FAILED"},
        {8, "unknown", "unknown"},
        {-1, "unknown", "unknown"},
        {255, "unknown", "unknown"},
        {256, "unknown", "EMFERR_EXT_TEXTURE_NOT_LOADED"},
        {257, "unknown", "EMFERR_EXT_VERTEX_BUFFER_NOT_CREATED"},
        {258, "unknown", "EMFERR_EXT_CANNOT_LOCK_RESOURCE"},
        {259, "unknown", "EMFERR_EXT_INVALID_TEXTURE_FORMAT"},
        {260, "unknown", "EMFERR_EXT_RENDERING_DEVICE_NOT_SET"},
        {261, "unknown", "unknown"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(emfErrorName(c.code), c.name) << c.code;
        EXPECT_STREQ(emfErrorNameExt(c.code), c.extName) << c.code;
    }
}

TEST(EmfMakePath, ReplacesTheGivenPartsOnly) {
    struct Case {
        const char* path;
        const char* drive;
        const char* dir;
        const char* fname;
        const char* ext;
        const char* expected;
    };
    // A null part keeps what the path has. Missing separators are added: "gl" gets its dot, "d"
    // its colon and "data" its backslash, while "maps/" keeps its own slash. A new directory
    // replaces the old one with its leading slash, so c:\game becomes d:data. The dot in the
    // directory x.y is not taken for an extension.
    const Case cases[] = {
        {"map\\kgb.gm", nullptr, nullptr, nullptr, ".gt", "map\\kgb.gt"},
        {"map\\kgb.gm", nullptr, nullptr, nullptr, "gl", "map\\kgb.gl"},
        {"map\\kgb", nullptr, nullptr, nullptr, ".gm", "map\\kgb.gm"},
        {"c:\\game\\map\\kgb.gm", nullptr, nullptr, "other", nullptr, "c:\\game\\map\\other.gm"},
        {"c:\\game\\kgb.gm", "d", "data", nullptr, nullptr, "d:data\\kgb.gm"},
        {"/tmp/x.y/kgb.gm", nullptr, nullptr, nullptr, ".gl", "/tmp/x.y/kgb.gl"},
        {"kgb.gm", nullptr, "maps/", nullptr, "", "maps/kgb"},
        {"a.b.c", nullptr, nullptr, nullptr, nullptr, "a.b.c"},
    };
    for (const Case& c : cases) {
        char out[260];
        // The function returns the buffer it was given, so a call can be used directly as a path.
        EXPECT_EQ(emfMakePath(out, sizeof(out), c.path, c.drive, c.dir, c.fname, c.ext), out);
        EXPECT_STREQ(out, c.expected) << c.path;
    }
}

TEST(EmfMakePath, ResultTooLongForTheBufferLeavesItEmpty) {
    // The result map\kgb.gt needs 10 characters and a terminator, 11 bytes in all. It is dropped
    // whole, not cut to 7 characters, so a caller cannot open some other file by a shortened name.
    char out[8];
    testing::internal::CaptureStderr();
    emfMakePath(out, sizeof(out), "map\\kgb.gm", nullptr, nullptr, nullptr, ".gt");
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_STREQ(out, "");
    EXPECT_THAT(log, HasSubstr("does not fit"));
}

// For a grid of 4 the cells are 0 to 3, so 4.0 gives 3 and -7.0 gives 0. Converting a float that
// int cannot hold is undefined in C++, which is why 1e30, the infinities and NaN must be dealt
// with before the conversion. NaN goes to cell 0.
TEST(EmfClampedCell, TruncatesAndHoldsEveryValueInTheGrid) {
    struct Row {
        float scaled;
        int cell;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const Row row :
         {Row{0.0f, 0}, Row{0.99f, 0}, Row{1.0f, 1}, Row{2.7f, 2}, Row{3.99f, 3}, Row{4.0f, 3}, Row{-0.5f, 0},
          Row{-7.0f, 0}, Row{1e30f, 3}, Row{inf, 3}, Row{-inf, 0}, Row{nan, 0}}) {
        EXPECT_EQ(emfClampedCell(row.scaled, 4), row.cell) << row.scaled;
    }
    EXPECT_EQ(emfClampedCell(5.0f, 1), 0);
}

TEST(EmfTrace, WritesToTheDebuggerOutputAndErrorAddsItsPrefix) {
    testing::internal::CaptureStderr();
    emfTrace(":: info :: map %s opened succesfully !\n", "map\\kgb.gm");
    emfError("segment number out of range (%d of %d) during segments load !\n", 7, 4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              ":: info :: map map\\kgb.gm opened succesfully !\n"
              "\n:: error ::\n\tsegment number out of range (7 of 4) during segments load !\n");
}

TEST(EmfTrace, CutsLongTextsAt1024Bytes) {
    std::string longText(3000, 'x');
    testing::internal::CaptureStderr();
    emfError("%s", longText.c_str());
    std::string log = testing::internal::GetCapturedStderr();
    // The 1024 bytes include the terminator and the 14 characters of the error prefix, which
    // leaves 1009 of the 3000 x characters.
    EXPECT_EQ(log.size(), 1023u);
    // With a start position of 0, rfind can match only at the beginning, so this is a test for the
    // prefix.
    EXPECT_EQ(log.rfind("\n:: error ::\n\txxx", 0), 0u);
}

TEST(LiquidsConfig, ReadsRecordsAndCountsPlasmaImages) {
    EMFLiquidRecord first{0.5f, -0.25f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 2, 4};
    EMFLiquidRecord second{0, 0, 0, 0, 0, 0, 0, 0, 1};
    std::vector<uint8_t> bytes = emfEncodeLiquidsConfig({first, second});
    // A record is seven floats and two 32-bit indices, 36 bytes.
    ASSERT_EQ(bytes.size(), 72u);
    std::vector<EMFLiquidRecord> records;
    uint32_t plasma = 0;
    // 3 is the number of textures and 5 the number of plasma images the indices are checked
    // against. The count returned is the highest plasma index plus one; the later record with
    // index 1 does not lower it.
    ASSERT_EQ(emfParseLiquidsConfig(bytes.data(), bytes.size(), 3, 5, records, plasma), EMF_OK);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].fScrollU, 0.5f);
    EXPECT_EQ(records[0].fScrollV, -0.25f);
    EXPECT_EQ(records[0].fWaveSpeed, 5.0f);
    EXPECT_EQ(records[0].nTexture, 2u);
    EXPECT_EQ(plasma, 5u); // plasma index 4: entries 1 to 5 of the liquids archive
}

TEST(LiquidsConfig, RefusesIndicesOutsideTheMapAndIgnoresAPartialRecord) {
    struct Case {
        EMFLiquidRecord record;
        int code;
        const char* log;
    };
    // An index equal to its count is already refused. Adding one to 0xFFFFFFFF would wrap to 0 in
    // 32 bits, so the range check has to use the index itself and not the count made from it.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 3, 0}, EMFERR_INVALID_DATA_FORMAT, "liquid record 0 names texture 3 of 3"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 5},
         EMFERR_INVALID_DATA_FORMAT,
         "liquid record 0 names plasma image 5 of 5"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF}, EMFERR_INVALID_DATA_FORMAT, "names plasma image 4294967295"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = emfEncodeLiquidsConfig({c.record});
        std::vector<EMFLiquidRecord> records;
        // Preset to 9 to show that a refusal resets the count to 0.
        uint32_t plasma = 9;
        testing::internal::CaptureStderr();
        EXPECT_EQ(emfParseLiquidsConfig(bytes.data(), bytes.size(), 3, 5, records, plasma), c.code);
        EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr(c.log));
        EXPECT_TRUE(records.empty());
        EXPECT_EQ(plasma, 0u);
    }
    std::vector<uint8_t> bytes = emfEncodeLiquidsConfig({{0, 0, 0, 0, 0, 0, 0, 1, 0}});
    // 36 + 20 = 56 bytes: the whole record is kept, and the 20 bytes after it are reported without
    // failing the parse.
    bytes.resize(bytes.size() + 20);
    std::vector<EMFLiquidRecord> records;
    uint32_t plasma = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(emfParseLiquidsConfig(bytes.data(), bytes.size(), 3, 5, records, plasma), EMF_OK);
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("20 bytes of a partial record"));
    EXPECT_EQ(records.size(), 1u);
    EXPECT_EQ(plasma, 1u);
}

} // namespace
