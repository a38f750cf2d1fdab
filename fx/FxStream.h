#pragma once
// The byte stream under an FX file: a disk file or a memory file (an archive entry), so that one
// reader and one writer serve both. Numbers are little-endian 32-bit; a short read fails.

#include <cstdint>
#include <cstdio>

class CMemFile;

// Little-endian 32-bit words in a byte buffer.
inline uint32_t fxLoadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void fxStoreU32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

class FxStream {
public:
    virtual ~FxStream() = default;

    // Bytes read or written (fewer at the end of the data or on a write error).
    virtual int Read(void* destination, int n) = 0;
    virtual int Write(const void* source, int n) = 0;
    // Moves the cursor by offset bytes from where it is; false when that leaves the data.
    virtual bool SeekRelative(int offset) = 0;
    // Bytes left after the cursor.
    virtual long Remaining() = 0;
    // True for an archive entry (a memory file), false for a disk file.
    virtual bool FromArchive() const = 0;

    // False when fewer than 4 bytes were left (the value is then 0).
    bool ReadInt32(int32_t& value);
    bool ReadFloat(float& value);
    bool WriteInt32(int32_t value);
    bool WriteFloat(float value);
};

class FxFileStream final : public FxStream {
public:
    explicit FxFileStream(FILE* file) : m_pFile(file) {}
    int Read(void* destination, int n) override;
    int Write(const void* source, int n) override;
    bool SeekRelative(int offset) override;
    long Remaining() override;
    bool FromArchive() const override { return false; }

private:
    FILE* m_pFile;
};

// Reads at the memory file's cursor; writes append there, growing the buffer.
class FxMemStream final : public FxStream {
public:
    explicit FxMemStream(CMemFile& file) : m_File(file) {}
    int Read(void* destination, int n) override;
    int Write(const void* source, int n) override;
    bool SeekRelative(int offset) override;
    long Remaining() override;
    bool FromArchive() const override { return true; }

private:
    CMemFile& m_File;
};
