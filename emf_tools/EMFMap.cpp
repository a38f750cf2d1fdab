/*
 * Opens a terrain map and streams its segments around the viewer. Open works in stages (archives,
 * header and names, segment table, textures, derived hook), each relying on the one before. From
 * then on SetPosition drives the streaming: when the viewer enters another segment, StreamAround
 * loads or refreshes the square around it and AgeSegments drops what has gone unrefreshed for
 * several passes. The table finds a segment by index while the loaded list is walked for ageing
 * and freeing, so loading and unloading must keep the two in step.
 */
#include "emf_tools/EMFMap.h"

#include "emf_tools/EMFErrors.h"
#include "emf_tools/EMFSegment.h"
#include "emf_tools/EMFTexture.h"
#include "emf_tools/EMFTools.h"
#include "engine/MemFile.h"
#include "platform/sys/WinTypes.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

// Viewer coordinates before the first position: -1e37.
constexpr float kNoPosition = std::bit_cast<float>(0xFCF0BDC2u);
// Half a segment added to the view distance for the streaming square.
constexpr float kStreamMargin = 25.0f;

} // namespace

CEMFMap::CEMFMap() : m_vPosition{kNoPosition, kNoPosition, kNoPosition} {}

// Segments are held by raw pointers and need freeing here. OnClose cannot be run from this place:
// in a base destructor the call would no longer reach the derived class.
CEMFMap::~CEMFMap() {
    FreeSegments();
}

std::unique_ptr<CEMFSegment> CEMFMap::CreateSegment() {
    return std::make_unique<CEMFSegment>();
}

// Objects are made through these virtual functions so that a derived map can put its own types
// into the table and the texture list, and later cast them back.
std::unique_ptr<CEMFTexture> CEMFMap::CreateTexture() {
    return std::make_unique<CEMFTexture>();
}

int CEMFMap::Open(const char* basePath) {
    if (!basePath) {
        return EMFERR_NULL_PARAMATER;
    }
    if (m_bOpened) {
        Close();
    }
    // Set before anything can fail, so that the next Open cleans up after a half-finished one
    // through Close.
    m_bOpened = true;
    int code = OpenArchives(basePath);
    if (code == EMF_OK) {
        code = ReadMainEntry();
    }
    if (code != EMF_OK) {
        return code;
    }
    // CheckHeader has already refused a segment size of zero, so the division is defined. With a
    // size of 50 the factor is 0.02, and x = 120 lies at cell coordinate 2.4.
    m_fInvSegmentSize = 1.0f / static_cast<float>(m_Header.nSegmentSize);
    m_SegmentTable.assign(m_Header.nSegments, nullptr);
    code = CreateTextures();
    if (code != EMF_OK) {
        emfError("memory for textures could not be allocated !\n");
        return code;
    }
    code = OnOpen();
    if (code != EMF_OK) {
        emfError("failed to open map in virtual code !\n");
        return code;
    }
    emfTrace(":: info :: map %s opened succesfully !\n", basePath);
    return EMF_OK;
}

int CEMFMap::OpenArchives(const char* basePath) {
    struct ArchiveToOpen {
        CArchiveFile* archive;
        const char* extension;
        const char* failure;
    };
    const ArchiveToOpen archives[] = {
        {&m_MapArchive, ".gm", "map archive %s could not be opened !\n"},
        {&m_TexturesArchive, ".gt", "textures archive %s could not be opened !\n"},
        {&m_LiquidsArchive, ".gl", "liquids archive %s could not be opened !\n"},
    };
    // The first archive that fails ends the loop, and those opened before it stay open until
    // Close. An empty path counts as a failure as well.
    for (const ArchiveToOpen& entry : archives) {
        char path[MAX_PATH];
        emfMakePath(path, sizeof(path), basePath, nullptr, nullptr, nullptr, entry.extension);
        if (path[0] == '\0' || entry.archive->Open(path) < 0) {
            emfError(entry.failure, path);
            return EMFERR_ARCHIVE_COULD_NOT_BE_OPENED;
        }
    }
    return EMF_OK;
}

