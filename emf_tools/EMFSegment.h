#pragma once
// A segment of the terrain map: one "ESF1" entry of the map archive parsed into arrays. Render and
// game segments derive from it and call its Load and Unload from theirs.

#include "emf_tools/EMFFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CEMFMap;
class CMemFile;

class CEMFSegment {
public:
    CEMFSegment() = default;
    virtual ~CEMFSegment() = default;
    CEMFSegment(const CEMFSegment&) = delete;
    CEMFSegment& operator=(const CEMFSegment&) = delete;

    // Frees the parsed arrays, zeroes the header and sets the age back to -1.
    virtual void Unload();
    // Parses the entry from the memory file's cursor to its end (see Decode).
    virtual int Load(CMemFile& file);

    // Parses a whole segment entry. Needs the owning map (columns, segment size and texture count come
    // from its header) and m_nSegment, the segment number whose entry this is. Every count, index and
    // range of the entry is checked against the arrays and the map; a bad one, an entry shorter than its
    // counts, or a header index other than m_nSegment gives EMFERR_INVALID_DATA_FORMAT with a log line.
    int Decode(const uint8_t* data, size_t size);

    EMFSegmentHeader m_Header{};
    std::vector<EMFFace> m_Faces;
    std::vector<EMFCollisionTriangle> m_CollisionTriangles;
    std::vector<EMFVec3> m_ExtraPoints;
    std::vector<EMFVec3> m_Positions;
    std::vector<EMFVec3> m_Normals;
    std::vector<EMFVec2> m_UVs[EMF_MAX_UV_SETS]; // empty for absent sets
    std::vector<uint32_t> m_Colours;             // 0xFF000000 | r << 16 | g << 8 | b
    std::vector<EMFBatch> m_Batches;
    int m_iAge = -1;
    int m_nFaceCount = 0;
    CEMFMap* m_pMap = nullptr;
    int m_nSegment = -1; // set by CEMFMap::LoadSegment before Load

private:
    // Zeroes the header and frees the arrays, so that a decode starts from nothing.
    void Clear();
    int CheckHeader() const;
    bool ReadPositions(EMFReader& reader);
    bool ReadNormals(EMFReader& reader);
    bool ReadUVSet(EMFReader& reader, int set);
    bool ReadColours(EMFReader& reader);
    bool ReadExtraPoints(EMFReader& reader);
    bool ReadFaces(EMFReader& reader);
    bool ReadCollisionTriangles(EMFReader& reader);
    bool ReadBatches(EMFReader& reader);
    bool CheckFaceIndices() const;
    bool CheckCollisionTriangles() const;
    bool CheckFaceRanges() const;
    bool CheckBatches() const;
    bool CheckBatchRange(const char* kind, int firstBatch, int batchCount, int firstFace,
                         int faceCount) const;
};
