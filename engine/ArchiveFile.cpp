/*
 * Reads and writes archives made of a header, packed zlib streams and a directory the header
 * points to. Open loads the directory into m_Entries, Find turns a name into an index,
 * PackedStream locates the packed bytes and LoadEntry unpacks them. A new archive goes through
 * Create, Append and Finish, while the Add methods, Replace and Remove change only memory until
 * SaveAs or Finish writes the result. RewriteEntry and SetHeaderValue patch the open file in
 * place. m_nFileSize serves as both the bound for reads and the position for appends.
 */
#include "engine/ArchiveFile.h"

#include "engine/DeflateStream.h"
#include "engine/GameDirectory.h"
#include "engine/LittleEndian.h"
#include "engine/Log.h"
#include "engine/MemFile.h"
#include "engine/ReadTrace.h"
#include "platform/sys/SysPath.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr char kSignatureV1[] = "Velkari Reruva archive 1.0";
constexpr char kSignatureV2[] = "Velkari Reruva archive 2.0";
// Stands in the signature field from Create until Finish. It matches neither signature, so Open
// refuses an archive whose writing was interrupted.
constexpr char kPlaceholder[] = "Now working, please don't touch this file ... ";
// The signature field is followed by the directory offset at 56 and the entry count at 60, which
// makes 64 bytes. The second format adds a header value at 64.
constexpr int kSignatureField = 56;
constexpr int kHeaderV1 = 64;
constexpr int kHeaderV2 = 68;
// Packed size, unpacked size, data offset and name length, four bytes each; the name follows.
constexpr int kRecordFixed = 16;
constexpr int kMaxNameLength = 256; // including the terminating zero
constexpr int kSpareBytes = 63;     // after the data of every loaded entry
constexpr int kGrowBy = 64;
// Deflate cannot expand data by more than this factor, so a larger unpacked size is a damaged record.
constexpr uint64_t kMaxInflateRatio = 1032;
// Offsets are stored in 32 bits, so sums are formed in 64 bits and compared with this before they
// are narrowed.
constexpr uint64_t kMaxOffset = UINT32_MAX;

// Folds ASCII letters only and ignores the locale, so a name matches the same way on each system.
char foldLetter(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Fills all 68 bytes, so the caller's buffer must have at least kHeaderV2 bytes.
void buildHeader(uint8_t* header, const char* signature, uint32_t directoryOffset, uint32_t count,
                 int headerValue) {
    std::memset(header, 0, kHeaderV2);
    std::memcpy(header, signature, std::strlen(signature));
    writeLeU32(header + 56, directoryOffset);
    writeLeU32(header + 60, count);
    writeLeU32(header + 64, static_cast<uint32_t>(headerValue));
}

// The length limit leaves room for the terminating zero. The unchecked strcpy calls in AddEntry
// and Replace rely on this test.
bool validName(const char* name) {
    return name && name[0] != 0 && std::strlen(name) < static_cast<size_t>(kMaxNameLength);
}

// The stored name length counts the terminating zero: "a.txt" is stored as 6 and its record takes
// 22 bytes.
void appendRecord(std::vector<uint8_t>& out, const ArchiveEntry& entry, uint32_t dataOffset) {
    uint32_t nameLength = static_cast<uint32_t>(std::strlen(entry.szName)) + 1;
    size_t at = out.size();
    out.resize(at + kRecordFixed + nameLength);
    writeLeU32(&out[at], entry.nPackedSize);
    writeLeU32(&out[at + 4], entry.nUnpackedSize);
    writeLeU32(&out[at + 8], dataOffset);
    writeLeU32(&out[at + 12], nameLength);
    std::memcpy(&out[at + kRecordFixed], entry.szName, nameLength);
}

bool writeAll(FILE* file, uint64_t offset, const void* bytes, size_t n) {
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
           (n == 0 || std::fwrite(bytes, 1, n, file) == n);
}

// Compares device and inode rather than text, so two spellings or links to one file count as the
// same. A path that does not exist yet gives false.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

void report(ArchiveProgressCallback progress, void* user, int code, uintptr_t a = 0, uintptr_t b = 0,
            uintptr_t c = 0) {
    if (progress) {
        progress(user, code, a, b, c);
    }
}

} // namespace

CArchiveFile::~CArchiveFile() {
    Close();
}

// Opens for reading and writing; a file that refuses writing (a read-only installation) is opened for
// reading only, so that the read side still works and the write side fails cleanly.
bool CArchiveFile::OpenFile(const char* path) {
    std::string native = sysResolvePath(path);
    m_bReadOnly = false;
    m_pFile = std::fopen(native.c_str(), "r+b");
    if (!m_pFile) {
        m_pFile = std::fopen(native.c_str(), "rb");
        m_bReadOnly = m_pFile != nullptr;
    }
    struct stat info {};
    // A directory can be opened for reading on POSIX systems, so the type is checked too; only a
    // regular file has a size the later bounds checks can use.
    if (!m_pFile || fstat(fileno(m_pFile), &info) != 0 || !S_ISREG(info.st_mode)) {
        Close();
        return false;
    }
    m_nFileSize = static_cast<uint64_t>(info.st_size);
    // A view that cannot be opened is no error, because PackedStream then reads through m_pFile.
    MapView(native.c_str());
    m_Path = std::move(native);
    return true;
}

