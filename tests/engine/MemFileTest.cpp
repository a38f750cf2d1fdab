/*
 * Exercises CMemFile from outside: on text it owns, on a buffer it only borrows, and on files in a
 * scratch directory. Many of the tests hand it a copy of a literal through attachText and then
 * call its readers in the order of the words, because the number, word, line and raw readers share
 * one cursor and a call starts where the one before stopped. The writing tests move that same
 * cursor and then look at bytes, size and position. The disk tests set a mapped file against a
 * loaded copy, and expectEmpty holds the state that a closed file or a failed open must leave.
 */
#include "engine/MemFile.h"

#include "TestFiles.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// A memory file over a copy of text (owned by the memory file).
void attachText(CMemFile& file, const std::string& text) {
    // The extra byte is neither set nor counted in the size given to Attach, so the data has no
    // terminator and the readers must stop by size alone.
    auto* buffer = new uint8_t[text.size() + 1];
    std::memcpy(buffer, text.data(), text.size());
    // The last argument hands the buffer over: the memory file frees it, and the caller must not.
    file.Attach(buffer, static_cast<int>(text.size()), true);
}

// The state after Close and after a failed open. All five getters are asked, so a leftover cursor,
// size or ownership flag shows as well as a leftover pointer.
void expectEmpty(const CMemFile& file) {
    EXPECT_EQ(file.GetData(), nullptr);
    EXPECT_EQ(file.GetCursor(), nullptr);
    EXPECT_EQ(file.GetSize(), 0);
    EXPECT_FALSE(file.IsMapped());
    EXPECT_FALSE(file.OwnsBuffer());
}

} // namespace

// Tab, carriage return, line feed and space all separate words. A word that is no number still
// costs one read and gives 0, so a 0 alone does not tell a bad word from the end of the data;
// GetRemaining does.
TEST(MemFileTokenizer, NumbersWordsAndTheEnd) {
    CMemFile file;
    attachText(file, "12\t-7\r\n3.5 abc");
    EXPECT_EQ(file.ReadInt(), 12);
    EXPECT_EQ(file.ReadInt(), -7);
    EXPECT_FLOAT_EQ(file.ReadFloat(), 3.5f);
    EXPECT_EQ(file.ReadInt(), 0); // "abc" is consumed
    EXPECT_EQ(file.GetRemaining(), 0);
    EXPECT_EQ(file.ReadInt(), 0); // no word left
}

// Runs one text through the four readers to show where they part: how far into a word each one
// reads, and which range it accepts.
TEST(MemFileTokenizer, EveryNumberReader) {
    struct Case {
        const char* text;
        int asInt;
        unsigned asUInt;
        unsigned asHex;
        double asDouble;
    };
    // The decimal readers stop at the first character that does not fit, so "0x1F" is 0 to
    // ReadInt, while ReadHex takes the prefix and gives 0x1F. ReadUInt accepts from -2147483648 to
    // 4294967295 and wraps negatives, so -3 becomes 0xFFFFFFFD, yet -2147483649 is refused.
    // ReadHex sees digits only: "2147483648" has ten of them, more than 32 bits hold, and gives 0.
    // "1e999" is 1 to ReadInt, 0x1E999 to ReadHex and too large for a double.
    const Case cases[] = {
        {"12abc", 12, 12u, 0x12abcu, 12.0},
        {"0x1F", 0, 0u, 0x1Fu, 31.0},
        {"-3", -3, 0xFFFFFFFDu, 0xFFFFFFFDu, -3.0},
        {"2.75e1", 2, 2u, 0x2u, 27.5},
        {"xyz", 0, 0u, 0u, 0.0},
        {"\xE5\x00", 0, 0u, 0u, 0.0},
        {"65535", 65535, 65535u, 0x65535u, 65535.0},
        // Beyond a type's range a number is refused and reads as 0 ("%d" read "4294967297" as 1).
        {"4294967297", 0, 0u, 0u, 4294967297.0},
        {"2147483648", 0, 0x80000000u, 0u, 2147483648.0},
        {"-2147483648", INT_MIN, 0x80000000u, 0u, -2147483648.0},
        {"-2147483649", 0, 0u, 0u, -2147483649.0},
        {"4294967295", 0, 0xFFFFFFFFu, 0u, 4294967295.0},
        {"FFFFFFFF", 0, 0u, 0xFFFFFFFFu, 0.0},
        {"1FFFFFFFF", 1, 1u, 0u, 1.0},
        {"99999999999999999999999", 0, 0u, 0u, 1e23},
        {"1e999", 1, 1u, 0x1E999u, 0.0},
    };
    for (const Case& c : cases) {
        std::string text(c.text);
        CMemFile file;
        // One copy for each of the four readers. This works only because a reader consumes its
        // whole word, also when it stopped early or refused the number; otherwise the next reader
        // would start in the middle of a copy.
        attachText(file, text + " " + text + " " + text + " " + text);
        EXPECT_EQ(file.ReadInt(), c.asInt) << c.text;
        EXPECT_EQ(file.ReadUInt(), c.asUInt) << c.text;
        EXPECT_EQ(file.ReadHex(), c.asHex) << c.text;
        EXPECT_DOUBLE_EQ(file.ReadDouble(), c.asDouble) << c.text;
    }
}

