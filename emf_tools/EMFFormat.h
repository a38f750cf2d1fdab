#pragma once
// Records of the terrain map archives: the ".main." map header, the "ESF1" segment entries and the
// liquids "config" records, as read from the files (little-endian) and held in memory.

#include "emf_tools/EMFReader.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t EMF_MAP_MAGIC = 0x31464D45; // "EMF1"
constexpr size_t EMF_MAP_HEADER_SIZE = 168;
constexpr size_t EMF_TEXTURE_NAME_SIZE = 128;
constexpr uint32_t EMF_SEGMENT_MAGIC = 0x31465345; // "ESF1"
constexpr size_t EMF_SEGMENT_HEADER_SIZE = 76;
constexpr size_t EMF_FACE_BASE_SIZE = 22; // flags and the position, normal and colour indices
constexpr size_t EMF_FACE_UV_SIZE = 6;    // the three indices of one UV set
constexpr size_t EMF_BATCH_SIZE = 12;
constexpr size_t EMF_COLLISION_TRIANGLE_SIZE = 10;
constexpr size_t EMF_LIQUID_RECORD_SIZE = 36;
constexpr int EMF_MAX_UV_SETS = 4;

// Quantised coordinates are scaled by this float for 1/65535, normal bytes by this one for 1/127.
constexpr float EMF_INV_65535 = 1.5259022e-5f;
constexpr float EMF_INV_127 = 0.007874016f;

// Face flags.
constexpr uint32_t EMF_FACE_NO_SHADOW = 0x1000;
constexpr uint32_t EMF_FACE_SOLID = 0x2000;
constexpr uint32_t EMF_FACE_SOLID_IF_WHITE = 0x8000;
constexpr uint32_t EMF_FACE_SOLID_LOADED = 0x10000;

// Batch flags.
constexpr uint32_t EMF_BATCH_WRAP_FIRST = 0x1;
constexpr uint32_t EMF_BATCH_WRAP_SECOND = 0x2;
constexpr uint32_t EMF_BATCH_ALPHA_FIRST = 0x10;
constexpr uint32_t EMF_BATCH_ALPHA_SECOND = 0x20;
constexpr uint32_t EMF_BATCH_SORTED = 0x800;
constexpr uint32_t EMF_BATCH_WHITE = 0x1000;

struct EMFVec2 {
    float u;
    float v;
};

struct EMFVec3 {
    float x;
    float y;
    float z;
};

// The 168-byte map header; bytes 4 to 7 and 40 to 167 are not interpreted.
struct EMFMapHeader {
    uint32_t dwMagic;
    float fExtentX;
    float fExtentY;
    float fExtentZ;
    int32_t nColumns;
    int32_t nRows;
    uint32_t nSegments;
    uint32_t nSegmentSize;
    uint32_t nTextures;
};

// The 76-byte header of a segment entry.
struct EMFSegmentHeader {
    uint32_t dwMagic;
    float fMinY;
    float fMaxY;
    uint32_t nIndex;
    uint32_t dwFlags; // bits 0-2: the number of UV sets
    uint16_t nPositions;
    uint16_t nNormals;
    uint16_t nUVs[EMF_MAX_UV_SETS];
    uint16_t nColours;
    uint16_t nExtraPoints;
    uint16_t nCollisionRecords;
    uint16_t nBatches;
    uint16_t nFirstOpaqueFace;
    uint16_t nOpaqueFaces;
    uint16_t nFirstAlphaFace;
    uint16_t nAlphaFaces;
    uint16_t nFirstSortedFace;
    uint16_t nSortedFaces;
    uint16_t nFirstLiquidFace;
    uint16_t nLiquidFaces;
    uint16_t wUnused56;
    uint16_t nCollisionTriangles;
    uint16_t nFirstOpaqueBatch;
    uint16_t nOpaqueBatches;
    uint16_t nFirstAlphaBatch;
    uint16_t nAlphaBatches;
    uint16_t nFirstSortedBatch;
    uint16_t nSortedBatches;
    uint16_t nFirstLiquidBatch;
    uint16_t nLiquidBatches;

    int UVSetCount() const { return static_cast<int>(dwFlags & 7); }
    int FaceCount() const { return nOpaqueFaces + nAlphaFaces + nSortedFaces + nLiquidFaces; }
};

// A face in its in-memory slot (room for four UV sets; absent sets stay zero).
struct EMFFace {
    uint32_t dwFlags;
    uint16_t wPosition[3];
    uint16_t wNormal[3];
    uint16_t wColour[3];
    uint16_t wUV[EMF_MAX_UV_SETS][3];
};

struct EMFCollisionTriangle {
    uint32_t dwFlags;
    uint16_t wPoint[3]; // indices into the extra points
};

struct EMFBatch {
    uint32_t dwFlags;
    int16_t nFirstTexture;
    int16_t nSecondTexture; // -1 for none
    uint16_t wUnused;
    uint16_t nFaces;
};

// One 36-byte record of the liquids configuration: it makes a map texture a water texture.
struct EMFLiquidRecord {
    float fScrollU;
    float fScrollV;
    float fRippleFrequency;
    float fAlphaDepth;
    float fRippleAmplitude;
    float fBrightnessDepth;
    float fWaveSpeed;
    uint32_t nTexture;
    uint32_t nPlasma;
};

// Each reads one record; false (reader failed) when the bytes run out.
bool emfReadMapHeader(EMFReader& reader, EMFMapHeader& header);
bool emfReadSegmentHeader(EMFReader& reader, EMFSegmentHeader& header);
bool emfReadLiquidRecord(EMFReader& reader, EMFLiquidRecord& record);