void CArchiveFile::MapView(const char* path) {
    if (m_View.openRead(path)) {
        // Loads walk the entries mostly in order: keep the kernel's read-ahead.
        posix_madvise(m_View.data(), m_View.size(), POSIX_MADV_NORMAL);
    }
}

bool CArchiveFile::ReadHeader(uint32_t& directoryOffset, uint32_t& count) {
    uint8_t header[kHeaderV2] = {};
    size_t got = std::fread(header, 1, kHeaderV2, m_pFile);
    // A first-format archive without entries can be just 64 bytes long, so a short read is
    // accepted down to that size. The search for a zero guarantees that strcmp stops inside the
    // signature field.
    if (got < static_cast<size_t>(kHeaderV1) || !std::memchr(header, 0, kSignatureField)) {
        return false;
    }
    const char* signature = reinterpret_cast<const char*>(header);
    if (std::strcmp(signature, kSignatureV1) == 0) {
        m_iHeaderSize = kHeaderV1;
        // The first format stores no value, and -1 stands for that.
        m_iHeaderValue = -1;
    } else if (std::strcmp(signature, kSignatureV2) == 0 && got == static_cast<size_t>(kHeaderV2)) {
        m_iHeaderSize = kHeaderV2;
        m_iHeaderValue = static_cast<int>(readLeU32(header + 64));
    } else {
        return false;
    }
    directoryOffset = readLeU32(header + 56);
    count = readLeU32(header + 60);
    return true;
}

bool CArchiveFile::ReadDirectory(uint32_t directoryOffset, uint32_t count) {
    // The smallest record is 16 bytes and a one-byte name: a count the file cannot hold is refused
    // before anything is allocated.
    if (directoryOffset > m_nFileSize || count > INT_MAX ||
        count > (m_nFileSize - directoryOffset) / (kRecordFixed + 1)) {
        return false;
    }
    m_Entries.assign(count, ArchiveEntry{});
    m_iCapacity = static_cast<int>(count);
    if (fseeko(m_pFile, directoryOffset, SEEK_SET) != 0) {
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        ArchiveEntry& entry = m_Entries[i];
        // The record's own position is kept because RewriteEntry later patches the sizes and
        // offset right there.
        off_t recordOffset = ftello(m_pFile);
        uint8_t record[kRecordFixed];
        if (recordOffset < 0 || static_cast<uint64_t>(recordOffset) > kMaxOffset ||
            std::fread(record, 1, kRecordFixed, m_pFile) != kRecordFixed) {
            return false;
        }
        uint32_t nameLength = readLeU32(record + 12);
        if (nameLength == 0 || nameLength > static_cast<uint32_t>(kMaxNameLength) ||
            std::fread(entry.szName, 1, nameLength, m_pFile) != nameLength) {
            return false;
        }
        // Ends a name that fills all 256 bytes without a zero of its own.
        entry.szName[kMaxNameLength - 1] = 0;
        entry.nPackedSize = readLeU32(record);
        entry.nUnpackedSize = readLeU32(record + 4);
        entry.nDataOffset = readLeU32(record + 8);
        entry.nRecordOffset = static_cast<uint32_t>(recordOffset);
        m_iCount = static_cast<int>(i + 1);
        NamesChanged();
    }
    return true;
}

// Returns the number of entries or -1 on failure. The result 0 means either an empty archive or
// that this object is already in use, which includes one that only has reserved entries; Close
// makes it usable again.
int CArchiveFile::Open(const char* path) {
    if (m_pFile || m_iCapacity > 0) {
        return 0;
    }
    if (!OpenFile(path)) {
        return -1;
    }
    uint32_t directoryOffset = 0;
    uint32_t count = 0;
    if (!ReadHeader(directoryOffset, count)) {
        logDebug("Archive %s: not an archive file (signature or header)\n", path);
        Close();
        return -1;
    }
    if (!ReadDirectory(directoryOffset, count)) {
        logDebug("Archive %s: damaged directory (offset %u, %u entries, file of %llu bytes)\n", path,
                 directoryOffset, count, static_cast<unsigned long long>(m_nFileSize));
        Close();
        return -1;
    }
    fseeko(m_pFile, m_iHeaderSize, SEEK_SET);
    return m_iCount;
}

// Throws away whatever has not been written by Finish or SaveAs. The entries hold plain pointers
// to their cached streams, so these are freed before the vector is cleared. The error paths and
// the destructor use it too, and calling it on an archive that is already closed does no harm.
void CArchiveFile::Close() {
    m_View.close();
    m_Path.clear();
    m_bUnflushed = false;
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    for (ArchiveEntry& entry : m_Entries) {
        delete[] entry.pCachedData;
    }
    m_Entries.clear();
    NamesChanged();
    m_Entries.shrink_to_fit();
    m_Scratch.clear();
    m_Scratch.shrink_to_fit();
    m_iCount = 0;
    m_iCapacity = 0;
    m_iHeaderValue = 0;
    m_iHeaderSize = 0;
    m_bReadOnly = false;
    m_nFileSize = 0;
}

