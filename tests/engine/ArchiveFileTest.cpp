/*
 * Checks the reading side of CArchiveFile against archive images assembled in memory. A typical
 * test builds an image with handArchive, in some cases damages it at a known offset, writes it out
 * through store, opens it and compares what the load calls return with the source data. Open's
 * result needs care: it is the entry count on success, -1 for a file that can't be opened as an
 * archive, and 0 both for an empty archive and for an object that is already open. Expected
 * indexes follow the order of kEntries, so reordering that table breaks the tests.
 */
#include "engine/ArchiveFile.h"

#include "ArchiveFixtures.h"
#include "engine/MemFile.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Repeatable bytes. Modulo 256, i * 31 starts over after 256 steps; the XOR with i >> 7 changes
// every 128 bytes, so blocks 256 bytes apart still differ and data taken from the wrong offset is
// noticed.
std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) {
        data[i] = static_cast<uint8_t>((i * 31 + seed) ^ (i >> 7));
    }
    return data;
}

std::vector<uint8_t> memFileBytes(const CMemFile& file) {
    return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetSize());
}

// Covers a 5000-byte entry, a 13-byte one and an empty one. The tests address them as indexes 0, 1
// and 2.
const std::vector<HandEntry> kEntries = {
    {"Textures\\Stone.dds", pattern(5000, 1)},
    {"readme.txt", bytesOf("hello archive")},
    {"Empty.bin", {}},
};

} // namespace

class ArchiveRead : public ::testing::Test {
protected:
    // Calls without a name overwrite the same a.dat, so a test that needs two archives at once has
    // to name the second.
    std::string store(const std::vector<uint8_t>& bytes, const std::string& name = "a.dat") {
        std::string path = dir.path(name);
        writeBytes(path, bytes);
        return path;
    }
    ScratchDir dir{"archive_read"};
};

TEST_F(ArchiveRead, BothVersionsOpenAndLoadEveryEntry) {
    struct Case {
        int version;
        int expectedHeaderValue;
    };
    // A version-1 header has no value field, so the 1234 passed to handArchive is dropped and -1
    // is expected back.
    for (Case c : {Case{1, -1}, Case{2, 1234}}) {
        CArchiveFile archive;
        ASSERT_EQ(archive.Open(store(handArchive(c.version, kEntries, 1234)).c_str()), 3) << c.version;
        EXPECT_EQ(archive.GetVersion(), c.version);
        EXPECT_EQ(archive.GetHeaderValue(), c.expectedHeaderValue);
        EXPECT_EQ(archive.GetCapacity(), 3);
        for (int i = 0; i < 3; ++i) {
            CMemFile file;
            ASSERT_EQ(archive.LoadMemFileAt(file, i), 1);
            EXPECT_EQ(memFileBytes(file), kEntries[i].data);
            EXPECT_TRUE(file.OwnsBuffer());
            EXPECT_EQ(file.GetPosition(), 0);
        }
        ArchiveEntry entry;
        uint8_t* buffer = archive.LoadEntry(1, &entry);
        ASSERT_NE(buffer, nullptr);
        EXPECT_STREQ(entry.szName, "readme.txt");
        EXPECT_EQ(entry.nUnpackedSize, 13u);
        // The buffer is longer than the entry: bytes 13 to 75 follow the 13 bytes of text and must
        // be zero. The length to use is entry.nUnpackedSize, not the size of the allocation.
        for (int i = 13; i < 13 + 63; ++i) {
            EXPECT_EQ(buffer[i], 0) << "spare byte " << i;
        }
        // LoadEntry hands the array over to the caller, who must release it with delete[].
        delete[] buffer;
    }
}