// A refused number is counted; the first of a memory file is logged at once, the others counted in one
// line when it closes.
TEST(MemFileTokenizer, RefusedNumbersAreCountedAndLoggedOnce) {
    CMemFile file;
    attachText(file, "7 4294967296 1e39 -1e400 2147483648 0x1FFFFFFFF 3.5");
    // Capturing starts before the first refusal, since that one is logged during the read itself.
    testing::internal::CaptureStderr();
    EXPECT_EQ(file.ReadInt(), 7);
    EXPECT_EQ(file.ReadInt(), 0);
    EXPECT_EQ(file.ReadFloat(), 0.0f);
    EXPECT_EQ(file.ReadDouble(), 0.0);
    EXPECT_EQ(file.ReadInt(), 0);
    EXPECT_EQ(file.ReadHex(), 0u);
    EXPECT_FLOAT_EQ(file.ReadFloat(), 3.5f);
    // The five are 4294967296 as int, 1e39 as float (the largest is about 3.4e38), -1e400 as
    // double, 2147483648 as int and 0x1FFFFFFFF as hex. The good numbers 7 and 3.5 around them do
    // not count.
    EXPECT_EQ(file.GetRefusedNumbers(), 5);
    const std::string whileOpen = testing::internal::GetCapturedStderr();
    EXPECT_EQ(whileOpen, "CMemFile: the number 4294967296 lies outside the range of its type: read as 0\n");
    testing::internal::CaptureStderr();
    // Close reports the refusals after the first, 5 - 1 = 4, and sets the count back to 0, so the
    // same object can be attached again and starts a new count.
    file.Close();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "CMemFile: 4 more numbers outside the range of their type were read as 0\n");
    EXPECT_EQ(file.GetRefusedNumbers(), 0);
    // Underflow is no refusal: the nearest value is read.
    attachText(file, "1e-50 1e-400");
    // 1e-50 lies below the smallest float and 1e-400 below the smallest double. Both round to 0,
    // which looks like a refusal in the result, so only the counter tells the two apart.
    EXPECT_EQ(file.ReadFloat(), 0.0f);
    EXPECT_EQ(file.ReadDouble(), 0.0);
    EXPECT_EQ(file.GetRefusedNumbers(), 0);
}

// A word that strtod reads as a value that is not finite is refused as an out-of-range one is: a NaN
// from a data file would leave every comparison with it false (a window's depth, a clamp).
TEST(MemFileTokenizer, NonFiniteNumbersAreRefused) {
    // Spellings that strtod accepts in either case, with a sign, or with a tail: "nanotech" begins
    // with "nan" and would give a NaN although the word is longer.
    const char* const words[] = {"nan", "NaN",  "-nan",     "nan(7)", "nanotech",
                                 "inf", "-INF", "Infinity", "+inf"};
    for (const char* word : words) {
        const std::string text(word);
        CMemFile file;
        attachText(file, text + " " + text + " " + text + " 2.5");
        testing::internal::CaptureStderr();
        EXPECT_EQ(file.ReadFloat(), 0.0f) << word;
        EXPECT_EQ(file.ReadDouble(), 0.0) << word;
        EXPECT_EQ(file.ReadInt(), 0) << word; // no integer begins there: nothing refused
        EXPECT_EQ(file.ReadFloat(), 2.5f) << word;
        // Two refusals, from ReadFloat and ReadDouble. The final 2.5 shows that a refused word was
        // consumed whole and the reader goes on behind it.
        EXPECT_EQ(file.GetRefusedNumbers(), 2) << word;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "CMemFile: the number " + text + " lies outside the range of its type: read as 0\n")
            << word;
        // Closing reports the second refusal. The text is captured only to keep it out of the test
        // output and is not compared here.
        testing::internal::CaptureStderr();
        file.Close();
        testing::internal::GetCapturedStderr();
    }
}

