/*
 * Turns one binary segment entry into float and index arrays, and accepts it only if its counts,
 * indices and ranges agree. Load passes the rest of a memory file to Decode, which reads the
 * header, checks it, fills the arrays in stored order and then cross-checks them. The Read methods
 * share one EMFReader, so their call order is the layout of the entry. The Check methods change
 * nothing and log what they reject. m_pMap and m_nSegment must be set before decoding, because
 * positions and texture limits depend on them.
 */
#include "emf_tools/EMFSegment.h"

#include "emf_tools/EMFErrors.h"
#include "emf_tools/EMFMap.h"
#include "emf_tools/EMFTools.h"
#include "engine/MemFile.h"

namespace {

// value = a x range / 65535 + base, in the float steps of the stored format.
inline float dequantise(uint16_t a, float range, float base) {
    // Stored 0 gives base and 65535 gives about base + range. With range 50 and base 10, a stored
    // 13107 (a fifth of 65535) gives about 20.
    return static_cast<float>(a) * range * EMF_INV_65535 + base;
}

// An index equal to the count is already outside, and an empty array rejects any index.
bool below(uint16_t index, size_t count) {
    return index < count;
}

} // namespace

// The map pointer and the segment number stay, so the same object can be loaded again.
void CEMFSegment::Unload() {
    Clear();
    m_iAge = -1;
}

// Leaves m_iAge, m_pMap and m_nSegment alone, since Decode calls this just before it needs the
// last two.
void CEMFSegment::Clear() {
    m_Header = EMFSegmentHeader{};
    m_Faces = {};
    m_CollisionTriangles = {};
    m_ExtraPoints = {};
    m_Positions = {};
    m_Normals = {};
    // The sets form a fixed array of vectors, so each is emptied on its own. A set left over from
    // an earlier entry with more sets would otherwise survive the next decode.
    for (std::vector<EMFVec2>& set : m_UVs) {
        set = {};
    }
    m_Colours = {};
    m_Batches = {};
    m_nFaceCount = 0;
}

int CEMFSegment::Load(CMemFile& file) {
    const uint8_t* start = file.GetCursor();
    // A negative remainder becomes 0 here; cast directly to size_t it would turn into a huge size.
    size_t size = file.GetRemaining() > 0 ? static_cast<size_t>(file.GetRemaining()) : 0;
    return Decode(start, size);
}

int CEMFSegment::Decode(const uint8_t* data, size_t size) {
    // Tested before Clear, so a call without a map leaves the earlier contents as they were.
    if (!m_pMap) {
        emfError("segment has no map !\n");
        return EMFERR_NULL_PARAMATER;
    }
    Clear();
    EMFReader reader(data, size);
    if (!emfReadSegmentHeader(reader, m_Header)) {
        emfError("segment %d: entry of %zu bytes is shorter than its header !\n", m_nSegment, size);
        return EMFERR_INVALID_DATA_FORMAT;
    }
    if (m_Header.dwMagic != EMF_SEGMENT_MAGIC) {
        emfError("invalid segment file header format !\n");
        return EMFERR_INVALID_DATA_FORMAT;
    }
    // Has to pass before the arrays are read: the UV set count bounds the index into m_UVs, and
    // the segment number places the positions.
    int code = CheckHeader();
    if (code != EMF_OK) {
        return code;
    }
    // Kept as a member because ReadFaces sizes its array by it and the range and batch checks
    // compare against it.
    m_nFaceCount = m_Header.FaceCount();
    // The chain stops at the first array that does not fit, because later arrays would start at a
    // wrong offset. Arrays read up to then stay filled after a failure, so callers must go by the
    // return code and not by whether the arrays are empty.
    bool read = ReadPositions(reader) && ReadNormals(reader);
    for (int set = 0; read && set < m_Header.UVSetCount(); ++set) {
        read = ReadUVSet(reader, set);
    }
    read = read && ReadColours(reader) && ReadExtraPoints(reader) && ReadFaces(reader) &&
           ReadCollisionTriangles(reader) && ReadBatches(reader);
    if (!read) {
        emfError("segment %d: entry of %zu bytes is shorter than its counts !\n", m_nSegment, size);
        return EMFERR_INVALID_DATA_FORMAT;
    }
    // These checks compare against the sizes of the filled arrays, so they can only run once the
    // whole entry has been read.
    if (!CheckFaceIndices() || !CheckCollisionTriangles() || !CheckFaceRanges() || !CheckBatches()) {
        return EMFERR_INVALID_DATA_FORMAT;
    }
    return EMF_OK;
}