TEST_F(ArchiveRead, FindIgnoresCaseOfLettersOnly) {
    // The first two names differ only in case, so they are duplicates to Find and the lower index
    // wins. Byte 0xC9 tests a character outside ASCII.
    std::vector<HandEntry> entries = {
        {"Textures\\Stone.dds", bytesOf("first")},
        {"textures\\STONE.DDS", bytesOf("second")},
        {"Caf\xC9.txt", bytesOf("e acute")},
    };
    CArchiveFile archive;
    ASSERT_EQ(archive.Open(store(handArchive(2, entries)).c_str()), 3);
    struct Case {
        const char* name;
        int index;
    };
    // Only ASCII letters are folded: the .TXT spelling matches, but 0xC9 and 0xE9, capital and
    // small e acute in Latin-1, stay different. Slash and backslash aren't interchangeable, and a
    // name missing its last letter is no match.
    const Case cases[] = {
        {"TEXTURES\\stone.DDS", 0},
        {"textures\\stone.dds", 0},
        {"Textures/Stone.dds", -1},
        {"Textures\\Stone.dd", -1},
        {"Caf\xC9.TXT", 2},
        {"Caf\xE9.txt", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(archive.Find(c.name), c.index) << c.name;
    }
    CMemFile file;
    ASSERT_EQ(archive.LoadMemFile(file, "TEXTURES\\STONE.dds"), 1);
    EXPECT_EQ(memFileBytes(file), bytesOf("first"));
    // A failed load leaves the target as it was, so the bytes of the previous load must still be
    // there.
    EXPECT_EQ(archive.LoadMemFile(file, "missing"), 0);
    EXPECT_EQ(memFileBytes(file), bytesOf("first"));
    // Lookups follow edits of the table: without the first, the other spelling is found.
    ASSERT_EQ(archive.Remove(0), 1);
    // Removing index 0 moves the later entries down by one: the second spelling goes from 1 to 0,
    // and the accented name from 2 to 1.
    EXPECT_EQ(archive.Find("Textures\\Stone.dds"), 0);
    ASSERT_EQ(archive.LoadMemFile(file, "TEXTURES\\STONE.dds"), 1);
    EXPECT_EQ(memFileBytes(file), bytesOf("second"));
    EXPECT_EQ(archive.Find("Caf\xC9.txt"), 1);
}

TEST_F(ArchiveRead, LoadCallsByNameIndexAndNewMemFile) {
    CArchiveFile archive;
    ASSERT_EQ(archive.Open(store(handArchive(2, kEntries)).c_str()), 3);
    CMemFile* file = archive.LoadNewMemFile("README.TXT");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(memFileBytes(*file), bytesOf("hello archive"));
    delete file;
    file = archive.LoadNewMemFileAt(2);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetSize(), 0);
    delete file;
    EXPECT_EQ(archive.LoadNewMemFile("nothing"), nullptr);
    EXPECT_EQ(archive.LoadNewMemFileAt(3), nullptr);

    ArchiveEntry entry;
    // Filled with a non-zero byte so that the check below can tell a cleared record from one that
    // was never touched.
    std::memset(&entry, 0x55, sizeof(entry));
    uint8_t* buffer = archive.LoadByName("nothing", &entry);
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(entry.szName[0], 0); // cleared first
    buffer = archive.LoadByIndex(0, &entry);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 5000), kEntries[0].data);
    delete[] buffer;
    buffer = archive.LoadByName("empty.bin", &entry);
    // An empty entry still yields a buffer. A null result therefore means failure and can't be
    // mistaken for zero length.
    ASSERT_NE(buffer, nullptr);
    EXPECT_STREQ(entry.szName, "Empty.bin");
    delete[] buffer;
}

