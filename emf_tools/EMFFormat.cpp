/*
 * Reads the map archive records one field at a time through the caller's reader. The order and
 * width of the reads are the file layout, so moving or dropping one shifts every field after it.
 * Success is asked of the reader once, at the end, so a record may be used only when its function
 * returned true. The magic numbers are stored but not compared here.
 */
#include "emf_tools/EMFFormat.h"

bool emfReadMapHeader(EMFReader& reader, EMFMapHeader& header) {
    header.dwMagic = reader.u32();
    reader.bytes(4);
    header.fExtentX = reader.f32();
    header.fExtentY = reader.f32();
    header.fExtentZ = reader.f32();
    header.nColumns = reader.i32();
    header.nRows = reader.i32();
    header.nSegments = reader.u32();
    header.nSegmentSize = reader.u32();
    header.nTextures = reader.u32();
    // The fields and the gap above take 40 bytes; reading the other 128 leaves the reader just
    // behind the 168-byte header.
    reader.bytes(EMF_MAP_HEADER_SIZE - 40);
    return reader.ok();
}

// Five 4-byte fields and 28 two-byte ones make up the 76 bytes.
bool emfReadSegmentHeader(EMFReader& reader, EMFSegmentHeader& header) {
    header.dwMagic = reader.u32();
    header.fMinY = reader.f32();
    header.fMaxY = reader.f32();
    header.nIndex = reader.u32();
    header.dwFlags = reader.u32();
    header.nPositions = reader.u16();
    header.nNormals = reader.u16();
    // All four counts are present in the file, whatever number of UV sets dwFlags gives.
    for (uint16_t& count : header.nUVs) {
        count = reader.u16();
    }
    header.nColours = reader.u16();
    header.nExtraPoints = reader.u16();
    header.nCollisionRecords = reader.u16();
    header.nBatches = reader.u16();
    header.nFirstOpaqueFace = reader.u16();
    header.nOpaqueFaces = reader.u16();
    header.nFirstAlphaFace = reader.u16();
    header.nAlphaFaces = reader.u16();
    header.nFirstSortedFace = reader.u16();
    header.nSortedFaces = reader.u16();
    header.nFirstLiquidFace = reader.u16();
    header.nLiquidFaces = reader.u16();
    header.wUnused56 = reader.u16();
    header.nCollisionTriangles = reader.u16();
    header.nFirstOpaqueBatch = reader.u16();
    header.nOpaqueBatches = reader.u16();
    header.nFirstAlphaBatch = reader.u16();
    header.nAlphaBatches = reader.u16();
    header.nFirstSortedBatch = reader.u16();
    header.nSortedBatches = reader.u16();
    header.nFirstLiquidBatch = reader.u16();
    header.nLiquidBatches = reader.u16();
    return reader.ok();
}

// Nine 4-byte fields, 36 bytes with no gaps, so records can be read back to back.
bool emfReadLiquidRecord(EMFReader& reader, EMFLiquidRecord& record) {
    record.fScrollU = reader.f32();
    record.fScrollV = reader.f32();
    record.fRippleFrequency = reader.f32();
    record.fAlphaDepth = reader.f32();
    record.fRippleAmplitude = reader.f32();
    record.fBrightnessDepth = reader.f32();
    record.fWaveSpeed = reader.f32();
    record.nTexture = reader.u32();
    record.nPlasma = reader.u32();
    return reader.ok();
}