int CEMFMap::ReadMainEntry() {
    CMemFile file;
    if (!m_MapArchive.LoadMemFile(file, ".main.")) {
        emfError("could not load main entry from map archive !\n");
        return EMFERR_FILE_NOT_FOUND;
    }
    EMFReader reader(file.GetData(), static_cast<size_t>(file.GetSize()));
    if (!emfReadMapHeader(reader, m_Header) || m_Header.dwMagic != EMF_MAP_MAGIC) {
        emfError("invalid .main. file format !\n");
        return EMFERR_INVALID_DATA_FORMAT;
    }
    int code = CheckHeader();
    if (code != EMF_OK) {
        return code;
    }
    // The names follow the header directly in the same entry. The reader compares the count with
    // the bytes left before multiplying, so an absurd count fails here and not in the copy below.
    const uint8_t* names = reader.array(m_Header.nTextures, EMF_TEXTURE_NAME_SIZE);
    if (!names) {
        emfError("main entry of %d bytes holds fewer than %u texture names !\n", file.GetSize(),
                 m_Header.nTextures);
        return EMFERR_INVALID_DATA_FORMAT;
    }
    // Names are later used in place as C strings, by the archive lookup and the log, so each needs
    // a zero within its own 128 bytes or reading would run into the next name.
    for (uint32_t t = 0; t < m_Header.nTextures; ++t) {
        if (!std::memchr(names + t * EMF_TEXTURE_NAME_SIZE, 0, EMF_TEXTURE_NAME_SIZE)) {
            emfError("texture name %u is not terminated !\n", t);
            return EMFERR_INVALID_DATA_FORMAT;
        }
    }
    m_TextureNames.assign(names, names + m_Header.nTextures * EMF_TEXTURE_NAME_SIZE);
    return EMF_OK;
}

// The grid must be a real one and every segment must have its entry after ".main.".
int CEMFMap::CheckHeader() const {
    const EMFMapHeader& h = m_Header;
    // Multiplied in 64 bits, since two large 32-bit sides could overflow and happen to match the
    // segment count.
    int64_t cells = static_cast<int64_t>(h.nColumns) * h.nRows;
    int64_t entries = m_MapArchive.GetCount();
    // Segment n lies in entry n + 1, so the archive needs more entries than there are cells: a 4 x
    // 3 grid needs at least 13.
    bool valid =
        h.nColumns > 0 && h.nRows > 0 && cells == h.nSegments && h.nSegmentSize > 0 && cells < entries;
    if (!valid) {
        emfError("invalid map grid: %d x %d segments, segment count %u, size %u, %lld archive entries !\n",
                 h.nColumns, h.nRows, h.nSegments, h.nSegmentSize, static_cast<long long>(entries));
        return EMFERR_INVALID_DATA_FORMAT;
    }
    return EMF_OK;
}

// Only looks up where each texture lies in the archive; no image is read here. One missing name
// fails the whole map.
int CEMFMap::CreateTextures() {
    m_Textures.reserve(m_Header.nTextures);
    for (uint32_t t = 0; t < m_Header.nTextures; ++t) {
        m_Textures.push_back(CreateTexture());
        const char* name = &m_TextureNames[t * EMF_TEXTURE_NAME_SIZE];
        int entry = m_TexturesArchive.Find(name);
        if (entry < 0) {
            emfError("texture %s was not found in textures archive !\n", name);
            return EMFERR_FILE_NOT_FOUND;
        }
        m_Textures.back()->m_nEntry = entry;
    }
    return EMF_OK;
}

