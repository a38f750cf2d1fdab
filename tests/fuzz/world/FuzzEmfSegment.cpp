// Decodes arbitrary bytes as a segment entry of a 4 x 4 map with four textures, then loads them as a
// render segment of a render map on the null back end (vertex buffer, raised faces, grid, sorted faces,
// collision filing) and unloads it: every outcome must be a clean result code, never a read outside the
// entry, and the texture references must balance.

#include "emf_tools/EMFMap.h"
#include "emf_tools/EMFRenderMap.h"
#include "emf_tools/EMFRenderSegment.h"
#include "emf_tools/EMFSegment.h"
#include "emf_tools/EMFSettings.h"
#include "engine/MemFile.h"
#include "platform/d3d8/d3d8.h"
#include "tests/platform/d3d8/TestPresentParams.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kTextures = 4;

template <typename Map> Map* shellMap() {
    auto* shell = new Map;
    shell->m_Header.nColumns = 4;
    shell->m_Header.nRows = 4;
    shell->m_Header.nSegments = 16;
    shell->m_Header.nSegmentSize = 50;
    shell->m_Header.nTextures = kTextures;
    shell->m_fInvSegmentSize = 0.02f;
    shell->m_SegmentTable.assign(16, nullptr);
    return shell;
}

CEMFRenderMap* renderMap() {
    static CEMFRenderMap* map = [] {
        g_pEMFDevice = sharedNullDevice();
        CEMFRenderMap* shell = shellMap<CEMFRenderMap>();
        for (int t = 0; t < kTextures; ++t) {
            shell->m_Textures.push_back(shell->CreateTexture());
        }
        return shell;
    }();
    return map;
}

void loadRenderSegment(const uint8_t* data, size_t size, int number) {
    CEMFRenderMap* map = renderMap();
    std::vector<uint8_t> copy(data, data + size);
    CMemFile file;
    file.Attach(copy.data(), static_cast<int>(copy.size()), false);
    CEMFRenderSegment segment;
    segment.m_pMap = map;
    segment.m_nSegment = number;
    segment.Load(file);
    segment.Unload();
    for (int t = 0; t < kTextures; ++t) {
        if (map->RenderTexture(t)->m_nRefs != 0) {
            std::abort(); // a reference taken and not given back
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CEMFMap* map = shellMap<CEMFMap>();
    CEMFSegment segment;
    segment.m_pMap = map;
    // The entry's own header index (offset 12) picks the segment number, so that the index check passes
    // and the fuzzer reaches the arrays.
    segment.m_nSegment = size > 12 ? data[12] & 15 : 0;
    segment.Decode(data, size);
    loadRenderSegment(data, size, segment.m_nSegment);
    return 0;
}