// The version is derived from the header size; 0 means that no file is open.
int CArchiveFile::GetVersion() const {
    if (!m_pFile || m_iHeaderSize == 0) {
        return 0;
    }
    return m_iHeaderSize == kHeaderV1 ? 1 : 2;
}

// The pointer refers into m_Entries, so it must not be kept across calls that add, reserve or
// remove entries.
const ArchiveEntry* CArchiveFile::GetEntry(int index) const {
    return ValidIndex(index) ? &m_Entries[index] : nullptr;
}

// Must fold letters exactly as FoldedEqual does: names that compare equal but hash differently
// would not be found.
size_t CArchiveFile::FoldedHash::operator()(std::string_view name) const {
    uint64_t hash = 14695981039346656037ull; // FNV-1a over the folded bytes
    for (char c : name) {
        hash = (hash ^ static_cast<uint8_t>(foldLetter(c))) * 1099511628211ull;
    }
    return static_cast<size_t>(hash);
}

bool CArchiveFile::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (foldLetter(a[i]) != foldLetter(b[i])) {
            return false;
        }
    }
    return true;
}

// The index is rebuilt on the first search after a change rather than on each change, so adding
// many entries costs one rebuild. It is modified although the method is const, so concurrent calls
// on one archive need a lock around them.
int CArchiveFile::Find(const char* name) const {
    if (!name || m_iCount == 0) {
        return -1;
    }
    if (m_bNameIndexStale) {
        m_NameIndex.clear();
        m_NameIndex.reserve(static_cast<size_t>(m_iCount));
        for (int i = 0; i < m_iCount; ++i) {
            m_NameIndex.emplace(m_Entries[i].szName, i); // keeps the first of equal names
        }
        m_bNameIndexStale = false;
    }
    auto found = m_NameIndex.find(std::string_view(name));
    return found == m_NameIndex.end() ? -1 : found->second;
}

// The entry's packed stream: its cached data, or its bytes read from the file into the scratch buffer.
const uint8_t* CArchiveFile::PackedStream(const ArchiveEntry& entry) {
    if (entry.pCachedData) {
        return entry.pCachedData;
    }
    // The sum is formed in 64 bits, since a damaged record could make it wrap around in 32 bits
    // and pass the test.
    if (!m_pFile || static_cast<uint64_t>(entry.nDataOffset) + entry.nPackedSize > m_nFileSize) {
        logDebug("Archive entry %s: data (offset %u, %u bytes) lies outside the file\n", entry.szName,
                 entry.nDataOffset, entry.nPackedSize);
        return nullptr;
    }
    // Bytes still in the stdio buffer are not visible through the view, so they are flushed before
    // it is read.
    if (m_bUnflushed) {
        std::fflush(m_pFile);
        m_bUnflushed = false;
    }
    const uint64_t end = static_cast<uint64_t>(entry.nDataOffset) + entry.nPackedSize;
    if (m_View.isOpen() && end <= m_View.size()) {
        // A file cut short under the view (an update replacing it in place) would fault on the
        // missing pages: such an entry fails with a log line instead.
        struct stat now {};
        if (fstat(m_View.descriptor(), &now) != 0 || static_cast<uint64_t>(now.st_size) < end) {
            logDebug("Archive entry %s: the file shrank to %lld bytes below its data (offset %u, %u bytes)\n",
                     entry.szName, static_cast<long long>(now.st_size), entry.nDataOffset, entry.nPackedSize);
            return nullptr;
        }
        return m_View.data() + entry.nDataOffset;
    }
    // Reached without a view or for data beyond its end, such as appended streams. The scratch
    // buffer is shared and only grows, so a returned pointer holds until the next call that reads
    // this way; callers must use or copy it at once.
    if (m_Scratch.size() < entry.nPackedSize) {
        m_Scratch.resize(entry.nPackedSize);
    }
    if (fseeko(m_pFile, entry.nDataOffset, SEEK_SET) != 0 ||
        std::fread(m_Scratch.data(), 1, entry.nPackedSize, m_pFile) != entry.nPackedSize) {
        logDebug("Archive entry %s: read failed\n", entry.szName);
        return nullptr;
    }
    return m_Scratch.data();
}