int CEMFMap::Close() {
    // The derived clean-up comes first because it may still walk the textures, as the render map
    // does to free its water.
    OnClose();
    FreeSegments();
    for (std::unique_ptr<CEMFTexture>& texture : m_Textures) {
        texture->Release(this);
        texture.reset();
    }
    m_Textures.clear();
    m_Textures.shrink_to_fit();
    m_TextureNames.clear();
    m_TextureNames.shrink_to_fit();
    m_LiquidsArchive.Close();
    m_TexturesArchive.Close();
    m_MapArchive.Close();
    m_Header = EMFMapHeader{};
    m_fInvSegmentSize = 0.0f;
    m_bOpened = false;
    emfTrace(":: info :: map closed succesfully !\n");
    return EMF_OK;
}

void CEMFMap::FreeSegments() {
    for (CEMFSegment* segment : m_LoadedSegments) {
        segment->Unload();
        delete segment;
    }
    m_LoadedSegments.clear();
    m_LoadedSegments.shrink_to_fit();
    m_SegmentTable.clear();
    m_SegmentTable.shrink_to_fit();
    m_nLoadedGrowth = 64;
    // Forgetting the last segment makes the first SetPosition on the next map stream even if it
    // lands on the same index.
    m_iLastSegment = -1;
}

int CEMFMap::SetPosition(const EMFVec3& position) {
    m_vPosition = position;
    int index = SegmentIndexAt(position);
    if (index < 0) {
        return EMFERR_VALUE_OUT_OF_RANGE;
    }
    if (index == m_iLastSegment) {
        return EMF_OK;
    }
    // Noted before streaming, so moves within one segment start no further pass, whatever the
    // result of this one. Restream runs a pass regardless.
    m_iLastSegment = index;
    int code = StreamAround(position);
    if (code != EMF_OK) {
        return code;
    }
    // Ageing follows a complete pass; after a failed one no segment loses age.
    return AgeSegments();
}

int CEMFMap::Restream() {
    // Recognises the start value of -1e37 that the constructor stores. Any position below -100000
    // on either axis counts as not set.
    if (m_vPosition.x < -1e5f || m_vPosition.z < -1e5f) {
        return EMFERR_VALUE_OUT_OF_RANGE;
    }
    int code = StreamAround(m_vPosition);
    if (code != EMF_OK) {
        return code;
    }
    return AgeSegments();
}

CEMFSegment* CEMFMap::LoadSegment(int index) {
    if (index < 0 || index >= SegmentCount()) {
        emfError("segment number out of range (%d of %d) during segments load !\n", index, SegmentCount());
        return nullptr;
    }
    if (m_SegmentTable[index]) {
        return m_SegmentTable[index];
    }
    CMemFile file;
    if (!m_MapArchive.LoadMemFileAt(file, index + 1)) {
        emfError("could not load %d-th segment from archive at index %d !\n", index, index + 1);
        return nullptr;
    }
    // The unique_ptr keeps the segment until Load has succeeded, so a failed one is deleted on
    // return and never reaches the table or the list. Map and number are set beforehand so that
    // Load can use them.
    std::unique_ptr<CEMFSegment> segment = CreateSegment();
    segment->m_pMap = this;
    segment->m_nSegment = index;
    int code = segment->Load(file);
    if (code != EMF_OK) {
        emfError("failed to load %d-th segment from file of size %d (error code: %d) !\n", index,
                 file.GetSize(), code);
        segment->Unload();
        return nullptr;
    }
    // From here the map owns the segment through its raw pointers. No age is given here;
    // StreamAround sets it after the call.
    CEMFSegment* loaded = segment.release();
    m_SegmentTable[index] = loaded;
    AppendLoaded(loaded);
    return loaded;
}

// Grows the room in doubling steps. With a first step of 100 the list has room for at least 100,
// then 300, then 700 segments.
void CEMFMap::AppendLoaded(CEMFSegment* segment) {
    if (m_LoadedSegments.size() == m_LoadedSegments.capacity()) {
        m_LoadedSegments.reserve(m_LoadedSegments.capacity() + m_nLoadedGrowth);
        m_nLoadedGrowth *= 2;
    }
    m_LoadedSegments.push_back(segment);
}

