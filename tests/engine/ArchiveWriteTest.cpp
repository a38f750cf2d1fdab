/*
 * Checks how CArchiveFile creates, edits, saves and converts archives. Files are written by one of
 * three routes: Create, Append and Finish; a table edited in memory and written by SaveAs; or
 * changes made directly in an open file by RewriteEntry and SetHeaderValue. The results are
 * examined as raw bytes or through a second CArchiveFile, so that data cached in the writing
 * object can't hide a faulty file. Streams are compared with zlibPack, which ties these tests to
 * its compression level.
 */
#include "engine/ArchiveFile.h"

#include "ArchiveFixtures.h"
#include "engine/MemFile.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Of each 97 bytes, the first 40 come from a pseudo-random generator and the other 57 from a
// repeating run of five letters. The data thus compresses, but not to almost nothing, and a packed
// stream has a realistic length.
std::vector<uint8_t> sample(size_t size, uint8_t seed) {
    std::vector<uint8_t> data(size);
    uint32_t state = seed;
    for (size_t i = 0; i < size; ++i) {
        state = state * 214013u + 2531011u;
        data[i] = static_cast<uint8_t>((i % 97 < 40) ? (state >> 16) : 'a' + i % 5);
    }
    return data;
}

std::vector<uint8_t> load(CArchiveFile& archive, const char* name) {
    CMemFile file;
    if (!archive.LoadMemFile(file, name)) {
        // Stands for a failed load, which would otherwise look the same as an empty entry.
        return {'?'};
    }
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize());
}

struct Call {
    int code;
    uintptr_t a, b, c;
    // The defaulted comparison lets a whole vector of calls be checked at once, order included.
    bool operator==(const Call&) const = default;
};

// The user pointer is the vector given to SaveAs, which must outlive that call.
void recordCall(void* user, int code, uintptr_t a, uintptr_t b, uintptr_t c) {
    static_cast<std::vector<Call>*>(user)->push_back({code, a, b, c});
}

} // namespace

class ArchiveWrite : public ::testing::Test {
protected:
    std::string at(const std::string& name) const { return dir.path(name); }
    ScratchDir dir{"archive_write"};
};

TEST_F(ArchiveWrite, CreateAppendFinishWritesTheLayout) {
    CArchiveFile writer;
    ASSERT_TRUE(writer.Create(at("new.dat").c_str(), 777));
    std::vector<uint8_t> placeholder = readBytes(at("new.dat"));
    // Until Finish runs, the header's 68 bytes hold a notice where the signature belongs, so an
    // interrupted file isn't taken for an archive.
    ASSERT_EQ(placeholder.size(), 68u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(placeholder.data())),
              "Now working, please don't touch this file ... ");
    // The sample is a temporary that dies at the end of this statement, so Append must be done
    // with the data when it returns. The result is the index of the new entry.
    EXPECT_EQ(writer.Append("Data\\one.bin", sample(3000, 1).data(), 3000), 0);
    EXPECT_EQ(writer.Append("two.txt", "two", 3), 1);
    EXPECT_EQ(writer.Append("empty", nullptr, 0), 2);
    // With its terminating zero this name needs 257 bytes, one over the limit. Rejected calls take
    // no index and write no record: the finished file counts 3 entries.
    EXPECT_EQ(writer.Append(std::string(256, 'n').c_str(), "x", 1), -1); // name too long
    EXPECT_EQ(writer.Append("", "x", 1), -1);
    EXPECT_EQ(load(writer, "TWO.TXT"), bytesOf("two")); // readable before the directory is written
    ASSERT_TRUE(writer.Finish());
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(writer.GetCount(), 0);

    std::vector<uint8_t> bytes = readBytes(at("new.dat"));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.data())), kArchiveSignatureV2);
    // The notice has 46 characters and the signature only 26, so without clearing the field bytes
    // 26 to 45 would keep remains of the notice.
    for (size_t i = std::strlen(kArchiveSignatureV2); i < 56; ++i) {
        EXPECT_EQ(bytes[i], 0);
    }
    EXPECT_EQ(readLE32(bytes, 60), 3u);
    EXPECT_EQ(readLE32(bytes, 64), 777u);
    size_t directory = readLE32(bytes, 56);
    EXPECT_EQ(readLE32(bytes, directory + 8), 68u); // streams back to back after the header
    // "Data\one.bin" has 12 characters, and the stored length adds the zero.
    EXPECT_EQ(readLE32(bytes, directory + 12), 13u);
    EXPECT_EQ(zlibPack(sample(3000, 1)),
              std::vector<uint8_t>(bytes.begin() + 68, bytes.begin() + 68 + readLE32(bytes, directory)));

    CArchiveFile reader;
    ASSERT_EQ(reader.Open(at("new.dat").c_str()), 3);
    EXPECT_EQ(reader.GetHeaderValue(), 777);
    EXPECT_EQ(load(reader, "data\\ONE.bin"), sample(3000, 1));
    EXPECT_EQ(load(reader, "two.txt"), bytesOf("two"));
    EXPECT_EQ(load(reader, "empty"), std::vector<uint8_t>{});
    // The second record follows the first one's 16 bytes of fixed fields and 13 bytes of name.
    EXPECT_EQ(reader.GetEntry(1)->nRecordOffset, directory + 16 + 13);
}