// The caller owns the returned buffer and frees it with delete[]. Given a valid index, the record
// is copied out before any further check, so it is filled in even when loading fails afterwards.
uint8_t* CArchiveFile::LoadEntry(int index, ArchiveEntry* entry) {
    if (!ValidIndex(index)) {
        return nullptr;
    }
    const ArchiveEntry& record = m_Entries[index];
    if (entry) {
        *entry = record;
    }
    // Refuses absurd sizes before memory is allocated: 10 packed bytes may claim at most 10 * 1032
    // + 1032 = 11352 unpacked bytes. The first test keeps the size plus the spare bytes within an
    // int.
    if (record.nUnpackedSize > static_cast<uint32_t>(INT_MAX - kSpareBytes) ||
        record.nUnpackedSize > record.nPackedSize * kMaxInflateRatio + kMaxInflateRatio) {
        logDebug("Archive entry %s: impossible unpacked size %u for %u packed bytes\n", record.szName,
                 record.nUnpackedSize, record.nPackedSize);
        return nullptr;
    }
    const uint8_t* stream = PackedStream(record);
    if (!stream) {
        return nullptr;
    }
    size_t capacity = static_cast<size_t>(record.nUnpackedSize) + kSpareBytes;
    auto* buffer = new (std::nothrow) uint8_t[capacity];
    if (!buffer) {
        logDebug("Archive entry %s: out of memory for %u bytes\n", record.szName, record.nUnpackedSize);
        return nullptr;
    }
    uLongf length = record.nUnpackedSize;
    int result = uncompress(buffer, &length, stream, record.nPackedSize);
    if (result != Z_OK) {
        logDebug("Archive entry %s: damaged stream (zlib %d)\n", record.szName, result);
        delete[] buffer;
        return nullptr;
    }
    // uncompress has set length to the bytes it produced. Clearing from there covers the spare
    // bytes and also the gap when a stream yields less than its record claims.
    std::memset(buffer + length, 0, capacity - length);
    traceRead(m_Path.c_str(), record.szName);
    return buffer;
}

int CArchiveFile::LoadMemFile(CMemFile& file, const char* name) {
    int index = Find(name);
    return index < 0 ? 0 : LoadMemFileAt(file, index);
}

int CArchiveFile::LoadMemFileAt(CMemFile& file, int index) {
    ArchiveEntry entry;
    uint8_t* buffer = LoadEntry(index, &entry);
    if (!buffer) {
        return 0;
    }
    // The cast cannot overflow, because LoadEntry has refused sizes near INT_MAX.
    file.Attach(buffer, static_cast<int>(entry.nUnpackedSize), true);
    return 1;
}

CMemFile* CArchiveFile::LoadNewMemFile(const char* name) {
    int index = Find(name);
    return index < 0 ? nullptr : LoadNewMemFileAt(index);
}

// The caller must delete the returned object; on failure it is deleted here and the result is
// null.
CMemFile* CArchiveFile::LoadNewMemFileAt(int index) {
    auto* file = new CMemFile;
    if (!LoadMemFileAt(*file, index)) {
        delete file;
        return nullptr;
    }
    return file;
}

uint8_t* CArchiveFile::LoadByName(const char* name, ArchiveEntry* entry) {
    // Clearing first means that an unknown name leaves an empty record instead of whatever the
    // caller had in it.
    if (entry) {
        std::memset(entry, 0, sizeof(*entry));
    }
    int index = Find(name);
    return index < 0 ? nullptr : LoadEntry(index, entry);
}

uint8_t* CArchiveFile::LoadByIndex(int index, ArchiveEntry* entry) {
    if (entry) {
        std::memset(entry, 0, sizeof(*entry));
    }
    return LoadEntry(index, entry);
}

bool CArchiveFile::WriteAt(uint64_t offset, const void* bytes, size_t n) {
    if (!m_pFile || m_bReadOnly || !writeAll(m_pFile, offset, bytes, n)) {
        return false;
    }
    // Tells PackedStream to flush before it reads through the view.
    m_bUnflushed = true;
    // Overwriting a header or record inside the file leaves the size alone; only a write past the
    // end moves the position for the next append.
    if (offset + n > m_nFileSize) {
        m_nFileSize = offset + n;
    }
    return true;
}

// Truncates an existing file at path and closes whatever this object had open. Space for the
// header is reserved at once, so the first appended stream starts at offset 68; the real header
// comes with Finish.
bool CArchiveFile::Create(const char* path, int headerValue) {
    Close();
    m_iHeaderValue = headerValue;
    m_pFile = sysFopen(path, "w+b");
    if (!m_pFile) {
        return false;
    }
    m_iHeaderSize = kHeaderV2;
    uint8_t header[kHeaderV2] = {};
    std::memcpy(header, kPlaceholder, std::strlen(kPlaceholder));
    return WriteAt(0, header, kHeaderV2) && std::fflush(m_pFile) == 0;
}

// m_Entries is as long as the capacity, and slots from m_iCount on are unused. Code that walks the
// entries must therefore stop at m_iCount.
bool CArchiveFile::Grow() {
    m_Entries.resize(static_cast<size_t>(m_iCapacity) + kGrowBy, ArchiveEntry{});
    m_iCapacity += kGrowBy;
    return true;
}

bool CArchiveFile::ReserveEntries(int n) {
    // Never shrinks, so entries in use are not cut off; asking for the present capacity succeeds
    // and changes nothing.
    if (n < m_iCapacity) {
        return false;
    }
    m_Entries.resize(static_cast<size_t>(n), ArchiveEntry{});
    m_iCapacity = n;
    return true;
}