TEST_F(ArchiveRead, BadIndexesLoadNothing) {
    CArchiveFile archive;
    ASSERT_EQ(archive.Open(store(handArchive(2, kEntries)).c_str()), 3);
    CMemFile file;
    // Known contents, so that a failed load that changed the target would show at the end of the
    // loop.
    file.Attach(new uint8_t[2]{7, 8}, 2, true);
    // Tries both neighbours of the valid range 0 to 2, a far value and the smallest int. The last
    // is written as a subtraction because 2147483648 doesn't fit in an int literal.
    for (int index : {-1, 3, 1000, -2147483647 - 1}) {
        EXPECT_EQ(archive.LoadMemFileAt(file, index), 0) << index;
        EXPECT_EQ(archive.LoadEntry(index), nullptr) << index;
        EXPECT_EQ(archive.GetEntry(index), nullptr) << index;
    }
    EXPECT_EQ(memFileBytes(file), (std::vector<uint8_t>{7, 8}));
    CArchiveFile closed;
    EXPECT_EQ(closed.Find("readme.txt"), -1);
    EXPECT_EQ(closed.LoadEntry(0), nullptr);
    // An object that was never opened reports -1 here, whereas one that was opened and then closed
    // reports 0, as the next test shows.
    EXPECT_EQ(closed.GetHeaderValue(), -1);
}

TEST_F(ArchiveRead, ZeroEntriesAndSecondOpen) {
    CArchiveFile archive;
    ASSERT_EQ(archive.Open(store(handArchive(2, {}, 9)).c_str()), 0);
    // Open returned 0 for a valid archive without entries, so only IsOpen tells this success from
    // a refused call.
    EXPECT_TRUE(archive.IsOpen());
    EXPECT_EQ(archive.Find("anything"), -1);
    EXPECT_EQ(archive.GetHeaderValue(), 9);

    CArchiveFile second;
    ASSERT_EQ(second.Open(store(handArchive(1, kEntries), "b.dat").c_str()), 3);
    EXPECT_EQ(second.Open(dir.path("a.dat").c_str()), 0); // already open: nothing changes
    EXPECT_EQ(second.GetCount(), 3);
    EXPECT_EQ(second.GetVersion(), 1);
    second.Close();
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(second.GetCount(), 0);
    EXPECT_EQ(second.GetHeaderValue(), 0);
    EXPECT_EQ(second.Open(dir.path("a.dat").c_str()), 0);
    // The 0 returned by the last Open is the entry count of a.dat; the version changing from 1 to
    // 2 proves that the file was really opened.
    EXPECT_EQ(second.GetVersion(), 2);
}