TEST_F(ArchiveWrite, InMemoryEntriesSaveAsWithProgress) {
    writeBytes(at("loose.bin"), sample(700, 3));
    CArchiveFile archive;
    EXPECT_EQ(archive.AddFromMemory("a.bin", sample(500, 2).data(), 500), 0);
    std::vector<uint8_t> packed = zlibPack(bytesOf("packed text"));
    // AddPacked takes a finished zlib stream, so the caller must also give the unpacked length,
    // here 11 for "packed text".
    EXPECT_EQ(archive.AddPacked("b.txt", static_cast<uint32_t>(packed.size()), packed.data(), 11), 1);
    // The file on disk is named in lower case; AddFile has to find it whatever the case of the
    // path.
    EXPECT_EQ(archive.AddFile("Dir\\loose.bin", at("LOOSE.BIN").c_str()), 2);
    EXPECT_EQ(archive.AddFile("missing", at("missing.bin").c_str()), -1);
    EXPECT_EQ(archive.GetCapacity(), 64);
    EXPECT_EQ(archive.Open(at("whatever.dat").c_str()), 0); // a table exists: nothing happens

    std::vector<Call> calls;
    ASSERT_EQ(archive.SaveAs(42, at("saved.dat").c_str(), recordCall, &calls), 3);
    const ArchiveEntry& a = *archive.GetEntry(0);
    const ArchiveEntry& b = *archive.GetEntry(1);
    const ArchiveEntry& c = *archive.GetEntry(2);
    EXPECT_EQ(b.nPackedSize, packed.size());
    uintptr_t packedSum = a.nPackedSize + b.nPackedSize + c.nPackedSize;
    // The first call carries the entry count and both totals: 500 + 11 + 700 = 1211 unpacked
    // bytes. Then come codes 2 and 3 for each entry with its index and sizes, and last code 4 with
    // the count and code 5.
    std::vector<Call> expected = {{1, 3, packedSum, 1211}};
    for (uintptr_t i = 0; i < 3; ++i) {
        const ArchiveEntry& e = *archive.GetEntry(static_cast<int>(i));
        expected.push_back({2, i, e.nPackedSize, e.nUnpackedSize});
        expected.push_back({3, i, e.nPackedSize, e.nUnpackedSize});
    }
    expected.push_back({4, 3, 0, 0});
    expected.push_back({5, 0, 0, 0});
    EXPECT_EQ(calls, expected);
    // SaveAs also updates the table in memory: the offsets are now those in the saved file,
    // starting right after the 68-byte header.
    EXPECT_EQ(a.nDataOffset, 68u);
    EXPECT_EQ(b.nDataOffset, 68u + a.nPackedSize);

    CArchiveFile reader;
    ASSERT_EQ(reader.Open(at("saved.dat").c_str()), 3);
    EXPECT_EQ(reader.GetHeaderValue(), 42);
    EXPECT_EQ(load(reader, "a.bin"), sample(500, 2));
    EXPECT_EQ(load(reader, "B.TXT"), bytesOf("packed text"));
    EXPECT_EQ(load(reader, "dir\\loose.bin"), sample(700, 3));

    calls.clear();
    // The backslashes have to act as separators. Taken literally on a POSIX system, this would be
    // one odd but valid file name and creating it would succeed. The string is kept in a variable
    // because the callback's argument is compared with its address.
    std::string unwritable = at("no\\such\\dir\\x.dat");
    EXPECT_EQ(archive.SaveAs(1, unwritable.c_str(), recordCall, &calls), -1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, ARCHIVE_PROGRESS_CANNOT_CREATE);
    EXPECT_EQ(calls[0].a, reinterpret_cast<uintptr_t>(unwritable.c_str()));
}

