// Decodes arbitrary bytes as a segment entry of a 4 x 4 map with four textures: every outcome must
// be a clean result code, never a read outside the entry.

#include "emf_tools/EMFMap.h"
#include "emf_tools/EMFSegment.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CEMFMap* map = [] {
        auto* shell = new CEMFMap;
        shell->m_Header.nColumns = 4;
        shell->m_Header.nRows = 4;
        shell->m_Header.nSegments = 16;
        shell->m_Header.nSegmentSize = 50;
        shell->m_Header.nTextures = 4;
        shell->m_fInvSegmentSize = 0.02f;
        shell->m_SegmentTable.assign(16, nullptr);
        return shell;
    }();
    CEMFSegment segment;
    segment.m_pMap = map;
    // The entry's own header index (offset 12) picks the segment number, so that the index check passes
    // and the fuzzer reaches the arrays.
    segment.m_nSegment = size > 12 ? data[12] & 15 : 0;
    segment.Decode(data, size);
    return 0;
}
