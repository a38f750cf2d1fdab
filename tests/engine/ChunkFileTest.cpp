/*
 * Checks CChunkFile against file images built by hand, so that its writers and readers are not
 * merely compared with each other. An image is the four bytes of the magic, then for each chunk a
 * tag, an id and a size of four bytes each, followed by the data. Three ways of writing must give
 * identical bytes, and reading is tried on mapped, loaded and attached files. ReadChunk moves
 * through the file from call to call and returns null at the end or at a chunk it can't accept.
 */
#include "engine/ChunkFile.h"

#include "TestFiles.h"
#include "engine/MemFile.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct Chunk {
    uint32_t id;
    std::vector<uint8_t> data;
    bool operator==(const Chunk&) const = default;
};

// The sizes are 11, 0 and 1000 bytes, so the whole image takes 4 + 3 * 12 + 1011 = 1051 bytes. The
// empty chunk sits in the middle to show that reading goes on past it.
const std::vector<Chunk> kChunks = {
    {7, bytesOf("first chunk")},
    {0xDEADBEEF, {}},
    {2, std::vector<uint8_t>(1000, 0xAB)},
};

std::vector<uint8_t> chunkFileBytes(const std::vector<Chunk>& chunks) {
    std::vector<uint8_t> bytes = {'M', 'P', 'P', 0};
    for (const Chunk& chunk : chunks) {
        bytes.insert(bytes.end(), {'C', 'H', 'N', 'K'});
        putLE32(bytes, chunk.id);
        putLE32(bytes, static_cast<uint32_t>(chunk.data.size()));
        bytes.insert(bytes.end(), chunk.data.begin(), chunk.data.end());
    }
    return bytes;
}

std::vector<Chunk> readAll(CChunkFile& file) {
    std::vector<Chunk> chunks;
    uint32_t id = 0;
    uint32_t size = 0;
    // Null is the only end signal: an empty chunk still yields a pointer. The data is copied, so
    // the result doesn't depend on the file staying open.
    while (uint8_t* data = file.ReadChunk(&id, &size)) {
        chunks.push_back({id, std::vector<uint8_t>(data, data + size)});
    }
    return chunks;
}

} // namespace

class ChunkFiles : public ::testing::Test {
protected:
    std::string at(const std::string& name) const { return dir.path(name); }
    ScratchDir dir{"chunk"};
};

TEST_F(ChunkFiles, EveryWriterProducesTheSameFile) {
    CChunkFile growing;
    ASSERT_EQ(growing.CreateInMemory(), 1);
    // All three writers take their first chunk from this memory file, so writing a chunk must
    // leave its contents whole.
    CMemFile first;
    first.Reset();
    first.Append(kChunks[0].data.data(), static_cast<int>(kChunks[0].data.size()));
    EXPECT_EQ(growing.AppendChunk(kChunks[0].id, first), 1);
    EXPECT_EQ(growing.AppendChunkData(kChunks[1].id, nullptr, 0), 1);
    EXPECT_EQ(growing.AppendChunkData(kChunks[2].id, kChunks[2].data.data(), 1000), 1);
    ASSERT_EQ(growing.SaveWithHeader(at("growing.mpp").c_str()), 1);
    EXPECT_EQ(readBytes(at("growing.mpp")), chunkFileBytes(kChunks));

    CChunkFile sized;
    ASSERT_EQ(sized.CreateSized(3, 1011 + 5), 1); // 5 bytes more than needed
    EXPECT_TRUE(sized.PutChunk(kChunks[0].id, first));
    EXPECT_TRUE(sized.PutChunkData(kChunks[1].id, nullptr, 0));
    // After the first 11 bytes 1005 of the 1016 are left, so 1006 misses by one. The refusal must
    // not use up a chunk either, as the next call still has to succeed.
    EXPECT_FALSE(sized.PutChunkData(9, kChunks[2].data.data(), 1006)); // does not fit: nothing is put
    EXPECT_TRUE(sized.PutChunkData(kChunks[2].id, kChunks[2].data.data(), 1000));
    // Three chunks are in, and the 5 spare bytes can't hold another 12-byte header.
    EXPECT_FALSE(sized.PutChunkData(3, nullptr, 0));
    ASSERT_EQ(sized.SaveAndClose(at("sized.mpp").c_str()), 1);
    EXPECT_EQ(sized.GetMemFile(), nullptr);
    EXPECT_EQ(readBytes(at("sized.mpp")), chunkFileBytes(kChunks)); // unfilled room is not saved

    CChunkFile stream;
    ASSERT_EQ(stream.CreateStream(at("stream.mpp").c_str()), 1);
    EXPECT_EQ(stream.WriteChunk(kChunks[0].id, first), 1);
    EXPECT_EQ(stream.WriteChunkData(kChunks[1].id, nullptr, 0), 1);
    EXPECT_EQ(stream.WriteChunkData(kChunks[2].id, kChunks[2].data.data(), 1000), 1);
    EXPECT_EQ(stream.CloseStream(), 1);
    EXPECT_EQ(readBytes(at("stream.mpp")), chunkFileBytes(kChunks));
    EXPECT_EQ(stream.WriteChunkData(1, "x", 1), 0); // stream closed
    // A backslash is an ordinary name character on POSIX systems, so the failure depends on it
    // being taken as a folder separator; the folder doesn't exist.
    EXPECT_EQ(stream.CreateStream(at("no\\dir\\x.mpp").c_str()), 0);
}

