// Decodes arbitrary bytes as a segment entry of a 4 x 4 map with four textures, then loads them as a
// game segment of a game map on the null back end (vertex buffer, raised faces, grid, sorted faces,
// collision filing, the quadrants entering the collision grid), runs a fixed set of collision queries
// and a short walk over it and unloads it: every outcome must be a clean result code, never a read outside
// the entry, and the texture references must balance.

#include "emf_tools/EMFMap.h"
#include "emf_tools/EMFSegment.h"
#include "emf_tools/EMFSettings.h"
#include "engine/MemFile.h"
#include "platform/d3d8/d3d8.h"
#include "tests/platform/d3d8/TestPresentParams.h"
#include "tests/world/FakeBody.h"
#include "world/GameMap.h"
#include "world/GameSegment.h"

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

CGameMap* gameMap() {
    static CGameMap* map = [] {
        g_pEMFDevice = sharedNullDevice();
        CGameMap* shell = shellMap<CGameMap>();
        for (int t = 0; t < kTextures; ++t) {
            shell->m_Textures.push_back(shell->CreateTexture());
        }
        CMapBoxes& grid = shell->m_MapBoxes;
        grid.W = 8;
        grid.H = 8;
        grid.boxWidth = 25.0f;
        grid.invBoxSize = 0.04f;
        grid.Alloc();
        return shell;
    }();
    return map;
}

// Queries over the segment's area (the grid holds no other segment, and nothing loads on demand).
void runQueries(CMapBoxes& grid, int number) {
    const float x0 = static_cast<float>(number % 4) * 50.0f;
    const float z0 = static_cast<float>(number / 4) * 50.0f;
    const RandomSource fixed = [] { return 16383; };
    EMFVec3 point{x0 + 20.0f, 500.0f, z0 + 30.0f};
    grid.GroundUnder(point, {0.0f, -1.0f, 0.0f});
    point = {x0 + 5.0f, 500.0f, z0 + 45.0f};
    grid.GroundUnder(point, {0.4f, -0.5f, -0.3f});
    grid.TestLine({x0 + 3.0f, 20.0f, z0 + 3.0f}, {x0 + 47.0f, -5.0f, z0 + 46.0f});
    EMFVec3 normal{};
    point = {x0 + 25.0f, 0.0f, z0 + 25.0f};
    grid.DropToGround(point, normal, fixed);
    int32_t kind = 0;
    point = {x0 + 25.0f, 0.0f, z0 + 25.0f};
    grid.RandomGroundPoint(point, kind, [] { return 60; });
    TrajectoryRecord arc;
    arc.start = {x0 + 2.0f, 40.0f, z0 + 2.0f};
    arc.velocity = {9.0f, 3.0f, 7.0f};
    arc.gravity = 1.0f;
    arc.timeLimit = 20.0;
    grid.SweepMove(arc);
    float limit = 20.0f;
    float hitNormal[3] = {};
    grid.SweepRadius({x0 + 48.0f, 30.0f, z0 + 1.0f}, {-6.0f, 0.0f, 5.0f}, -9.8f, &limit, hitNormal);
    // A body walking a few steps across the segment, with its water state, lifts and pushes.
    FakeBody body;
    const float dims[2] = {0.5f, 0.5f};
    EMFVec3 pos{x0 + 10.0f, 30.0f, z0 + 10.0f};
    for (int step = 0; step < 8; ++step) {
        EMFVec3 out{};
        grid.MoveObject(body, pos, {0.45f, -0.3f, 0.35f}, out, dims);
        pos = {pos.x + out.x, pos.y + out.y, pos.z + out.z};
    }
}

void loadGameSegment(const uint8_t* data, size_t size, int number) {
    CGameMap* map = gameMap();
    std::vector<uint8_t> copy(data, data + size);
    CMemFile file;
    file.Attach(copy.data(), static_cast<int>(copy.size()), false);
    CGameSegment segment;
    segment.m_pMap = map;
    segment.m_nSegment = number;
    if (segment.Load(file) == 0) {
        runQueries(map->m_MapBoxes, number);
    }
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
    loadGameSegment(data, size, segment.m_nSegment);
    return 0;
}