// Adds a record; the archive takes over cachedStream (freed here when the entry cannot be added).
int CArchiveFile::AddEntry(const char* name, uint8_t* cachedStream, uint32_t packedSize,
                           uint32_t unpackedSize) {
    if (!validName(name) || m_iCount == INT_MAX) {
        delete[] cachedStream;
        return -1;
    }
    if (m_iCount >= m_iCapacity) {
        Grow();
    }
    // Taken after Grow, because resizing the vector may move the entries and would leave an
    // earlier reference dangling.
    ArchiveEntry& entry = m_Entries[m_iCount];
    entry = ArchiveEntry{};
    std::strcpy(entry.szName, name);
    entry.nPackedSize = packedSize;
    entry.nUnpackedSize = unpackedSize;
    entry.pCachedData = cachedStream;
    NamesChanged();
    return m_iCount++;
}

int CArchiveFile::AppendStream(const char* name, const uint8_t* stream, uint32_t packedSize,
                               uint32_t unpackedSize) {
    // Remembered before WriteAt moves m_nFileSize to the end of the new stream.
    uint64_t offset = m_nFileSize;
    // The name is tested before anything is written, so a bad one leaves no unreferenced bytes in
    // the file. The record itself exists only in memory until Finish writes the directory.
    if (!validName(name) || !m_pFile || offset + packedSize > kMaxOffset ||
        !WriteAt(offset, stream, packedSize)) {
        return -1;
    }
    int index = AddEntry(name, nullptr, packedSize, unpackedSize);
    if (index >= 0) {
        m_Entries[index].nDataOffset = static_cast<uint32_t>(offset);
    }
    return index;
}

int CArchiveFile::Append(const char* name, const void* data, uint32_t size) {
    if (!m_pFile || m_bReadOnly) {
        return -1;
    }
    uint32_t packedSize = 0;
    uint8_t* stream = compressBuffer(data, size, &packedSize);
    if (!stream) {
        return -1;
    }
    int index = AppendStream(name, stream, packedSize, size);
    // AppendStream has written the bytes and keeps no pointer to them, unlike AddEntry, which
    // takes its stream over.
    delete[] stream;
    return index;
}

// Writes every record at offset end (noting where each lies) and moves end past the directory.
bool CArchiveFile::WriteDirectory(FILE* file, uint64_t& end) {
    std::vector<uint8_t> directory;
    for (int i = 0; i < m_iCount; ++i) {
        ArchiveEntry& entry = m_Entries[i];
        // The position is worked out from the records gathered so far, as the whole directory goes
        // out in a single write afterwards.
        uint64_t recordOffset = end + directory.size();
        if (recordOffset > kMaxOffset) {
            return false;
        }
        entry.nRecordOffset = static_cast<uint32_t>(recordOffset);
        appendRecord(directory, entry, entry.nDataOffset);
    }
    if (!writeAll(file, end, directory.data(), directory.size())) {
        return false;
    }
    end += directory.size();
    return true;
}

// Completes an archive and closes it whether or not that succeeded, so the object is empty
// afterwards and needs Open or Create before it is used again.
bool CArchiveFile::Finish() {
    bool ok = m_pFile && !m_bReadOnly;
    // Entries added in memory have no stream in the file yet: they go after the others.
    for (int i = 0; ok && i < m_iCount; ++i) {
        ArchiveEntry& entry = m_Entries[i];
        if (entry.pCachedData) {
            uint64_t offset = m_nFileSize;
            ok = offset + entry.nPackedSize <= kMaxOffset &&
                 WriteAt(offset, entry.pCachedData, entry.nPackedSize);
            entry.nDataOffset = static_cast<uint32_t>(offset);
        }
    }
    uint64_t end = m_nFileSize;
    uint8_t header[kHeaderV2];
    if (ok) {
        // The directory starts at the present end of the file, after the last stream, so its
        // offset is known before the directory is written.
        buildHeader(header, kSignatureV2, static_cast<uint32_t>(end), static_cast<uint32_t>(m_iCount),
                    m_iHeaderValue);
        ok = end <= kMaxOffset && WriteAt(0, header, kHeaderV2) && WriteDirectory(m_pFile, end);
    }
    if (m_pFile) {
        // The flush stands first in the expression so that it runs even after an earlier failure.
        ok = std::fflush(m_pFile) == 0 && ok;
    }
    Close();
    return ok;
}

// Touches no file, so it also works on an archive that has never been opened. If the entry cannot
// be added, AddEntry frees the stream.
int CArchiveFile::AddFromMemory(const char* name, const void* data, uint32_t size) {
    if (!validName(name)) {
        return -1;
    }
    uint32_t packedSize = 0;
    uint8_t* stream = compressBuffer(data, size, &packedSize);
    return stream ? AddEntry(name, stream, packedSize, size) : -1;
}