// The return value is the number of characters stored, not the length of the word: "abcdefghij" in
// a buffer of 5 gives 4 characters and the terminator, and "efghij" is skipped, so the next call
// starts at "next".
TEST(MemFileTokenizer, WordsAreCutToTheBufferAndConsumedWhole) {
    CMemFile file;
    attachText(file, " \t\r\nabcdefghij next\x01\xFF  \t ");
    char word[5];
    EXPECT_EQ(file.ReadWord(word, sizeof(word)), 4);
    EXPECT_STREQ(word, "abcd");
    EXPECT_EQ(file.GetCursor()[0], ' '); // the blank that ends a word stays
    EXPECT_EQ(file.ReadWord(word, sizeof(word)), 4);
    EXPECT_STREQ(word, "next"); // bytes 1 and 255 belong to the word
    // Filled beforehand, so the check below proves that the buffer is terminated even when no word
    // is found.
    char rest[256] = "x";
    EXPECT_EQ(file.ReadWord(rest), 0); // only blanks left
    EXPECT_STREQ(rest, "");
    EXPECT_EQ(file.GetRemaining(), 0);
}

// Line breaks before a line are skipped together, so the empty line between "a b" and "c" is not
// reported. A result of 0 therefore means the end of the data and not an empty line.
TEST(MemFileTokenizer, LinesSkipBreaksAndKeepBlanks) {
    CMemFile file;
    attachText(file, "a b\r\n\r\nc");
    char line[256];
    EXPECT_EQ(file.ReadLine(line), 3);
    EXPECT_STREQ(line, "a b");
    EXPECT_EQ(file.ReadLine(line), 1);
    EXPECT_STREQ(line, "c");
    EXPECT_EQ(file.ReadLine(line), 0);
    EXPECT_STREQ(line, "");

    attachText(file, "\n\nlong line here\nz");
    char shortLine[5];
    // As with words, a line longer than the buffer is cut to 4 characters and the rest of it is
    // dropped, so the next call returns "z" and not " line".
    EXPECT_EQ(file.ReadLine(shortLine, sizeof(shortLine)), 4);
    EXPECT_STREQ(shortLine, "long");
    EXPECT_EQ(file.ReadLine(shortLine, sizeof(shortLine)), 1);
    EXPECT_STREQ(shortLine, "z");
}

// No buffer was ever attached. The readers must give 0 and an empty string without touching a
// pointer that is null.
TEST(MemFileTokenizer, EmptyFileReadsNothing) {
    CMemFile file;
    char word[256] = "x";
    EXPECT_EQ(file.ReadWord(word), 0);
    EXPECT_STREQ(word, "");
    EXPECT_EQ(file.ReadLine(word), 0);
    EXPECT_EQ(file.ReadInt(), 0);
    EXPECT_EQ(file.ReadDouble(), 0.0);
    // Left unset on purpose of the check: Read reports 0 bytes, so nothing may rely on its value.
    uint8_t byte;
    EXPECT_EQ(file.Read(&byte, 1), 0);
}

