/*
 * Reads and writes chunk files through one cursor-driven memory file or one output stream. An
 * opening call first closes what was held, then CheckMagic leaves the cursor at the first chunk,
 * and ReadChunk or ReadChunkInto steps over one chunk per call. For writing, CreateInMemory pairs
 * with AppendChunk and SaveWithHeader, CreateSized with PutChunk and SaveAndClose, CreateStream
 * with WriteChunk and CloseStream. The pairs must not be mixed: CreateSized stores the magic in
 * its buffer, while SaveWithHeader writes the magic itself.
 */
#include "engine/ChunkFile.h"

#include "engine/MemFile.h"
#include "platform/sys/SysPath.h"

#include <climits>
#include <cstring>

namespace {

constexpr uint8_t kMagic[4] = {'M', 'P', 'P', 0};
constexpr uint8_t kTag[4] = {'C', 'H', 'N', 'K'};
constexpr int kChunkHeader = 12;

// Shifts the integers out low byte first, so the layout does not depend on the host: size 0x0102
// becomes 02 01 00 00.
void buildChunkHeader(uint8_t* header, uint32_t id, uint32_t size) {
    std::memcpy(header, kTag, 4);
    for (int i = 0; i < 4; ++i) {
        header[4 + i] = static_cast<uint8_t>(id >> (8 * i));
        header[8 + i] = static_cast<uint8_t>(size >> (8 * i));
    }
}

} // namespace

CChunkFile::~CChunkFile() {
    Close();
}

int CChunkFile::Close() {
    if (m_bOwns) {
        delete m_pMemFile;
    }
    m_pMemFile = nullptr;
    // The stream's result is dropped here; a caller that must know whether the last bytes reached
    // the disk calls CloseStream itself.
    CloseStream();
    return 1;
}

// Checks the magic at the start of the memory file and leaves the cursor after it. On a wrong magic
// the memory file is dropped (deleted when owned) and the owns flag cleared.
int CChunkFile::CheckMagic() {
    uint8_t magic[4];
    if (m_pMemFile->Seek(0, 0) == 0 && m_pMemFile->Read(magic, 4) == 4 &&
        std::memcmp(magic, kMagic, 4) == 0) {
        return 1;
    }
    if (m_bOwns) {
        delete m_pMemFile;
    }
    m_pMemFile = nullptr;
    m_bOwns = 0;
    return 0;
}

int CChunkFile::OpenMapped(const char* path) {
    Close();
    m_bOwns = 1;
    m_pMemFile = new CMemFile;
    if (!m_pMemFile->OpenReadWrite(path)) {
        m_pMemFile->Close();
    }
    // A failed open needs no branch of its own: the magic cannot be read then, so CheckMagic drops
    // the memory file and returns 0.
    return CheckMagic();
}

int CChunkFile::OpenFile(const char* path) {
    Close();
    m_bOwns = 1;
    m_pMemFile = new CMemFile;
    m_pMemFile->LoadFile(path);
    return CheckMagic();
}

int CChunkFile::Attach(CMemFile* file) {
    Close();
    m_bOwns = 0;
    m_pMemFile = file;
    return file ? CheckMagic() : 0;
}

bool CChunkFile::ReadHeader(uint32_t& id, uint32_t& size) {
    uint8_t tag[4];
    // The length test comes first, so fewer than 12 remaining bytes count as the end and leave the
    // cursor where it is.
    if (!m_pMemFile || m_pMemFile->GetRemaining() < kChunkHeader || m_pMemFile->Read(tag, 4) != 4 ||
        std::memcmp(tag, kTag, 4) != 0) {
        return false;
    }
    return m_pMemFile->ReadUInt32(id) && m_pMemFile->ReadUInt32(size);
}

// The pointer leads into the memory file's own buffer, so it is usable only while that file stays
// open. Id and size may each be null.
uint8_t* CChunkFile::ReadChunk(uint32_t* id, uint32_t* size) {
    uint32_t chunkId = 0;
    uint32_t chunkSize = 0;
    if (!ReadHeader(chunkId, chunkSize)) {
        return nullptr;
    }
    if (id) {
        *id = chunkId;
    }
    if (size) {
        *size = chunkSize;
    }
    uint8_t* data = m_pMemFile->GetCursor();
    // A size that runs past the end of the data ends the reading.
    if (chunkSize > static_cast<uint32_t>(m_pMemFile->GetRemaining())) {
        // Leaves the cursor at the end, so the next call finds no room for a header and returns
        // null too.
        m_pMemFile->Seek(0, 0);
        m_pMemFile->Skip(m_pMemFile->GetSize());
        return nullptr;
    }
    m_pMemFile->Skip(static_cast<int>(chunkSize));
    return data;
}

int CChunkFile::ReadChunkInto(uint32_t* id, CMemFile& target) {
    uint32_t chunkId = 0;
    uint32_t chunkSize = 0;
    if (!ReadHeader(chunkId, chunkSize) || chunkSize > static_cast<uint32_t>(m_pMemFile->GetRemaining())) {
        return 0;
    }
    if (id) {
        *id = chunkId;
    }
    // An empty chunk succeeds without touching the target.
    if (chunkSize == 0) {
        return 1;
    }
    int size = static_cast<int>(chunkSize);
    if (!target.Reserve(size) || target.Write(m_pMemFile->GetCursor(), size) != size) {
        return 0;
    }
    // Steps the target back to the start of the copied bytes, ready for reading.
    target.Skip(-size);
    m_pMemFile->Skip(size);
    return 1;
}