int CArchiveFile::AddPacked(const char* name, uint32_t packedSize, const void* stream,
                            uint32_t unpackedSize) {
    if (!validName(name) || (!stream && packedSize > 0)) {
        return -1;
    }
    // The stream is copied and the caller keeps its own. At least one byte is allocated even for
    // an empty stream, because a non-null cached pointer is what marks an entry as held in memory.
    auto* copy = new (std::nothrow) uint8_t[packedSize ? packedSize : 1];
    if (!copy) {
        return -1;
    }
    if (packedSize > 0) {
        std::memcpy(copy, stream, packedSize);
    }
    return AddEntry(name, copy, packedSize, unpackedSize);
}

int CArchiveFile::AddFile(const char* name, const char* path) {
    CMemFile file;
    if (!file.LoadFile(path)) {
        return -1;
    }
    return AddFromMemory(name, file.GetData(), static_cast<uint32_t>(file.GetSize()));
}

// A null newName keeps the present name. The new stream is packed before the entry is touched, so
// a failure leaves the old content usable.
int CArchiveFile::Replace(int index, const char* newName, const void* data, uint32_t size) {
    if (!ValidIndex(index) || (newName && !validName(newName))) {
        return -1;
    }
    uint32_t packedSize = 0;
    uint8_t* stream = compressBuffer(data, size, &packedSize);
    if (!stream) {
        return -1;
    }
    ArchiveEntry& entry = m_Entries[index];
    delete[] entry.pCachedData;
    entry.pCachedData = stream;
    entry.nPackedSize = packedSize;
    entry.nUnpackedSize = size;
    // The old offset no longer applies: PackedStream prefers the cached stream, and SaveAs or
    // Finish assigns a new place.
    entry.nDataOffset = 0;
    if (newName) {
        std::memset(entry.szName, 0, sizeof(entry.szName));
        std::strcpy(entry.szName, newName);
        NamesChanged();
    }
    return index;
}

// Indices above the removed one drop by one, so a caller removing several entries should go from
// the highest down. The bytes in the file stay until the archive is saved anew.
int CArchiveFile::Remove(int index) {
    if (!ValidIndex(index)) {
        return 0;
    }
    delete[] m_Entries[index].pCachedData;
    m_Entries.erase(m_Entries.begin() + index);
    // Puts an unused slot at the end so that the vector's length still equals m_iCapacity.
    m_Entries.push_back(ArchiveEntry{});
    --m_iCount;
    NamesChanged();
    return 1;
}

void CArchiveFile::StripDirectories() {
    for (int i = 0; i < m_iCount; ++i) {
        char* name = m_Entries[i].szName;
        const char* base = pathFileName(name);
        // Source and destination overlap within the same buffer, which memcpy does not allow.
        // Stripping can make names equal: of "a\x.txt" and "b\x.txt", Find then returns only the
        // first.
        std::memmove(name, base, std::strlen(base) + 1);
    }
    NamesChanged();
}

// After SaveAs the entries' offsets describe the new file, so the archive continues on it.
bool CArchiveFile::SwitchToFile(const char* nativePath) {
    // The old view and handle still refer to the previous file even if it had the same path, since
    // renaming put a different file there.
    m_View.close();
    m_bUnflushed = false;
    if (m_pFile) {
        std::fclose(m_pFile);
    }
    m_bReadOnly = false;
    m_pFile = std::fopen(nativePath, "r+b");
    if (!m_pFile) {
        m_pFile = std::fopen(nativePath, "rb");
        m_bReadOnly = true;
    }
    MapView(nativePath);
    return m_pFile != nullptr;
}