TEST(MemFile, SeekAndSkipStayInsideTheData) {
    struct Case {
        int start;
        int offset;
        int origin;
        int expected; // new position, or -1 with the cursor left at start
    };
    // The data has 10 bytes and position 10, just behind the last, is allowed. Origins count as in
    // fseek: 0 from the start, 1 from the cursor, 2 from the end. From position 3, an offset of 7
    // with origin 1 gives 10, while 8 would give 11 and is refused; -9 with origin 2 gives 1. Any
    // other origin is refused even with offset 0.
    const Case cases[] = {
        {3, 10, 0, 10},  {3, 11, 0, -1}, {3, -1, 0, -1}, {3, 0, 0, 0},   {3, 7, 1, 10},
        {3, 8, 1, -1},   {3, -3, 1, 0},  {3, -4, 1, -1}, {3, 0, 2, 10},  {3, -9, 2, 1},
        {3, -10, 2, -1}, {3, 1, 2, -1},  {3, 0, 3, -1},  {3, 0, -1, -1},
    };
    for (const Case& c : cases) {
        CMemFile file;
        attachText(file, "0123456789");
        ASSERT_EQ(file.Seek(c.start, 0), c.start);
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.expected) << c.offset << " from " << c.origin;
        // A refused seek must leave the cursor where it was and not clamp it to an end.
        EXPECT_EQ(file.GetPosition(), c.expected < 0 ? c.start : c.expected);
    }
    CMemFile file;
    attachText(file, "0123456789");
    // Skip is relative and follows the same limits: 0 + 4 = 4, then 4 + 7 = 11 and 4 - 5 = -1 are
    // refused without moving, and 4 - 4 = 0 is allowed.
    EXPECT_EQ(file.Skip(4), 4);
    EXPECT_EQ(file.Skip(7), -1);
    EXPECT_EQ(file.Skip(-5), -1);
    EXPECT_EQ(file.Skip(-4), 0);
    CMemFile empty;
    // Without a buffer a seek to the start still succeeds with 0, but one from the end is refused,
    // although both would name position 0.
    EXPECT_EQ(empty.Seek(0, 2), -1);
    EXPECT_EQ(empty.Seek(0, 0), 0);
}

TEST(MemFile, ReadCopiesWhatIsLeft) {
    CMemFile file;
    attachText(file, std::string(30, 'q'));
    // Of 30 bytes 10 are left, so asking for 100 gives 10 and then 0. A negative count copies
    // nothing and must not turn into a huge unsigned size.
    file.Seek(20, 0);
    uint8_t buffer[100];
    EXPECT_EQ(file.Read(buffer, 100), 10);
    EXPECT_EQ(file.Read(buffer, 100), 0);
    EXPECT_EQ(file.Read(buffer, -1), 0);
}

TEST(MemFile, LittleEndianFieldsAreBounded) {
    CMemFile file;
    // The length is given because the data holds zero bytes, at which a plain literal would end.
    // The bytes 01 02 03 04 make 0x04030201, and 00 00 80 3F make 0x3F800000, which is 1.0f.
    attachText(file, std::string("\x01\x02\x03\x04\x00\x00\x80\x3F\xFE", 9));
    uint32_t u32 = 0;
    float f32 = 0;
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    EXPECT_TRUE(file.ReadUInt32(u32));
    EXPECT_EQ(u32, 0x04030201u);
    EXPECT_TRUE(file.ReadFloat32(f32));
    EXPECT_EQ(f32, 1.0f);
    // One byte is left and two are needed. The failed read leaves the cursor alone, so ReadUInt8
    // can still fetch that byte.
    EXPECT_FALSE(file.ReadUInt16(u16));
    EXPECT_EQ(file.GetRemaining(), 1);
    EXPECT_TRUE(file.ReadUInt8(u8));
    EXPECT_EQ(u8, 0xFE);
    int32_t i32;
    EXPECT_FALSE(file.ReadInt32(i32));
}

// A put writes its value whole or not at all: it returns the bytes written, 0 when the rest of the
// buffer is too small and -1 without a buffer.
TEST(MemFile, PutsWriteLittleEndianAndNeverGrow) {
    CMemFile file;
    EXPECT_EQ(file.PutInt32(1), -1); // no buffer
    EXPECT_EQ(file.Write("x", 1), -1);
    ASSERT_TRUE(file.Reset());
    ASSERT_TRUE(file.Reserve(18));
    // The filler differs from the bytes expected at every position, so a byte that a put failed to
    // write shows in the comparison.
    std::memset(file.GetData(), 0xEE, 18);
    EXPECT_EQ(file.PutChar('A'), 1);
    EXPECT_EQ(file.PutInt16(-2), 2);
    EXPECT_EQ(file.PutUInt32(0xA1B2C3D4u), 4);
    EXPECT_EQ(file.PutInt32Pair(1, -1), 8);
    EXPECT_EQ(file.PutInt32(7), 0); // 3 bytes left: nothing is written
    EXPECT_EQ(file.GetPosition(), 15);
    // The terminator is written too: "abc" needs 4 bytes and 3 are left (18 - 1 - 2 - 4 - 8),
    // while "ab" fills them exactly.
    EXPECT_EQ(file.PutString("abc"), 0);
    EXPECT_EQ(file.PutString("ab"), 3);
    EXPECT_EQ(file.PutChar(0), 0);
    EXPECT_EQ(file.GetSize(), 18);
    const uint8_t expected[18] = {'A', 0xFE, 0xFF, 0xD4, 0xC3, 0xB2, 0xA1, 1,   0,
                                  0,   0,    0xFF, 0xFF, 0xFF, 0xFF, 'a',  'b', 0};
    EXPECT_EQ(std::memcmp(file.GetData(), expected, 18), 0);
    file.Seek(16, 0);
    // Write differs from the puts in that it stores what fits: from position 16 of 18, two of the
    // three bytes.
    EXPECT_EQ(file.Write("xyz", 3), 2); // cut at the end of the buffer
}