int CChunkFile::CreateInMemory() {
    Close();
    m_bOwns = 1;
    m_pMemFile = new CMemFile;
    m_pMemFile->Reset();
    return 1;
}

int CChunkFile::AppendChunkData(uint32_t id, const void* data, uint32_t size) {
    // Keeps header plus data within an int, the type the memory file counts in.
    if (!m_pMemFile || size > static_cast<uint32_t>(INT_MAX - kChunkHeader) || (!data && size > 0)) {
        return 0;
    }
    uint8_t header[kChunkHeader];
    buildChunkHeader(header, id, size);
    if (m_pMemFile->Append(header, kChunkHeader) != kChunkHeader) {
        return 0;
    }
    return size == 0 || m_pMemFile->Append(data, static_cast<int>(size)) == static_cast<int>(size) ? 1 : 0;
}

int CChunkFile::AppendChunk(uint32_t id, const CMemFile& data) {
    return AppendChunkData(id, data.GetData(), static_cast<uint32_t>(data.GetSize()));
}

int CChunkFile::SaveWithHeader(const char* path) {
    if (!m_pMemFile) {
        return 0;
    }
    FILE* file = sysFopen(path, "wb");
    if (!file) {
        return 0;
    }
    bool ok = std::fwrite(kMagic, 1, 4, file) == 4 && m_pMemFile->WriteToHandle(file);
    // fclose stands first so that the file is closed even after a failed write; its own failure,
    // such as a full disk, also makes the save fail.
    ok = std::fclose(file) == 0 && ok;
    return ok ? 1 : 0;
}

int CChunkFile::CreateSized(int chunkCount, int dataBytes) {
    Close();
    // Magic, headers and data: 2 chunks with 100 bytes in total need 4 + 24 + 100 = 128. The sum
    // is 64-bit so that large arguments are refused instead of wrapping.
    long long total = 4 + 12LL * chunkCount + dataBytes;
    if (chunkCount < 0 || dataBytes < 0 || total > INT_MAX) {
        return 0;
    }
    m_bOwns = 1;
    m_pMemFile = new CMemFile;
    m_pMemFile->Reset();
    if (!m_pMemFile->Reserve(static_cast<int>(total)) || m_pMemFile->Write(kMagic, 4) != 4) {
        Close();
        return 0;
    }
    return 1;
}

bool CChunkFile::PutChunkData(uint32_t id, const void* data, uint32_t size) {
    // The header's room is checked before it is subtracted, so the difference cannot wrap. With 20
    // bytes left, 8 bytes of data fit and 9 are refused.
    if (!m_pMemFile || m_pMemFile->GetRemaining() < kChunkHeader || (!data && size > 0) ||
        size > static_cast<uint32_t>(m_pMemFile->GetRemaining() - kChunkHeader)) {
        return false;
    }
    uint8_t header[kChunkHeader];
    buildChunkHeader(header, id, size);
    m_pMemFile->Write(header, kChunkHeader);
    return size == 0 || m_pMemFile->Write(data, static_cast<int>(size)) == static_cast<int>(size);
}

bool CChunkFile::PutChunk(uint32_t id, const CMemFile& data) {
    return PutChunkData(id, data.GetData(), static_cast<uint32_t>(data.GetSize()));
}

// Saves the bytes put so far (up to the cursor): room that was reserved but never filled holds no
// data and is not written.
int CChunkFile::SaveAndClose(const char* path) {
    if (!m_pMemFile) {
        return 0;
    }
    CMemFile filled;
    filled.Attach(m_pMemFile->GetData(), m_pMemFile->GetPosition(), false);
    int ok = filled.SaveToFile(path) ? 1 : 0;
    // Closing follows the save because it drops the buffer being saved; it happens even when the
    // save failed.
    Close();
    return ok;
}

int CChunkFile::CreateStream(const char* path) {
    Close();
    m_hFile = sysFopen(path, "wb");
    if (!m_hFile) {
        return 0;
    }
    if (std::fwrite(kMagic, 1, 4, m_hFile) != 4) {
        CloseStream();
        return 0;
    }
    return 1;
}

int CChunkFile::WriteChunkData(uint32_t id, const void* data, uint32_t size) {
    if (!m_hFile || (!data && size > 0)) {
        return 0;
    }
    uint8_t header[kChunkHeader];
    buildChunkHeader(header, id, size);
    bool ok = std::fwrite(header, 1, kChunkHeader, m_hFile) == kChunkHeader &&
              (size == 0 || std::fwrite(data, 1, size, m_hFile) == size);
    return ok ? 1 : 0;
}

int CChunkFile::WriteChunk(uint32_t id, const CMemFile& data) {
    return WriteChunkData(id, data.GetData(), static_cast<uint32_t>(data.GetSize()));
}

int CChunkFile::CloseStream() {
    if (!m_hFile) {
        return 1;
    }
    // fclose flushes buffered data, so a late write error shows up in this result.
    int ok = std::fclose(m_hFile) == 0 ? 1 : 0;
    m_hFile = nullptr;
    return ok;
}
