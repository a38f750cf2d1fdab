#pragma once
// Chunk files: the magic "MPP\0", then chunks back to back, each "CHNK", a 32-bit id, a 32-bit size
// and the data (integers little-endian). Read in place through a read/write mapping, built in memory
// (growing or pre-sized) or streamed to disk.

#include <cstdint>
#include <cstdio>

class CMemFile;

class CChunkFile {
public:
    CChunkFile() = default;
    ~CChunkFile();
    CChunkFile(const CChunkFile&) = delete;
    CChunkFile& operator=(const CChunkFile&) = delete;

    int Close();
    int OpenMapped(const char* path);
    // The next chunk's data inside the file, or null when no further chunk follows.
    uint8_t* ReadChunk(uint32_t* id, uint32_t* size);

    int OpenFile(const char* path);
    int Attach(CMemFile* file);

    int CreateInMemory();
    int AppendChunk(uint32_t id, const CMemFile& data);
    int AppendChunkData(uint32_t id, const void* data, uint32_t size);
    int SaveWithHeader(const char* path);

    int CreateSized(int chunkCount, int dataBytes);
    bool PutChunk(uint32_t id, const CMemFile& data);
    bool PutChunkData(uint32_t id, const void* data, uint32_t size);
    int SaveAndClose(const char* path);

    int CreateStream(const char* path);
    int WriteChunk(uint32_t id, const CMemFile& data);
    int WriteChunkData(uint32_t id, const void* data, uint32_t size);
    int CloseStream();

    int ReadChunkInto(uint32_t* id, CMemFile& target);

    CMemFile* GetMemFile() const { return m_pMemFile; }

private:
    int CheckMagic();
    bool ReadHeader(uint32_t& id, uint32_t& size);

    CMemFile* m_pMemFile = nullptr;
    FILE* m_hFile = nullptr;
    int m_bOwns = 1;
};