TEST(MemFile, ReserveKeepsCursorAndBytes) {
    CMemFile file;
    attachText(file, "hello");
    file.Seek(2, 0);
    // The argument is added to the size and is not a new total: 5 + 10 = 15. GetSize counts the
    // new bytes at once, although nothing has been written to them.
    ASSERT_TRUE(file.Reserve(10));
    EXPECT_EQ(file.GetSize(), 15);
    EXPECT_EQ(file.GetPosition(), 2);
    EXPECT_EQ(std::memcmp(file.GetData(), "hello", 5), 0);
    EXPECT_TRUE(file.Reserve(0));
    EXPECT_FALSE(file.Reserve(-1));
    EXPECT_EQ(file.GetSize(), 15);
}

// The size follows the text exactly, 3 + 2 + 0 + 4 = 9, so no spare room and no terminator ends up
// in the data: "%d-%s" adds just the four characters "42-x".
TEST(MemFile, AppendGrowsByExactlyWhatIsAppended) {
    CMemFile file;
    file.Reset();
    EXPECT_EQ(file.Append("abc", 3), 3);
    EXPECT_EQ(file.Append("de", 2), 2);
    EXPECT_EQ(file.Append("", 0), 0);
    EXPECT_EQ(file.AppendFormat("%d-%s", 42, "x"), 4);
    EXPECT_EQ(file.GetSize(), 9);
    EXPECT_EQ(file.GetPosition(), 9);
    EXPECT_EQ(std::memcmp(file.GetData(), "abcde42-x", 9), 0);
    // Appending with room after the cursor overwrites in place and keeps the size inside the buffer.
    file.Seek(1, 0);
    EXPECT_EQ(file.Append("ZZ", 2), 2);
    EXPECT_EQ(file.GetSize(), 9);
    EXPECT_EQ(std::memcmp(file.GetData(), "aZZde42-x", 9), 0);
    std::string longText(1500, 'w');
    // The text of one AppendFormat call is cut to 1023 characters, so longer strings have to go
    // through Append.
    EXPECT_EQ(file.AppendFormat("%s", longText.c_str()), 1023);
}

TEST(MemFile, AttachAndCloseRespectOwnership) {
    uint8_t outside[4] = {1, 2, 3, 4};
    {
        CMemFile file;
        file.Attach(outside, 4, false);
        EXPECT_EQ(file.GetSize(), 4);
        file.Close();
        expectEmpty(file);
        // A buffer that is not owned is never freed or replaced in place.
        file.Attach(outside, 4, false);
        // With the cursor at the end, the append needs a fifth byte. That takes a new buffer which
        // the file owns, and the borrowed one is left as it was.
        file.Seek(0, 2);
        EXPECT_EQ(file.Append("5", 1), 1);
        EXPECT_NE(file.GetData(), outside);
        EXPECT_TRUE(file.OwnsBuffer());
    }
    EXPECT_EQ(outside[3], 4); // still alive and unchanged
    CMemFile owned;
    attachText(owned, "abc");
    EXPECT_TRUE(owned.OwnsBuffer());
    owned.Close(); // frees it (the sanitizers check there is no leak)
    expectEmpty(owned);
}

// Gives each test its own scratch directory, as GoogleTest builds a new fixture object for every
// test.
class MemFileDisk : public ::testing::Test {
protected:
    ScratchDir dir{"memfile"};
};