TEST_F(ChunkFiles, MappedReadingYieldsChunksInPlace) {
    writeBytes(at("shops.mpp"), chunkFileBytes(kChunks));
    CChunkFile file;
    // The name differs in case from the file on disk and must still be found.
    ASSERT_EQ(file.OpenMapped(at("SHOPS.MPP").c_str()), 1);
    uint32_t id = 0;
    uint32_t size = 0;
    uint8_t* data = file.ReadChunk(&id, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(id, 7u);
    data[0] = 'F'; // writing through the pointer changes the file
    data = file.ReadChunk(&id, &size);
    ASSERT_NE(data, nullptr); // size 0: a pointer to where the data would be
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(id, 0xDEADBEEFu);
    data = file.ReadChunk(&id, &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 1000u);
    EXPECT_EQ(file.ReadChunk(&id, &size), nullptr);
    file.Close();
    // The first chunk's data starts at 4 + 12 = 16, where the f of the text was overwritten.
    EXPECT_EQ(readBytes(at("shops.mpp"))[16], 'F');
}

TEST_F(ChunkFiles, EndsOfTheChunkSequence) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t chunks;
    };
    std::vector<uint8_t> trailing = chunkFileBytes(kChunks);
    // Twelve bytes are enough for a whole header, so it is the wrong tag that ends the sequence,
    // not a lack of bytes.
    trailing.insert(trailing.end(), {'J', 'U', 'N', 'K', 1, 2, 3, 4, 5, 6, 7, 8});
    std::vector<uint8_t> overrun = chunkFileBytes(kChunks);
    // This index is the low byte of the last size field: 1000 is 0x3E8, and 0xE9 there makes it
    // 0x3E9.
    overrun[overrun.size() - 1000 - 4] = 0xE9; // last chunk claims 1001 bytes
    std::vector<uint8_t> huge = chunkFileBytes(kChunks);
    // The data begins at 16, and 16 + 0xFFFFFFF0 wraps to 0 in 32 bits, so a bounds check that
    // adds offset and size in that width would let it through.
    setLE32(huge, 4 + 8, 0xFFFFFFF0u); // first chunk claims 4 GB
    std::vector<uint8_t> cutHeader = chunkFileBytes({kChunks[0]});
    cutHeader.insert(cutHeader.end(), {'C', 'H', 'N', 'K', 1, 0});
    const Case cases[] = {
        {"magic only", {'M', 'P', 'P', 0}, 0}, {"bytes after the last chunk", trailing, 3},
        {"size past the end", overrun, 2},     {"size of 4 GB", huge, 0},
        {"header cut short", cutHeader, 1},
    };
    for (const Case& c : cases) {
        writeBytes(at("c.mpp"), c.bytes);
        CChunkFile file;
        ASSERT_EQ(file.OpenMapped(at("c.mpp").c_str()), 1) << c.what;
        std::vector<Chunk> chunks = readAll(file);
        EXPECT_EQ(chunks.size(), c.chunks) << c.what;
        // Both output pointers may be null, and reading again after the end stays at the end.
        EXPECT_EQ(file.ReadChunk(nullptr, nullptr), nullptr) << c.what;
        CChunkFile loaded;
        ASSERT_EQ(loaded.OpenFile(at("c.mpp").c_str()), 1) << c.what;
        EXPECT_EQ(readAll(loaded), chunks) << c.what;
    }
}