int CEMFSegment::CheckHeader() const {
    int uvSets = m_Header.UVSetCount();
    // The upper limit keeps ReadUVSet inside m_UVs, and at least one set is required.
    if (uvSets < 1 || uvSets > EMF_MAX_UV_SETS) {
        emfError("segment %d: invalid number of uv sets (%d) !\n", m_nSegment, uvSets);
        return EMFERR_INVALID_DATA_FORMAT;
    }
    // The range test comes first because the cast would turn an unset m_nSegment of -1 into
    // 0xFFFFFFFF, which a header could also hold. The message adds 1 because entries are numbered
    // one above their segment.
    if (m_nSegment < 0 || m_nSegment >= m_pMap->SegmentCount() ||
        m_Header.nIndex != static_cast<uint32_t>(m_nSegment)) {
        emfError("segment entry %d holds segment %u instead of %d !\n", m_nSegment + 1, m_Header.nIndex,
                 m_nSegment);
        return EMFERR_INVALID_DATA_FORMAT;
    }
    // The record count must be the sum of both kinds: 100 faces and 20 collision triangles need
    // exactly 120 records.
    if (m_Header.nCollisionRecords != m_Header.FaceCount() + m_Header.nCollisionTriangles) {
        emfError("segment %d: %u collision records for %d faces and %u collision triangles !\n", m_nSegment,
                 m_Header.nCollisionRecords, m_Header.FaceCount(), m_Header.nCollisionTriangles);
        return EMFERR_INVALID_DATA_FORMAT;
    }
    return EMF_OK;
}

bool CEMFSegment::ReadPositions(EMFReader& reader) {
    // Six bytes per position: three 16-bit values for x, y and z.
    const uint8_t* p = reader.array(m_Header.nPositions, 6);
    if (!p) {
        return false;
    }
    const CEMFMap& map = *m_pMap;
    int columns = map.m_Header.nColumns;
    float size = static_cast<float>(map.m_Header.nSegmentSize);
    // Segments are numbered row by row, so the remainder gives the column and the quotient the
    // row. With 4 columns and a segment size of 100, segment 6 starts at x 200 and z 100, and a
    // stored x of 65535 lands at about 300, the edge shared with segment 7.
    float x0 = static_cast<float>(m_nSegment % columns) * size;
    float z0 = static_cast<float>(m_nSegment / columns) * size;
    // Height is scaled between the segment's own lowest and highest values, while x and z span the
    // fixed segment size.
    float minY = m_Header.fMinY;
    float rangeY = m_Header.fMaxY - minY;
    m_Positions.resize(m_Header.nPositions);
    for (EMFVec3& position : m_Positions) {
        position.x = dequantise(readLeU16(p), size, x0);
        position.y = dequantise(readLeU16(p + 2), rangeY, minY);
        position.z = dequantise(readLeU16(p + 4), size, z0);
        p += 6;
    }
    return true;
}

bool CEMFSegment::ReadNormals(EMFReader& reader) {
    const uint8_t* p = reader.array(m_Header.nNormals, 3);
    if (!p) {
        return false;
    }
    m_Normals.resize(m_Header.nNormals);
    for (EMFVec3& normal : m_Normals) {
        // The byte is signed, so it must pass through int8_t: 0xFF means -1, where the plain
        // unsigned byte would give 255. The result is not normalised again.
        normal.x = static_cast<float>(static_cast<int8_t>(p[0])) * EMF_INV_127;
        normal.y = static_cast<float>(static_cast<int8_t>(p[1])) * EMF_INV_127;
        normal.z = static_cast<float>(static_cast<int8_t>(p[2])) * EMF_INV_127;
        p += 3;
    }
    return true;
}