TEST_F(MemFileDisk, MappedFilesReadAndWriteThrough) {
    writeBytes(dir.path("data.bin"), bytesOf("12 34"));
    CMemFile file;
    ASSERT_TRUE(file.OpenRead(dir.path("DATA.BIN").c_str())); // case-blind lookup
    EXPECT_TRUE(file.IsMapped());
    EXPECT_EQ(file.GetSize(), 5);
    EXPECT_EQ(file.ReadInt(), 12);
    EXPECT_EQ(file.ReadInt(), 34);
    EXPECT_EQ(file.Reserve(4), false); // a mapping never grows
    EXPECT_EQ(file.Append("x", 1), 0);
    file.Close();
    expectEmpty(file);

    attachText(file, "held buffer"); // freed, not leaked, when a file is mapped over it
    ASSERT_TRUE(file.OpenReadWrite(dir.path("data.bin").c_str()));
    // Overwrites the '1' of "12 34" in the mapping. The file is read back only after Close has
    // ended the mapping.
    EXPECT_EQ(file.PutChar('9'), 1);
    file.Close();
    EXPECT_EQ(readBytes(dir.path("data.bin")), bytesOf("92 34"));
}

TEST_F(MemFileDisk, OpenFailuresLeaveTheFileEmpty) {
    writeBytes(dir.path("empty.bin"), {});
    // A file of length 0 is refused by both open calls like a missing one, whereas LoadFile
    // accepts it.
    const std::string names[] = {"empty.bin", "missing.bin", ""};
    for (const std::string& name : names) {
        CMemFile file;
        EXPECT_FALSE(file.OpenRead(dir.path(name).c_str())) << name;
        expectEmpty(file);
        EXPECT_FALSE(file.OpenReadWrite(dir.path(name).c_str())) << name;
        expectEmpty(file);
    }
}

TEST_F(MemFileDisk, LoadFileAndSaveToFileRoundTrip) {
    std::vector<uint8_t> bytes(3000);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Multiplying by 7 and keeping the low byte runs through all 256 values, so a copy that
        // stopped at a zero byte or translated line ends would differ.
        bytes[i] = static_cast<uint8_t>(i * 7);
    }
    writeBytes(dir.path("in.bin"), bytes);
    CMemFile file;
    ASSERT_TRUE(file.LoadFile(dir.path("in.bin").c_str()));
    EXPECT_FALSE(file.IsMapped());
    EXPECT_TRUE(file.OwnsBuffer());
    ASSERT_EQ(file.GetSize(), 3000);
    ASSERT_TRUE(file.SaveToFile(dir.path("out.bin").c_str()));
    EXPECT_EQ(readBytes(dir.path("out.bin")), bytes);

    FILE* handle = std::fopen(dir.path("handle.bin").c_str(), "wb");
    ASSERT_NE(handle, nullptr);
    std::fputs("head", handle);
    // Writes at the handle's present position, behind "head": 4 + 3000 = 3004 bytes. The handle
    // stays open and the caller closes it.
    EXPECT_TRUE(file.WriteToHandle(handle));
    std::fclose(handle);
    EXPECT_EQ(readBytes(dir.path("handle.bin")).size(), 3004u);

    writeBytes(dir.path("empty.bin"), {});
    // Success with size 0, which replaces the 3000 bytes held before. Callers must check the size
    // as well as the result.
    EXPECT_TRUE(file.LoadFile(dir.path("empty.bin").c_str()));
    EXPECT_EQ(file.GetSize(), 0);
    EXPECT_FALSE(file.LoadFile(dir.path("missing.bin").c_str()));
    EXPECT_EQ(file.GetSize(), 0);
    // Saving does not create missing directories.
    EXPECT_FALSE(file.SaveToFile(dir.path("no\\such\\dir\\x.bin").c_str()));
}

TEST_F(MemFileDisk, TruncateFileSetsTheLength) {
    // The file does not exist yet, so the call also creates it. A negative length fails and leaves
    // no file behind, not even the old one.
    EXPECT_TRUE(truncateFile(dir.path("t.bin").c_str(), 1000));
    EXPECT_EQ(std::filesystem::file_size(dir.path("t.bin")), 1000u);
    EXPECT_TRUE(truncateFile(dir.path("t.bin").c_str(), 0));
    EXPECT_EQ(std::filesystem::file_size(dir.path("t.bin")), 0u);
    EXPECT_FALSE(truncateFile(dir.path("t.bin").c_str(), -5));
    EXPECT_FALSE(std::filesystem::exists(dir.path("t.bin")));
}