// Each damaged file must fail the open cleanly (no huge allocation, no read past the end).
TEST_F(ArchiveRead, DamagedHeadersAndDirectoriesFailTheOpen) {
    using Mutation = std::function<void(std::vector<uint8_t>&)>;
    struct Case {
        const char* what;
        Mutation mutate;
    };
    // Offsets into the image: 56 holds the directory offset, 60 the entry count, and 12 bytes into
    // a record is the name length, which includes the terminating zero. The limit for that length
    // is 256, so 257 is too long. A length of 250 is allowed, but only 72 bytes follow the first
    // record's fixed fields (names of 19, 11 and 10 bytes plus two records of 16), so it runs past
    // the end. Cutting to 66 bytes ends the file inside the value field at 64 to 67.
    const Case cases[] = {
        {"non-zero byte right after the signature",
         [](auto& b) { b[std::strlen(kArchiveSignatureV2)] = 'X'; }},
        {"other signature", [](auto& b) { b[0] = 'v'; }},
        {"signature without a zero in its field", [](auto& b) { std::memset(b.data(), 'A', 56); }},
        {"version 2 header cut short", [](auto& b) { b.resize(66); }},
        {"empty file", [](auto& b) { b.clear(); }},
        {"directory offset past the end",
         [](auto& b) { setLE32(b, 56, static_cast<uint32_t>(b.size() + 1)); }},
        {"huge count", [](auto& b) { setLE32(b, 60, 0xFFFFFFFFu); }},
        {"count larger than the directory holds", [](auto& b) { setLE32(b, 60, 4); }},
        {"directory ends early", [](auto& b) { b.resize(b.size() - 2); }},
        {"name length 0", [](auto& b) { setLE32(b, directoryOffsetOf(b) + 12, 0); }},
        {"name length 257", [](auto& b) { setLE32(b, directoryOffsetOf(b) + 12, 257); }},
        {"name length past the end", [](auto& b) { setLE32(b, directoryOffsetOf(b) + 12, 250); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = handArchive(2, kEntries);
        c.mutate(bytes);
        CArchiveFile archive;
        // -1 sets a damaged file apart from the 0 of an empty archive, and the object must stay
        // closed with an empty table.
        EXPECT_EQ(archive.Open(store(bytes).c_str()), -1) << c.what;
        EXPECT_FALSE(archive.IsOpen()) << c.what;
        EXPECT_EQ(archive.GetCount(), 0) << c.what;
    }
    CArchiveFile archive;
    EXPECT_EQ(archive.Open(dir.path("missing.dat").c_str()), -1);
    EXPECT_EQ(archive.Open(dir.path("").c_str()), -1); // a directory
}

TEST_F(ArchiveRead, SignatureZeroTerminatedThenPaddingIsAccepted) {
    std::vector<uint8_t> bytes = handArchive(2, kEntries);
    // The signature is 26 characters long, so its zero is byte 26 and this changes byte 28. The
    // comparison stops at the zero; a non-zero byte 26 fails the open, as the damaged-header cases
    // show.
    bytes[std::strlen(kArchiveSignatureV2) + 2] = 'Z'; // after the terminating zero
    CArchiveFile archive;
    EXPECT_EQ(archive.Open(store(bytes).c_str()), 3);
}

// Damaged entries fail only their own load; the other entries stay readable.
TEST_F(ArchiveRead, DamagedEntriesFailTheirLoadOnly) {
    using Mutation = std::function<void(std::vector<uint8_t>&, size_t record)>;
    struct Case {
        const char* what;
        Mutation mutate;
    };
    // Within a record, offset 0 is the packed size, 4 the unpacked size and 8 the data offset. In
    // the wrapping case the sum must not be formed in 32 bits: 0xFFFFFFF0 plus a packed size of
    // 0x20 would give 0x10 and look valid. Deflate expands at most about 1032 to 1, so a stream of
    // some 5000 bytes yields about 5 MB at best, far below the 1 GiB claimed by 0x40000000.
    const Case cases[] = {
        {"data offset past the end",
         [](auto& b, size_t r) { setLE32(b, r + 8, static_cast<uint32_t>(b.size())); }},
        {"packed size larger than the file", [](auto& b, size_t r) { setLE32(b, r, 0x7FFFFFFFu); }},
        {"offset plus size wraps", [](auto& b, size_t r) { setLE32(b, r + 8, 0xFFFFFFF0u); }},
        {"stream inflates past its size",
         [](auto& b, size_t r) { setLE32(b, r + 4, readLE32(b, r + 4) - 1); }},
        {"impossible unpacked size", [](auto& b, size_t r) { setLE32(b, r + 4, 0xFFFFFFFFu); }},
        {"unpacked size beyond deflate's ratio", [](auto& b, size_t r) { setLE32(b, r + 4, 0x40000000u); }},
        {"damaged stream", [](auto& b, size_t r) { b[readLE32(b, r + 8) + 5] ^= 0x5A; }},
        {"packed size 0", [](auto& b, size_t r) { setLE32(b, r, 0); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = handArchive(2, kEntries);
        c.mutate(bytes, directoryOffsetOf(bytes));
        CArchiveFile archive;
        // All of these archives open with 3 entries: sizes and offsets of the data are judged when
        // an entry is loaded, not when the directory is read.
        ASSERT_EQ(archive.Open(store(bytes).c_str()), 3) << c.what;
        CMemFile file;
        file.Attach(new uint8_t[3]{1, 2, 3}, 3, true);
        EXPECT_EQ(archive.LoadMemFileAt(file, 0), 0) << c.what;
        EXPECT_EQ(memFileBytes(file), (std::vector<uint8_t>{1, 2, 3})) << c.what;
        ASSERT_EQ(archive.LoadMemFile(file, "readme.txt"), 1) << c.what;
        EXPECT_EQ(memFileBytes(file), bytesOf("hello archive")) << c.what;
    }
}

// An update that cuts the open archive short: the entries whose data is gone fail with a log line,
// the others still load, and nothing reads past the end of the file.
TEST_F(ArchiveRead, ArchiveTruncatedWhileOpenFailsOnlyTheLostEntries) {
    std::string path = store(handArchive(2, kEntries));
    CArchiveFile archive;
    ASSERT_EQ(archive.Open(path.c_str()), 3);
    const ArchiveEntry* second = archive.GetEntry(1);
    ASSERT_NE(second, nullptr);
    // Keeps entry 0 whole, since the streams lie back to back, and leaves two bytes of entry 1.
    // Entry 2 and the directory are cut off, so the table read by Open has to serve the later
    // loads.
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(second->nDataOffset) + 2), 0);
    CMemFile file;
    ASSERT_EQ(archive.LoadMemFileAt(file, 0), 1);
    EXPECT_EQ(memFileBytes(file), kEntries[0].data);
    for (int index : {1, 2}) {
        EXPECT_EQ(archive.LoadMemFileAt(file, index), 0) << index;
        EXPECT_EQ(memFileBytes(file), kEntries[0].data) << index;
    }
    // The empty entry fails too: even zero bytes of data are stored as a short zlib stream, and
    // that stream is gone.
    EXPECT_EQ(archive.LoadByIndex(2), nullptr);
}

TEST_F(ArchiveRead, StreamShorterThanItsSizeIsZeroFilled) {
    std::vector<uint8_t> bytes = handArchive(2, {{"short", bytesOf("abc")}});
    // Claims 10 bytes for a stream that yields 3. The load succeeds and the other 7 are zero,
    // whereas a stream that yields more than its recorded size is rejected.
    setLE32(bytes, directoryOffsetOf(bytes) + 4, 10);
    CArchiveFile archive;
    ASSERT_EQ(archive.Open(store(bytes).c_str()), 1);
    CMemFile file;
    ASSERT_EQ(archive.LoadMemFile(file, "short"), 1);
    EXPECT_EQ(memFileBytes(file), (std::vector<uint8_t>{'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0}));
}

// A read-only installation: the archive opens for reading; writing through it fails cleanly.
TEST_F(ArchiveRead, ReadOnlyFileOpensForReadingOnly) {
    std::string path = store(handArchive(2, kEntries, 5));
    // The directory must stay searchable for other users, or the open would fail for the wrong
    // reason.
    chmod(dir.root().c_str(), 0755);
    chmod(path.c_str(), 0444);
    int result = runUnprivileged([&] {
        // The superuser isn't bound by file modes. If the file can still be opened for writing,
        // the checks below prove nothing, so this gets a code of its own.
        if (FILE* probe = std::fopen(path.c_str(), "r+b")) {
            std::fclose(probe);
            return 11;
        }
        CArchiveFile archive;
        if (archive.Open(path.c_str()) != 3 || !archive.IsReadOnly()) {
            return 1;
        }
        CMemFile file;
        if (archive.LoadMemFile(file, "readme.txt") != 1 || file.GetSize() != 13) {
            return 2;
        }
        // A refused write must not change the value in memory either, or the object would disagree
        // with its file.
        if (archive.SetHeaderValue(9) != 0 || archive.GetHeaderValue() != 5) {
            return 3;
        }
        const uint8_t stream[2] = {1, 2};
        if (archive.RewriteEntry(1, stream, 2, 2)) {
            return 4;
        }
        if (archive.Append("new", "x", 1) != -1 || archive.Finish()) {
            return 5;
        }
        return 0;
    });
    // Each step returns its own number, so a failure here names the step.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(readBytes(path), handArchive(2, kEntries, 5)); // untouched
}
