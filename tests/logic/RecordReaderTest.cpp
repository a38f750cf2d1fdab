// The bounded reader of server records: little-endian fields, fixed texts, counts, and a failure that
// sticks.

#include "logic/RecordReader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The fields lie low byte first: 0x01, then 0xFE (-2 as a signed byte), 0x1234, 0x12345678 and
// 0x3F800000 (1.0f), then four letters from offset 12 with no terminator. The skips and start
// offsets of the tests hang on this layout of 16 bytes.
const uint8_t kBytes[] = {0x01, 0xFE, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12,
                          0x00, 0x00, 0x80, 0x3F, 'a',  'b',  'c',  'd'};

TEST(RecordReader, ReadsLittleEndianFields) {
    RecordReader reader(kBytes, sizeof(kBytes));
    EXPECT_EQ(reader.U8(), 0x01);
    EXPECT_EQ(reader.I8(), -2);
    EXPECT_EQ(reader.U16(), 0x1234);
    EXPECT_EQ(reader.I32(), 0x12345678);
    EXPECT_EQ(reader.F32(), 1.0f);
    EXPECT_EQ(reader.Position(), 12u);
    EXPECT_EQ(reader.Remaining(), 4u);
    EXPECT_FALSE(reader.Failed());
}

// Each skip leaves fewer bytes than the read needs: 15 leaves one of two, 13 leaves three of four,
// 10 leaves six of seven. The position must stay at the skip, so a failed read takes no part of
// its field.
TEST(RecordReader, AnOverrunFailsAndSticks) {
    const struct {
        const char* name;
        size_t skip;
        int (*read)(RecordReader&);
    } cases[] = {
        {"u8 at the end", 16, [](RecordReader& r) { return static_cast<int>(r.U8()); }},
        {"u16 over the end", 15, [](RecordReader& r) { return static_cast<int>(r.U16()); }},
        {"u32 over the end", 13, [](RecordReader& r) { return static_cast<int>(r.U32()); }},
        {"f32 over the end", 14, [](RecordReader& r) { return static_cast<int>(r.F32()); }},
        {"skip over the end", 10, [](RecordReader& r) { return r.Skip(7) ? 1 : 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordReader reader(kBytes, sizeof(kBytes));
        ASSERT_TRUE(reader.Skip(c.skip));
        EXPECT_EQ(c.read(reader), 0);
        EXPECT_TRUE(reader.Failed());
        EXPECT_EQ(reader.Position(), c.skip);
        // Every later read gives nothing, even one that would fit.
        reader = RecordReader(reader);
        // The copy made above carries the failure along: after the skip of 10 this gives 0
        // although six bytes still lie ahead.
        EXPECT_EQ(reader.U8(), 0);
        EXPECT_FALSE(reader.Has(0));
        EXPECT_EQ(reader.Cursor(), nullptr);
        EXPECT_TRUE(reader.Failed());
    }
}

TEST(RecordReader, FixedTextsAreAlwaysTerminated) {
    RecordReader reader(kBytes, sizeof(kBytes), 12);
    char text[4];
    // Four letters are consumed, but the last one gives way to the terminator.
    ASSERT_TRUE(reader.Text(text, sizeof(text)));
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(reader.Remaining(), 0u);
    // Filled afresh so that the failing call is seen to empty the text.
    std::strcpy(text, "xyz");
    EXPECT_FALSE(reader.Text(text, sizeof(text)));
    EXPECT_STREQ(text, "");
}

TEST(RecordReader, CountsAreCheckedAgainstWhatRemains) {
    RecordReader reader(kBytes, sizeof(kBytes), 4);
    EXPECT_TRUE(reader.CheckCount(3, 4));
    EXPECT_TRUE(reader.CheckCount(0, 100));
    // Times 4 this is 0x100000004, which wraps to 4 in 32 bits and would then seem to fit the 12
    // bytes left.
    EXPECT_FALSE(reader.CheckCount(0x40000001u, 4));
    EXPECT_TRUE(reader.Failed());
    RecordReader second(kBytes, sizeof(kBytes), 4);
    EXPECT_FALSE(second.CheckCount(4, 4));
}

TEST(RecordReader, AWholeRecordIsNeededOrTheCutIsLogged) {
    RecordReader reader(kBytes, sizeof(kBytes), 10);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(reader.Need(6, "Tail"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(reader.Position(), 10u) << "nothing read";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(reader.Need(7, "Tail"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tail cut short (6 of 7 bytes)\n");
    EXPECT_TRUE(reader.Failed());
    testing::internal::CaptureStderr();
    // Six bytes are still there, but a failed reader reports 0 as remaining.
    EXPECT_FALSE(reader.Need(1, "Next"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Next cut short (0 of 1 bytes)\n") << "failed for good";
}

TEST(RecordReader, AStartBeyondTheDataFails) {
    RecordReader reader(kBytes, sizeof(kBytes), 17);
    EXPECT_TRUE(reader.Failed());
    // A null pointer counts as no data, whatever size comes with it.
    RecordReader empty(nullptr, 8);
    EXPECT_EQ(empty.Size(), 0u);
    EXPECT_EQ(empty.U8(), 0);
    EXPECT_TRUE(empty.Failed());
}

} // namespace