TEST_F(ArchiveWrite, SaveAsOverItsOwnFileKeepsEveryEntry) {
    writeBytes(at("self.dat"), handArchive(1, {{"one", sample(4000, 5)}, {"two", bytesOf("second")}}));
    CArchiveFile archive;
    ASSERT_EQ(archive.Open(at("self.dat").c_str()), 2);
    EXPECT_EQ(archive.Replace(1, "Two\\renamed", "new second", 10), 1);
    EXPECT_EQ(archive.AddFromMemory("three", "3", 1), 2);
    // The data of "one" still lies in the file that is being replaced, so writing straight over it
    // would destroy the source before it was copied. The name checked next is that of the
    // temporary file, which must be gone afterwards.
    ASSERT_EQ(archive.SaveAs(5, at("self.dat").c_str(), nullptr, nullptr), 3);
    EXPECT_FALSE(std::filesystem::exists(at("self.dat.saving")));
    // The object goes on with the file it wrote.
    EXPECT_EQ(archive.GetVersion(), 2);
    EXPECT_EQ(archive.GetHeaderValue(), 5);
    EXPECT_EQ(load(archive, "one"), sample(4000, 5));
    EXPECT_EQ(load(archive, "two\\renamed"), bytesOf("new second"));
    CArchiveFile reader;
    ASSERT_EQ(reader.Open(at("self.dat").c_str()), 3);
    EXPECT_EQ(load(reader, "one"), sample(4000, 5));
    EXPECT_EQ(load(reader, "three"), bytesOf("3"));
    EXPECT_EQ(reader.Find("two"), -1);
}

TEST_F(ArchiveWrite, TableEditing) {
    CArchiveFile archive;
    for (int i = 0; i < 65; ++i) {
        std::string name = "Folder\\Sub\\file" + std::to_string(i) + ".txt";
        ASSERT_EQ(archive.AddFromMemory(name.c_str(), name.data(), static_cast<uint32_t>(name.size())), i);
    }
    EXPECT_EQ(archive.GetCapacity(), 128); // grown by 64 records at a time
    // The table already has room for 128, so a request for 100 changes nothing and returns false.
    EXPECT_FALSE(archive.ReserveEntries(100));
    EXPECT_TRUE(archive.ReserveEntries(300));
    EXPECT_EQ(archive.GetCapacity(), 300);
    EXPECT_EQ(archive.Remove(65), 0);
    EXPECT_EQ(archive.Remove(-1), 0);
    EXPECT_EQ(archive.Remove(0), 1);
    EXPECT_EQ(archive.GetCount(), 64);
    // After the removal, index i holds file i + 1, and 64 is one past the last index.
    EXPECT_STREQ(archive.GetEntry(0)->szName, "Folder\\Sub\\file1.txt");
    EXPECT_EQ(archive.Replace(64, nullptr, "x", 1), -1);
    // A null name keeps the present one, so index 3 remains file4.txt with new contents. The
    // overlong name below must fail without disturbing them.
    EXPECT_EQ(archive.Replace(3, nullptr, "replaced", 8), 3);
    EXPECT_EQ(archive.Replace(3, std::string(300, 'x').c_str(), "x", 1), -1);
    archive.StripDirectories();
    EXPECT_STREQ(archive.GetEntry(0)->szName, "file1.txt");
    EXPECT_STREQ(archive.GetEntry(3)->szName, "file4.txt");
    EXPECT_EQ(load(archive, "file4.txt"), bytesOf("replaced"));
    // Stripping cuts names after the last backslash but leaves the data alone: this entry still
    // contains its original full name.
    EXPECT_EQ(load(archive, "FILE64.TXT"), bytesOf("Folder\\Sub\\file64.txt"));

    uint32_t packedSize = 0;
    uint32_t unpackedSize = 0;
    // Returns the stream as stored, without inflating it, in an array the caller must delete[].
    // Entry 3 exists only in memory at this point.
    uint8_t* stream = archive.ReadPacked(3, &packedSize, &unpackedSize);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(stream, stream + packedSize), zlibPack(bytesOf("replaced")));
    EXPECT_EQ(unpackedSize, 8u);
    delete[] stream;
    EXPECT_EQ(archive.ReadPacked(64, &packedSize, &unpackedSize), nullptr);
}