int CArchiveFile::SaveAs(int headerValue, const char* path, ArchiveProgressCallback progress, void* user) {
    // Written under a temporary name and renamed at the end, so that saving over the open archive
    // itself never truncates the streams still to be copied.
    std::string target = sysResolvePath(path);
    // Lying beside the target keeps both names on one file system, which rename needs.
    std::string temporary = target + ".saving";
    FILE* out = std::fopen(temporary.c_str(), "w+b");
    if (!out) {
        report(progress, user, ARCHIVE_PROGRESS_CANNOT_CREATE, reinterpret_cast<uintptr_t>(path));
        return -1;
    }
    uint64_t packedSum = 0;
    uint64_t unpackedSum = 0;
    for (int i = 0; i < m_iCount; ++i) {
        packedSum += m_Entries[i].nPackedSize;
        unpackedSum += m_Entries[i].nUnpackedSize;
    }
    // The progress codes run in order: 1 with the totals, 2 before and 3 after each entry, 4
    // before the directory and 5 after success. A failed save ends without code 5.
    report(progress, user, 1, static_cast<uintptr_t>(m_iCount), packedSum, unpackedSum);
    uint8_t header[kHeaderV2];
    // This first header only takes up its space with a directory offset of 0; it is written again
    // once the offset is known.
    buildHeader(header, kSignatureV2, 0, static_cast<uint32_t>(m_iCount), headerValue);
    bool ok = writeAll(out, 0, header, kHeaderV2);
    std::vector<uint32_t> offsets(static_cast<size_t>(m_iCount));
    uint64_t end = kHeaderV2;
    for (int i = 0; ok && i < m_iCount; ++i) {
        const ArchiveEntry& entry = m_Entries[i];
        report(progress, user, 2, static_cast<uintptr_t>(i), entry.nPackedSize, entry.nUnpackedSize);
        const uint8_t* stream = PackedStream(entry);
        ok = stream && end + entry.nPackedSize <= kMaxOffset && writeAll(out, end, stream, entry.nPackedSize);
        // Streams are packed without gaps behind the header: two entries of 100 and 50 bytes get
        // offsets 68 and 168, and the directory starts at 218.
        offsets[i] = static_cast<uint32_t>(end);
        end += entry.nPackedSize;
        report(progress, user, 3, static_cast<uintptr_t>(i), entry.nPackedSize, entry.nUnpackedSize);
    }
    // PackedStream needed the old offsets while copying, so they are replaced only now. The copy
    // allows them to be restored, since after a failure the archive goes on with its old file.
    std::vector<ArchiveEntry> previous(m_Entries.begin(), m_Entries.begin() + m_iCount);
    for (int i = 0; i < m_iCount; ++i) {
        m_Entries[i].nDataOffset = offsets[i];
    }
    // WriteDirectory moves end past the directory, so its start is saved for the final header.
    uint64_t directoryOffset = end;
    if (ok) {
        report(progress, user, 4, static_cast<uintptr_t>(m_iCount));
        ok = directoryOffset <= kMaxOffset && WriteDirectory(out, end);
    }
    if (ok) {
        buildHeader(header, kSignatureV2, static_cast<uint32_t>(directoryOffset),
                    static_cast<uint32_t>(m_iCount), headerValue);
        ok = writeAll(out, 0, header, kHeaderV2);
    }
    // Closing can reveal a write error that was held back by buffering, so its result counts, and
    // it must come before the rename puts the file in place.
    ok = std::fclose(out) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        std::remove(temporary.c_str());
        for (int i = 0; i < m_iCount; ++i) {
            m_Entries[i].nDataOffset = previous[i].nDataOffset;
            m_Entries[i].nRecordOffset = previous[i].nRecordOffset;
        }
        logDebug("Archive %s: saving failed\n", path);
        return -1;
    }
    // The save itself has succeeded by now, so a failed reopening is only logged and the count is
    // still returned.
    if (!SwitchToFile(target.c_str())) {
        logDebug("Archive %s: saved but cannot be opened again\n", path);
    }
    m_iHeaderSize = kHeaderV2;
    m_iHeaderValue = headerValue;
    m_nFileSize = end;
    report(progress, user, 5);
    return m_iCount;
}

bool CArchiveFile::RewriteEntry(int index, const void* stream, uint32_t packedSize, uint32_t unpackedSize) {
    if (!ValidIndex(index) || !m_pFile || m_bReadOnly || (!stream && packedSize > 0)) {
        return false;
    }
    ArchiveEntry& entry = m_Entries[index];
    // Only an entry read from this file has a directory record to rewrite.
    if (entry.nRecordOffset < static_cast<uint32_t>(m_iHeaderSize) || m_iHeaderSize == 0) {
        return false;
    }
    // A cached entry has no usable place in the file yet, so its stream goes to the end.
    bool inFile = !entry.pCachedData && entry.nDataOffset >= static_cast<uint32_t>(m_iHeaderSize);
    // The old place is reused when the new stream fits: 400 bytes over 500 keep the offset, while
    // 600 bytes go to the end of the file and the old 500 stay behind unused.
    uint64_t offset = inFile && packedSize <= entry.nPackedSize ? entry.nDataOffset : m_nFileSize;
    if (offset + packedSize > kMaxOffset || !WriteAt(offset, stream, packedSize)) {
        return false;
    }
    // Only the first 12 bytes of the record change; the name length and name after them stay. The
    // stream is written first, so a record never refers to a stream at the file's end that has not
    // been written.
    uint8_t record[12];
    writeLeU32(record, packedSize);
    writeLeU32(record + 4, unpackedSize);
    writeLeU32(record + 8, static_cast<uint32_t>(offset));
    if (!WriteAt(entry.nRecordOffset, record, sizeof(record)) || std::fflush(m_pFile) != 0) {
        return false;
    }
    // The entry in memory changes only after the file has accepted both writes, so it keeps its
    // old values if one fails.
    delete[] entry.pCachedData;
    entry.pCachedData = nullptr;
    entry.nPackedSize = packedSize;
    entry.nUnpackedSize = unpackedSize;
    entry.nDataOffset = static_cast<uint32_t>(offset);
    return true;
}