TEST_F(ChunkFiles, OpenFailures) {
    writeBytes(at("bad.mpp"), bytesOf("MPX\0CHNK"));
    writeBytes(at("short.mpp"), bytesOf("MPP"));
    writeBytes(at("empty.mpp"), {});
    for (const char* name : {"bad.mpp", "short.mpp", "empty.mpp", "missing.mpp"}) {
        CChunkFile file;
        EXPECT_EQ(file.OpenMapped(at(name).c_str()), 0) << name;
        EXPECT_EQ(file.GetMemFile(), nullptr) << name;
        EXPECT_EQ(file.ReadChunk(nullptr, nullptr), nullptr) << name;
        EXPECT_EQ(file.OpenFile(at(name).c_str()), 0) << name;
        EXPECT_EQ(file.GetMemFile(), nullptr) << name;
    }
    CMemFile mine;
    mine.Attach(new uint8_t[4]{'M', 'P', 'X', 0}, 4, true);
    {
        CChunkFile file;
        EXPECT_EQ(file.Attach(&mine), 0);
        EXPECT_EQ(file.GetMemFile(), nullptr);
    }
    EXPECT_EQ(mine.GetSize(), 4); // the caller's memory file is not deleted
}

TEST_F(ChunkFiles, ReadOnlyFileCannotBeMapped) {
    std::string path = at("ro.mpp");
    writeBytes(path, chunkFileBytes(kChunks));
    // The unprivileged user needs to get through the folder to reach the file.
    chmod(dir.root().c_str(), 0755);
    chmod(path.c_str(), 0444);
    // Root ignores permission bits, so the check has to run without privileges. Result 1 means
    // that mapping succeeded, 2 that plain loading failed.
    int result = runUnprivileged([&] {
        CChunkFile mapped;
        if (mapped.OpenMapped(path.c_str()) != 0) {
            return 1;
        }
        CChunkFile loaded;
        return loaded.OpenFile(path.c_str()) == 1 && readAll(loaded).size() == 3 ? 0 : 2;
    });
    EXPECT_EQ(result, 0);
}

TEST_F(ChunkFiles, ReadChunkIntoCopiesEachChunk) {
    CMemFile source;
    std::vector<uint8_t> bytes = chunkFileBytes(kChunks);
    bytes.insert(bytes.end(), {'C', 'H', 'N', 'K', 5, 0, 0, 0, 9, 0, 0, 0, 1}); // runs past the end
    source.Attach(bytes.data(), static_cast<int>(bytes.size()), false);
    CChunkFile file;
    ASSERT_EQ(file.Attach(&source), 1);
    uint32_t id = 0;
    CMemFile target;
    ASSERT_EQ(file.ReadChunkInto(&id, target), 1);
    EXPECT_EQ(id, 7u);
    EXPECT_TRUE(target.OwnsBuffer());
    EXPECT_EQ(target.GetPosition(), 0);
    EXPECT_EQ(std::vector<uint8_t>(target.GetData(), target.GetData() + target.GetSize()), kChunks[0].data);
    ASSERT_EQ(file.ReadChunkInto(&id, target), 1); // size 0: nothing copied
    EXPECT_EQ(id, 0xDEADBEEFu);
    // An empty chunk counts as read and sets the id, but the target keeps the 11 bytes of the
    // chunk before.
    EXPECT_EQ(target.GetSize(), 11);
    target.Close();
    ASSERT_EQ(file.ReadChunkInto(&id, target), 1);
    EXPECT_EQ(std::vector<uint8_t>(target.GetData(), target.GetData() + target.GetSize()), kChunks[2].data);
    EXPECT_EQ(file.ReadChunkInto(&id, target), 0);
    // A failed read leaves the target as it was.
    EXPECT_EQ(target.GetSize(), 1000);
    file.Close();
    EXPECT_EQ(source.GetSize(), static_cast<int>(bytes.size())); // not owned: still attached
}