TEST_F(ArchiveWrite, RewriteEntryInPlaceOrAtTheEnd) {
    writeBytes(at("r.dat"), handArchive(2, {{"big", sample(6000, 7)}, {"small", bytesOf("s")}}, 3));
    CArchiveFile archive;
    ASSERT_EQ(archive.Open(at("r.dat").c_str()), 2);
    uint32_t bigOffset = archive.GetEntry(0)->nDataOffset;
    size_t sizeBefore = readBytes(at("r.dat")).size();

    std::vector<uint8_t> shorter = zlibPack(bytesOf("short now"));
    ASSERT_TRUE(archive.RewriteEntry(0, shorter.data(), static_cast<uint32_t>(shorter.size()), 9));
    // The new stream is shorter than the old one, so it takes over the old place and the offset
    // stays.
    EXPECT_EQ(archive.GetEntry(0)->nDataOffset, bigOffset);
    std::vector<uint8_t> longer = zlibPack(sample(9000, 8));
    ASSERT_TRUE(archive.RewriteEntry(1, longer.data(), static_cast<uint32_t>(longer.size()), 9000));
    // The longer stream doesn't fit and goes to the end of the file. That this equals the size
    // measured before both calls also shows that the first rewrite didn't make the file grow.
    EXPECT_EQ(archive.GetEntry(1)->nDataOffset, sizeBefore);
    EXPECT_EQ(load(archive, "small"), sample(9000, 8));

    EXPECT_EQ(archive.SetHeaderValue(-5), 1);
    EXPECT_EQ(archive.GetHeaderValue(), -5);
    archive.AddFromMemory("cached", "c", 1);
    // Entry 2 was only added in memory and has no place in the file to rewrite; index 3 doesn't
    // exist.
    EXPECT_FALSE(archive.RewriteEntry(2, shorter.data(), static_cast<uint32_t>(shorter.size()), 9));
    EXPECT_FALSE(archive.RewriteEntry(3, shorter.data(), static_cast<uint32_t>(shorter.size()), 9));
    archive.Close();

    CArchiveFile reader;
    // Two entries, not three: neither AddFromMemory nor Close writes the cached entry to the file.
    ASSERT_EQ(reader.Open(at("r.dat").c_str()), 2);
    EXPECT_EQ(reader.GetHeaderValue(), -5);
    EXPECT_EQ(load(reader, "big"), bytesOf("short now"));
    EXPECT_EQ(load(reader, "small"), sample(9000, 8));

    writeBytes(at("v1.dat"), handArchive(1, {{"x", bytesOf("x")}}));
    CArchiveFile old;
    ASSERT_EQ(old.Open(at("v1.dat").c_str()), 1);
    EXPECT_EQ(old.SetHeaderValue(4), 0); // no such field in a version-1 header
    // In version 1 the first stream begins at byte 64, where version 2 keeps the value, so writing
    // it anyway would damage that stream.
    EXPECT_EQ(readBytes(at("v1.dat")), handArchive(1, {{"x", bytesOf("x")}}));
}