int CArchiveFile::SetHeaderValue(int value) {
    // Only the second format has a field for the value; writing at 64 in the first would hit the
    // data behind its shorter header.
    if (GetVersion() != 2 || m_bReadOnly) {
        return 0;
    }
    // The file position is put back afterwards, so the patch does not disturb whoever reads on
    // from there.
    off_t position = ftello(m_pFile);
    uint8_t field[4];
    writeLeU32(field, static_cast<uint32_t>(value));
    bool ok = WriteAt(64, field, sizeof(field)) && std::fflush(m_pFile) == 0;
    if (position >= 0) {
        fseeko(m_pFile, position, SEEK_SET);
    }
    if (!ok) {
        return 0;
    }
    m_iHeaderValue = value;
    return 1;
}

// Returns a copy that the caller frees with delete[], because the pointer from PackedStream may
// change with the next read. Both sizes are optional and are set only on success.
uint8_t* CArchiveFile::ReadPacked(int index, uint32_t* packedSize, uint32_t* unpackedSize) {
    if (!ValidIndex(index)) {
        return nullptr;
    }
    const ArchiveEntry& entry = m_Entries[index];
    const uint8_t* stream = PackedStream(entry);
    if (!stream) {
        return nullptr;
    }
    auto* copy = new (std::nothrow) uint8_t[entry.nPackedSize ? entry.nPackedSize : 1];
    if (!copy) {
        return nullptr;
    }
    std::memcpy(copy, stream, entry.nPackedSize);
    if (packedSize) {
        *packedSize = entry.nPackedSize;
    }
    if (unpackedSize) {
        *unpackedSize = entry.nUnpackedSize;
    }
    return copy;
}

int archiveConvert(const char* source, const char* target, int headerValue) {
    std::string sourcePath = sysResolvePath(source);
    std::string targetPath = sysResolvePath(target);
    // Creating the target would truncate the source before a single entry is copied.
    if (sameFile(sourcePath, targetPath)) {
        logDebug("archiveConvert: %s and %s are the same file\n", source, target);
        return 0;
    }
    CArchiveFile from;
    if (from.Open(source) < 0) {
        return 0;
    }
    // A headerValue of -1 means that the source's own value is taken over. A first-format source
    // has none and gets 65536.
    int value = headerValue != -1 ? headerValue : (from.GetVersion() == 1 ? 65536 : from.GetHeaderValue());
    CArchiveFile to;
    bool ok = to.Create(target, value);
    for (int i = 0; ok && i < from.GetCount(); ++i) {
        const ArchiveEntry& entry = from.m_Entries[i];
        const uint8_t* stream = from.PackedStream(entry);
        // The packed bytes are carried over as they are, so nothing is unpacked and a damaged
        // stream is not noticed here.
        ok = stream && to.AppendStream(entry.szName, stream, entry.nPackedSize, entry.nUnpackedSize) >= 0;
    }
    ok = ok && to.Finish();
    // Both are closed before the test, so that the removal below does not meet an open handle on
    // the target.
    from.Close();
    to.Close();
    if (!ok) {
        logDebug("archiveConvert: converting %s to %s failed\n", source, target);
        std::remove(targetPath.c_str());
        return 0;
    }
    return 1;
}

// The caller frees the result with delete[]. Null data is accepted only together with size 0, and
// packedSize may be null.
uint8_t* compressBuffer(const void* data, uint32_t size, uint32_t* packedSize) {
    if (!data && size > 0) {
        return nullptr;
    }
    // compressBound gives the worst case, which exceeds size for data that does not shrink.
    // Compress receives this as the room available and leaves the real length in the same
    // variable.
    uLongf capacity = compressBound(size);
    auto* stream = new (std::nothrow) uint8_t[capacity];
    if (!stream) {
        return nullptr;
    }
    // Gives the compressor a valid address for empty input, where data may be null.
    static const uint8_t empty = 0;
    // Archives are written entry by entry: one stream a thread serves them all.
    thread_local DeflateStream deflater(9);
    if (!deflater.Compress(size ? static_cast<const uint8_t*>(data) : &empty, size, stream, &capacity) ||
        capacity > UINT32_MAX) {
        delete[] stream;
        return nullptr;
    }
    if (packedSize) {
        *packedSize = static_cast<uint32_t>(capacity);
    }
    return stream;
}

// Needs the unpacked size from the caller, as the stream does not state it. Unlike LoadEntry it
// adds no spare bytes after the data.
uint8_t* uncompressBuffer(const void* stream, uint32_t packedSize, uint32_t unpackedSize) {
    if (!stream || static_cast<uint64_t>(unpackedSize) > packedSize * kMaxInflateRatio + kMaxInflateRatio) {
        return nullptr;
    }
    auto* buffer = new (std::nothrow) uint8_t[unpackedSize ? unpackedSize : 1];
    if (!buffer) {
        return nullptr;
    }
    uLongf length = unpackedSize;
    if (uncompress(buffer, &length, static_cast<const Bytef*>(stream), packedSize) != Z_OK) {
        delete[] buffer;
        return nullptr;
    }
    // Clears the tail when the stream holds less than unpackedSize, so the caller never sees
    // uninitialised memory.
    std::memset(buffer + length, 0, unpackedSize - length);
    return buffer;
}