int CEMFMap::UnloadSegment(CEMFSegment*& segment) {
    if (!segment) {
        return EMFERR_NULL_PARAMATER;
    }
    uint32_t index = segment->m_Header.nIndex;
    if (index >= static_cast<uint32_t>(SegmentCount())) {
        return EMFERR_VALUE_OUT_OF_RANGE;
    }
    // Table and list must both let go of the pointer before the delete below, or a later lookup or
    // ageing pass would use freed memory.
    if (m_SegmentTable[index] == segment) {
        m_SegmentTable[index] = nullptr;
    }
    auto listed = std::find(m_LoadedSegments.begin(), m_LoadedSegments.end(), segment);
    if (listed != m_LoadedSegments.end()) {
        m_LoadedSegments.erase(listed);
    }
    segment->Unload();
    delete segment;
    segment = nullptr;
    return EMF_OK;
}

int CEMFMap::StreamAround(const EMFVec3& position) {
    if (SegmentCount() == 0) {
        return EMFERR_VALUE_OUT_OF_RANGE;
    }
    ++m_nStreamPasses;
    // With the default distance of 100 this is 125. For 50-unit segments and a viewer at x = 310
    // the square runs from 185 to 435, which is columns 3 to 8.
    float r = m_fViewDistance + kStreamMargin;
    int firstColumn, firstRow, lastColumn, lastRow;
    SegmentRange(position.x - r, position.z - r, firstColumn, firstRow);
    SegmentRange(position.x + r, position.z + r, lastColumn, lastRow);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            int index = column + row * m_Header.nColumns;
            CEMFSegment* segment = m_SegmentTable[index];
            if (!segment) {
                segment = LoadSegment(index);
            }
            if (!segment) {
                return EMFERR_SEGMENT_LOAD_FAILED;
            }
            // The extra one pays for the ageing that follows in the same pass. With a keep count
            // of 3 the age is set to 4 and drops to 3 at once; three passes that miss the segment
            // then take it to 0 and unload it.
            segment->m_iAge = m_nKeepCount + 1;
        }
    }
    return EMF_OK;
}

int CEMFMap::AgeSegments() {
    size_t i = 0;
    while (i < m_LoadedSegments.size()) {
        CEMFSegment* segment = m_LoadedSegments[i];
        if (--segment->m_iAge <= 0) {
            UnloadSegment(segment); // also takes it off the list: the walk stays at i
        } else {
            ++i;
        }
    }
    return EMF_OK;
}

int CEMFMap::SegmentIndexAt(const EMFVec3& position) const {
    if (SegmentCount() == 0) {
        return -1;
    }
    int column, row;
    SegmentRange(position.x, position.z, column, row);
    return column + row * m_Header.nColumns;
}

void CEMFMap::SegmentRange(float x, float z, int& column, int& row) const {
    // With no map open the header's counts are 0; raising them to 1 leaves the clamp a valid
    // range. On a map of 4 columns of 50 units, x = -30 gives column 0 and x = 900 gives column 3.
    column = emfClampedCell(x * m_fInvSegmentSize, std::max(m_Header.nColumns, 1));
    row = emfClampedCell(z * m_fInvSegmentSize, std::max(m_Header.nRows, 1));
}

const char* CEMFMap::TextureName(int index) const {
    if (m_TextureNames.empty()) {
        emfError("texture names not yet initialized !\n");
        return nullptr;
    }
    if (index < 0 || static_cast<uint32_t>(index) >= m_Header.nTextures) {
        emfError("invalid texture index specified (%d of %d) !\n", index,
                 static_cast<int>(m_Header.nTextures));
        return nullptr;
    }
    // Points into the name table itself, so the result is valid until Close clears the table.
    return &m_TextureNames[index * EMF_TEXTURE_NAME_SIZE];
}
