#pragma once
// Archive files (".dat"): named entries, each one zlib stream, with a directory at the end of the file.
// The read side finds entries by name (case-blind for A to Z) or index and inflates one at a time;
// the write side builds, edits, rewrites and converts archives for the tools.
// Every buffer handed out is allocated with new[]; the caller frees it with delete[].

#include "platform/sys/MappedFile.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CMemFile;

struct ArchiveEntry {
    char szName[256];
    uint32_t nPackedSize;
    uint32_t nUnpackedSize;
    uint32_t nDataOffset;
    uint8_t* pCachedData; // packed stream held in memory (owned by the archive); null for entries in the file
    uint32_t nRecordOffset; // where the entry's directory record lies in the file; 0 when it has none
};

// SaveAs progress: code 1 (count, packed sum, unpacked sum), 2 and 3 around entry a (a, packed, unpacked),
// 4 before the directory (count), 5 at the end, ARCHIVE_PROGRESS_CANNOT_CREATE (a = the path as a pointer).
using ArchiveProgressCallback = void (*)(void* user, int code, uintptr_t a, uintptr_t b, uintptr_t c);
constexpr int ARCHIVE_PROGRESS_CANNOT_CREATE = 0x8000001;

class CArchiveFile {
public:
    CArchiveFile() = default;
    ~CArchiveFile();
    CArchiveFile(const CArchiveFile&) = delete;
    CArchiveFile& operator=(const CArchiveFile&) = delete;

    // Entry count, or -1 (object left closed). 0 at once, changing nothing, when already open.
    // A file that cannot be opened for writing is opened for reading only.
    int Open(const char* path);
    void Close();
    int Find(const char* name) const;

    uint8_t* LoadEntry(int index, ArchiveEntry* entry = nullptr);
    int LoadMemFile(CMemFile& file, const char* name);
    int LoadMemFileAt(CMemFile& file, int index);
    CMemFile* LoadNewMemFile(const char* name);
    CMemFile* LoadNewMemFileAt(int index);
    uint8_t* LoadByName(const char* name, ArchiveEntry* entry = nullptr);
    uint8_t* LoadByIndex(int index, ArchiveEntry* entry = nullptr);

    bool IsOpen() const { return m_pFile != nullptr; }
    bool IsReadOnly() const { return m_bReadOnly; }
    int GetCount() const { return m_iCount; }
    int GetCapacity() const { return m_iCapacity; }
    int GetHeaderValue() const { return m_iHeaderValue; }
    // Version of the open file's header: 1, 2, or 0 when no archive file is open.
    int GetVersion() const;
    const ArchiveEntry* GetEntry(int index) const;

    // Write side.
    bool Create(const char* path, int headerValue);
    int Append(const char* name, const void* data, uint32_t size);
    bool Finish();
    int AddFromMemory(const char* name, const void* data, uint32_t size);
    int AddPacked(const char* name, uint32_t packedSize, const void* stream, uint32_t unpackedSize);
    int AddFile(const char* name, const char* path);
    bool ReserveEntries(int n);
    int Replace(int index, const char* newName, const void* data, uint32_t size);
    int Remove(int index);
    void StripDirectories();
    int SaveAs(int headerValue, const char* path, ArchiveProgressCallback progress, void* user);
    bool RewriteEntry(int index, const void* stream, uint32_t packedSize, uint32_t unpackedSize);
    int SetHeaderValue(int value);
    uint8_t* ReadPacked(int index, uint32_t* packedSize, uint32_t* unpackedSize);

private:
    friend int archiveConvert(const char* source, const char* target, int headerValue);

    bool ValidIndex(int index) const { return index >= 0 && index < m_iCount; }
    bool OpenFile(const char* path);
    bool ReadHeader(uint32_t& directoryOffset, uint32_t& count);
    bool ReadDirectory(uint32_t directoryOffset, uint32_t count);
    const uint8_t* PackedStream(const ArchiveEntry& entry);
    int AppendStream(const char* name, const uint8_t* stream, uint32_t packedSize, uint32_t unpackedSize);
    int AddEntry(const char* name, uint8_t* cachedStream, uint32_t packedSize, uint32_t unpackedSize);
    bool Grow();
    bool WriteAt(uint64_t offset, const void* bytes, size_t n);
    bool WriteDirectory(FILE* file, uint64_t& end);
    bool SwitchToFile(const char* nativePath);
    void MapView(const char* path);

    std::vector<ArchiveEntry> m_Entries; // the table: its size is the capacity
    int m_iCapacity = 0;
    int m_iCount = 0;
    FILE* m_pFile = nullptr;
    int m_iHeaderValue = -1;
    int m_iHeaderSize = 0;    // 64 for a version-1 file, 68 for version 2; 0 when no file
    bool m_bReadOnly = false; // opened for reading only: the write side fails
    uint64_t m_nFileSize = 0; // bytes in the open file, kept current by the writes
    // Streams are read in place from a read-only view of the file when they lie inside it, and
    // otherwise (new bytes past the view, no view) through the file into the scratch buffer.
    MappedFile m_View;
    std::string m_Path;        // the opened file's native path, for the read trace
    bool m_bUnflushed = false; // writes may still sit in the file stream's buffer
    std::vector<uint8_t> m_Scratch;

    // Name lookup: entry names folded to lower case (A to Z only) -> first index with that name, so
    // that Find answers exactly as a linear case-blind search would. Rebuilt when the table changed.
    struct FoldedHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const;
    };
    struct FoldedEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    void NamesChanged() { m_bNameIndexStale = true; }
    mutable std::unordered_map<std::string, int, FoldedHash, FoldedEqual> m_NameIndex;
    mutable bool m_bNameIndexStale = true;
};

// Copies a version-1 or version-2 archive into a new version-2 archive; header value -1 keeps the
// source's (65536 for a version-1 source). 1 on success; 0 with the target deleted on failure.
int archiveConvert(const char* source, const char* target, int headerValue);
// Compresses at level 9 into a new buffer; null on failure.
uint8_t* compressBuffer(const void* data, uint32_t size, uint32_t* packedSize);
// Inflates a stream into a new buffer of exactly unpackedSize bytes (unfilled bytes zero); null on failure.
uint8_t* uncompressBuffer(const void* stream, uint32_t packedSize, uint32_t unpackedSize);