bool CEMFSegment::ReadUVSet(EMFReader& reader, int set) {
    // Each set begins with its own four bounds, read in the order min u, min v, max u, max v. They
    // are there even if the set has no coordinates, so they are read before the count matters.
    float minU = reader.f32();
    float minV = reader.f32();
    float maxU = reader.f32();
    float maxV = reader.f32();
    const uint8_t* p = reader.array(m_Header.nUVs[set], 4);
    if (!p) {
        return false;
    }
    float rangeU = maxU - minU;
    float rangeV = maxV - minV;
    std::vector<EMFVec2>& coordinates = m_UVs[set];
    coordinates.resize(m_Header.nUVs[set]);
    for (EMFVec2& uv : coordinates) {
        uv.u = dequantise(readLeU16(p), rangeU, minU);
        uv.v = dequantise(readLeU16(p + 2), rangeV, minV);
        p += 4;
    }
    return true;
}

bool CEMFSegment::ReadColours(EMFReader& reader) {
    const uint8_t* p = reader.array(m_Header.nColours, 3);
    if (!p) {
        return false;
    }
    m_Colours.resize(m_Header.nColours);
    for (uint32_t& colour : m_Colours) {
        // Three stored bytes become an opaque ARGB value: 0x10, 0x20, 0x30 give 0xFF102030.
        colour =
            0xFF000000u | (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
        p += 3;
    }
    return true;
}

bool CEMFSegment::ReadExtraPoints(EMFReader& reader) {
    // Without extra points the entry has no bounds either. Reading six floats here would swallow
    // the start of the face array.
    if (m_Header.nExtraPoints == 0) {
        return true;
    }
    float minX = reader.f32();
    float minY = reader.f32();
    float minZ = reader.f32();
    float maxX = reader.f32();
    float maxY = reader.f32();
    float maxZ = reader.f32();
    const uint8_t* p = reader.array(m_Header.nExtraPoints, 6);
    if (!p) {
        return false;
    }
    m_ExtraPoints.resize(m_Header.nExtraPoints);
    for (EMFVec3& point : m_ExtraPoints) {
        point.x = dequantise(readLeU16(p), maxX - minX, minX);
        point.y = dequantise(readLeU16(p + 2), maxY - minY, minY);
        point.z = dequantise(readLeU16(p + 4), maxZ - minZ, minZ);
        p += 6;
    }
    return true;
}

bool CEMFSegment::ReadFaces(EMFReader& reader) {
    int uvSets = m_Header.UVSetCount();
    // The record grows with the number of UV sets, so the stride is only known at run time. It has
    // to match the fixed offsets used in the loop below.
    size_t faceSize = EMF_FACE_BASE_SIZE + EMF_FACE_UV_SIZE * uvSets;
    const uint8_t* p = reader.array(m_nFaceCount, faceSize);
    if (!p) {
        return false;
    }
    // Value-initialised faces leave the UV indices of absent sets at 0.
    m_Faces.assign(m_nFaceCount, EMFFace{});
    for (EMFFace& face : m_Faces) {
        face.dwFlags = readLeU32(p);
        for (int corner = 0; corner < 3; ++corner) {
            // The three corners of one attribute lie together: positions from byte 4, normals from
            // 10, colours from 16, then 6 bytes per UV set from 22. Corner 2 of set 1 is therefore
            // at 22 + 6 + 4 = 32.
            face.wPosition[corner] = readLeU16(p + 4 + 2 * corner);
            face.wNormal[corner] = readLeU16(p + 10 + 2 * corner);
            face.wColour[corner] = readLeU16(p + 16 + 2 * corner);
            for (int set = 0; set < uvSets; ++set) {
                face.wUV[set][corner] = readLeU16(p + 22 + 6 * set + 2 * corner);
            }
        }
        p += faceSize;
    }
    return true;
}

bool CEMFSegment::ReadCollisionTriangles(EMFReader& reader) {
    if (m_Header.nCollisionTriangles == 0) {
        return true;
    }
    const uint8_t* p = reader.array(m_Header.nCollisionTriangles, EMF_COLLISION_TRIANGLE_SIZE);
    if (!p) {
        return false;
    }
    m_CollisionTriangles.resize(m_Header.nCollisionTriangles);
    for (EMFCollisionTriangle& triangle : m_CollisionTriangles) {
        triangle.dwFlags = readLeU32(p);
        for (int corner = 0; corner < 3; ++corner) {
            // These indices point into m_ExtraPoints and not into m_Positions;
            // CheckCollisionTriangles tests them against that array.
            triangle.wPoint[corner] = readLeU16(p + 4 + 2 * corner);
        }
        p += EMF_COLLISION_TRIANGLE_SIZE;
    }
    return true;
}

bool CEMFSegment::ReadBatches(EMFReader& reader) {
    const uint8_t* p = reader.array(m_Header.nBatches, EMF_BATCH_SIZE);
    if (!p) {
        return false;
    }
    m_Batches.resize(m_Header.nBatches);
    for (EMFBatch& batch : m_Batches) {
        batch.dwFlags = readLeU32(p);
        // The cast makes a stored 0xFFFF into -1, which CheckBatches accepts as "no second
        // texture" but refuses for the first one.
        batch.nFirstTexture = static_cast<int16_t>(readLeU16(p + 4));
        batch.nSecondTexture = static_cast<int16_t>(readLeU16(p + 6));
        batch.wUnused = readLeU16(p + 8);
        batch.nFaces = readLeU16(p + 10);
        p += EMF_BATCH_SIZE;
    }
    return true;
}

bool CEMFSegment::CheckFaceIndices() const {
    int uvSets = m_Header.UVSetCount();
    for (size_t f = 0; f < m_Faces.size(); ++f) {
        const EMFFace& face = m_Faces[f];
        bool valid = true;
        for (int corner = 0; corner < 3; ++corner) {
            valid = valid && below(face.wPosition[corner], m_Positions.size()) &&
                    below(face.wNormal[corner], m_Normals.size()) &&
                    below(face.wColour[corner], m_Colours.size());
            // Only the sets in the header are tested; the vectors of absent sets are empty and
            // would fail any index.
            for (int set = 0; set < uvSets; ++set) {
                valid = valid && below(face.wUV[set][corner], m_UVs[set].size());
            }
        }
        if (!valid) {
            emfError("segment %d: face %zu indexes past its arrays !\n", m_nSegment, f);
            return false;
        }
    }
    return true;
}

bool CEMFSegment::CheckCollisionTriangles() const {
    for (size_t t = 0; t < m_CollisionTriangles.size(); ++t) {
        const EMFCollisionTriangle& triangle = m_CollisionTriangles[t];
        for (uint16_t point : triangle.wPoint) {
            if (!below(point, m_ExtraPoints.size())) {
                emfError("segment %d: collision triangle %zu indexes point %u of %zu !\n", m_nSegment, t,
                         point, m_ExtraPoints.size());
                return false;
            }
        }
    }
    return true;
}

bool CEMFSegment::CheckFaceRanges() const {
    const EMFSegmentHeader& h = m_Header;
    // Opaque faces must come first. The alpha and liquid ranges are only kept within the face
    // array here; CheckBatchRange later ties each range to its batches. With 100 faces, a range of
    // 80+20 passes and 81+20 fails.
    bool valid = h.nFirstOpaqueFace == 0 && h.nFirstAlphaFace + h.nAlphaFaces <= m_nFaceCount &&
                 h.nFirstLiquidFace + h.nLiquidFaces <= m_nFaceCount;
    if (!valid) {
        emfError("segment %d: face ranges (opaque %u+%u, alpha %u+%u, liquid %u+%u) exceed %d faces !\n",
                 m_nSegment, h.nFirstOpaqueFace, h.nOpaqueFaces, h.nFirstAlphaFace, h.nAlphaFaces,
                 h.nFirstLiquidFace, h.nLiquidFaces, m_nFaceCount);
    }
    return valid;
}

bool CEMFSegment::CheckBatches() const {
    int textures = static_cast<int>(m_pMap->m_Header.nTextures);
    int faces = 0;
    int sortedFaces = 0;
    for (size_t b = 0; b < m_Batches.size(); ++b) {
        const EMFBatch& batch = m_Batches[b];
        // A second texture is accepted only if the segment has a second UV set to map it with.
        bool secondValid =
            batch.nSecondTexture == -1 ||
            (batch.nSecondTexture >= 0 && batch.nSecondTexture < textures && m_Header.UVSetCount() >= 2);
        if (batch.nFirstTexture < 0 || batch.nFirstTexture >= textures || !secondValid) {
            emfError("segment %d: batch %zu names textures %d and %d of %d !\n", m_nSegment, b,
                     batch.nFirstTexture, batch.nSecondTexture, textures);
            return false;
        }
        // An empty batch would change neither sum below, so the totals alone would not reveal it.
        if (batch.nFaces == 0) {
            emfError("segment %d: batch %zu has no faces !\n", m_nSegment, b);
            return false;
        }
        faces += batch.nFaces;
        if (batch.dwFlags & EMF_BATCH_SORTED) {
            sortedFaces += batch.nFaces;
        }
    }
    // Batches must use up the faces exactly. Two batches of 10 and 20 faces, the second flagged as
    // sorted, need a face count of 30 and a sorted count of 20.
    if (faces != m_nFaceCount || sortedFaces != m_Header.nSortedFaces) {
        emfError("segment %d: batches hold %d faces (%d sorted) of %d (%u sorted) !\n", m_nSegment, faces,
                 sortedFaces, m_nFaceCount, m_Header.nSortedFaces);
        return false;
    }
    const EMFSegmentHeader& h = m_Header;
    return CheckBatchRange("opaque", h.nFirstOpaqueBatch, h.nOpaqueBatches, 0, h.nOpaqueFaces) &&
           CheckBatchRange("alpha", h.nFirstAlphaBatch, h.nAlphaBatches, h.nFirstAlphaFace, h.nAlphaFaces) &&
           CheckBatchRange("liquid", h.nFirstLiquidBatch, h.nLiquidBatches, h.nFirstLiquidFace,
                           h.nLiquidFaces);
}

// The batches of one kind's range must cover exactly that kind's faces.
bool CEMFSegment::CheckBatchRange(const char* kind, int firstBatch, int batchCount, int firstFace,
                                  int faceCount) const {
    // A range past the last batch clears valid, which also keeps the loop below from indexing
    // outside m_Batches.
    bool valid = firstBatch + batchCount <= static_cast<int>(m_Batches.size());
    int start = 0;
    int covered = 0;
    // Batches hold only face counts, so the first face of a range is the sum of the batches before
    // it. With batches of 10, 20 and 5 faces, range 1+2 starts at face 10 and covers 25.
    for (int b = 0; valid && b < firstBatch + batchCount; ++b) {
        if (b < firstBatch) {
            start += m_Batches[b].nFaces;
        } else {
            covered += m_Batches[b].nFaces;
        }
    }
    // A kind without batches must have no faces; its first face is then not compared.
    if (batchCount == 0) {
        valid = valid && faceCount == 0;
    } else {
        valid = valid && start == firstFace && covered == faceCount;
    }
    if (!valid) {
        emfError("segment %d: %s batches %d+%d do not cover faces %d+%d !\n", m_nSegment, kind, firstBatch,
                 batchCount, firstFace, faceCount);
    }
    return valid;
}