TEST_F(ArchiveWrite, ConvertKeepsEveryStream) {
    const std::vector<HandEntry> entries = {{"a\\b.c", sample(2500, 9)}, {"d", bytesOf("dd")}, {"e", {}}};
    writeBytes(at("v1.dat"), handArchive(1, entries));
    writeBytes(at("v2.dat"), handArchive(2, entries, 31));
    struct Case {
        const char* source;
        int requested;
        int expected;
    };
    // -1 asks for the source's own value. A version-2 source passes on its 31; version 1 has none
    // and gets 65536. Any explicit value, such as 12, takes precedence.
    for (Case c : {Case{"v1.dat", -1, 65536}, Case{"v2.dat", -1, 31}, Case{"v1.dat", 12, 12}}) {
        ASSERT_EQ(archiveConvert(at(c.source).c_str(), at("out.dat").c_str(), c.requested), 1) << c.source;
        CArchiveFile reader;
        ASSERT_EQ(reader.Open(at("out.dat").c_str()), 3);
        EXPECT_EQ(reader.GetVersion(), 2);
        EXPECT_EQ(reader.GetHeaderValue(), c.expected);
        for (const HandEntry& entry : entries) {
            EXPECT_EQ(load(reader, entry.name.c_str()), entry.data) << entry.name;
        }
    }
    // Converting v2 with its own value reproduces the same bytes.
    ASSERT_EQ(archiveConvert(at("v2.dat").c_str(), at("again.dat").c_str(), -1), 1);
    // This holds because streams are copied in order without being packed again, and the layout
    // matches handArchive's.
    EXPECT_EQ(readBytes(at("again.dat")), readBytes(at("v2.dat")));
}

TEST_F(ArchiveWrite, ConvertFailuresDeleteTheTargetButNeverTheSource) {
    std::vector<uint8_t> source = handArchive(2, {{"a", bytesOf("aaa")}, {"b", bytesOf("bbb")}});
    writeBytes(at("src.dat"), source);
    // The names differ only in case but lead to one file. Creating the target would empty the
    // source, so this must be noticed first.
    EXPECT_EQ(archiveConvert(at("src.dat").c_str(), at("SRC.DAT").c_str(), -1), 0); // the same file
    EXPECT_EQ(readBytes(at("src.dat")), source);
    EXPECT_EQ(archiveConvert(at("missing.dat").c_str(), at("out.dat").c_str(), -1), 0);
    EXPECT_FALSE(std::filesystem::exists(at("out.dat")));

    std::vector<uint8_t> damaged = source;
    // Such a file still opens, because the offset is checked only when the data is read. The
    // conversion therefore fails during the copy and must remove the target.
    setLE32(damaged, directoryOffsetOf(damaged) + 8, 0xFFFFFF00u); // first stream lies outside the file
    writeBytes(at("damaged.dat"), damaged);
    EXPECT_EQ(archiveConvert(at("damaged.dat").c_str(), at("out.dat").c_str(), -1), 0);
    EXPECT_FALSE(std::filesystem::exists(at("out.dat")));
    EXPECT_EQ(archiveConvert(at("src.dat").c_str(), at("no\\dir\\out.dat").c_str(), -1), 0);
}

TEST(ArchiveBuffers, CompressAndUncompress) {
    for (size_t size : {size_t{0}, size_t{1}, size_t{100000}}) {
        std::vector<uint8_t> data = sample(size, 4);
        uint32_t packedSize = 0;
        uint8_t* stream = compressBuffer(data.data(), static_cast<uint32_t>(size), &packedSize);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(stream, stream + packedSize), zlibPack(data));
        uint8_t* plain = uncompressBuffer(stream, packedSize, static_cast<uint32_t>(size));
        ASSERT_NE(plain, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(plain, plain + size), data);
        delete[] plain;
        // For size 0, size - 1 would wrap around, and for size 1 it would ask for zero bytes. With
        // 100000, one byte too few must fail, and so must a flipped byte in the middle of the
        // stream.
        if (size > 1) {
            EXPECT_EQ(uncompressBuffer(stream, packedSize, static_cast<uint32_t>(size - 1)), nullptr);
            stream[packedSize / 2] ^= 0xFF;
            EXPECT_EQ(uncompressBuffer(stream, packedSize, static_cast<uint32_t>(size)), nullptr);
        }
        delete[] stream;
    }
    // Two bytes of deflate data can't grow beyond about 2 KB, so the claimed size can be refused
    // before any memory is requested.
    EXPECT_EQ(uncompressBuffer("xx", 2, 0x7FFFFFFF), nullptr); // no allocation for an impossible size
}
