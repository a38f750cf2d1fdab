// Streaming around a viewer walking across a generated 32 x 32 segment map: the time of every
// streaming pass (inflating and decoding the segments that enter the square, ageing and unloading)
// against inflating alone the same entries in the same order; and the same walk of the render map
// (render segments with their vertex buffers, raised faces, grid, sorted faces and collision filing, on
// the null back end) and of the game map (the same, with the boxes entering the collision grid and
// classified) against the base map's.

#include "emf_tools/EMFErrors.h"
#include "emf_tools/EMFMap.h"
#include "emf_tools/EMFRenderMap.h"
#include "emf_tools/EMFSegment.h"
#include "emf_tools/EMFSettings.h"
#include "engine/MemFile.h"
#include "platform/d3d8/d3d8.h"
#include "tests/platform/d3d8/TestPresentParams.h"
#include "tools/emfwriter/EMFWriter.h"
#include "world/GameMap.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Notes the number of every segment that it loads.
class RecordingSegment : public CEMFSegment {
public:
    explicit RecordingSegment(std::vector<int>& loaded) : m_Loaded(loaded) {}
    int Load(CMemFile& file) override {
        m_Loaded.push_back(m_nSegment);
        return CEMFSegment::Load(file);
    }

private:
    std::vector<int>& m_Loaded;
};

class RecordingMap : public CEMFMap {
public:
    std::unique_ptr<CEMFSegment> CreateSegment() override {
        return std::make_unique<RecordingSegment>(m_Loaded);
    }
    std::vector<int> m_Loaded;
};

// A walk along every second row of segments, out and back, in steps of 5 units.
std::vector<EMFVec3> walk(float extent) {
    std::vector<EMFVec3> path;
    bool forward = true;
    for (float z = 25.0f; z < extent; z += 100.0f) {
        for (float step = 0.0f; step < extent; step += 5.0f) {
            path.push_back({forward ? step : extent - step, 0.0f, z});
        }
        forward = !forward;
    }
    return path;
}

// Seconds of all SetPosition calls of the walk on an opened map; -1 when a call fails.
double walkOnce(CEMFMap& map, const std::string& base, const std::vector<EMFVec3>& path) {
    if (map.Open(base.c_str()) != EMF_OK) {
        return -1.0;
    }
    Clock::time_point start = Clock::now();
    for (const EMFVec3& position : path) {
        if (map.SetPosition(position) != EMF_OK) {
            return -1.0;
        }
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    map.Close();
    return seconds;
}

// The base map's walk; the loaded segment numbers in load order.
double streamOnce(const std::string& base, const std::vector<EMFVec3>& path, std::vector<int>& loaded) {
    RecordingMap map;
    double seconds = walkOnce(map, base, path);
    loaded = map.m_Loaded;
    return seconds;
}

// The walk of a render map (or a game map) on a null device without its call log.
template <typename Map> double renderStreamOnce(const std::string& base, const std::vector<EMFVec3>& path) {
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = createTestDevice(&d3d);
    if (!device) {
        return -1.0;
    }
    g_pEMFDevice = device;
    double seconds = -1.0;
    {
        Map map;
        seconds = walkOnce(map, base, path);
    }
    g_pEMFDevice = nullptr;
    device->Release();
    d3d->Release();
    return seconds;
}

// Seconds to inflate the entries of the same segments, in the same order, from the same archive.
double inflateOnce(const std::string& base, const std::vector<int>& segments) {
    CArchiveFile archive;
    if (archive.Open(base.c_str()) < 0) {
        return -1.0;
    }
    Clock::time_point start = Clock::now();
    for (int segment : segments) {
        CMemFile file;
        if (!archive.LoadMemFileAt(file, segment + 1)) {
            return -1.0;
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main() {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench_terrain_stream_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string base = (dir / "kgb.gm").string();
    constexpr int kSide = 32;
    if (!emfWriteMap(base, emfGenerateMap(kSide, kSide, 20))) {
        std::fprintf(stderr, "cannot write the map\n");
        return 1;
    }
    std::vector<EMFVec3> path = walk(kSide * 50.0f);
    std::freopen("/dev/null", "w", stderr); // the map's info lines

    double bestStream = 1e9;
    double bestInflate = 1e9;
    double bestRender = 1e9;
    double bestGame = 1e9;
    std::vector<int> loaded;
    for (int round = 0; round < 9; ++round) {
        double stream = streamOnce(base, path, loaded);
        double inflate = inflateOnce(base, loaded);
        double render = renderStreamOnce<CEMFRenderMap>(base, path);
        double game = renderStreamOnce<CGameMap>(base, path);
        if (stream < 0.0 || inflate < 0.0 || render < 0.0 || game < 0.0) {
            std::printf("streaming or inflating failed\n");
            std::filesystem::remove_all(dir);
            return 1;
        }
        bestStream = std::min(bestStream, stream);
        bestInflate = std::min(bestInflate, inflate);
        bestRender = std::min(bestRender, render);
        bestGame = std::min(bestGame, game);
    }
    std::filesystem::remove_all(dir);
    std::printf("walk of %zu positions over %d x %d segments: %zu segment loads\n", path.size(), kSide, kSide,
                loaded.size());
    std::printf("streaming %.2f ms, inflating the same entries %.2f ms\n", bestStream * 1e3,
                bestInflate * 1e3);
    std::printf("render map streaming %.2f ms, game map streaming %.2f ms\n", bestRender * 1e3,
                bestGame * 1e3);
    std::printf("RATIO terrain_stream_vs_inflate %.2f target <= 2.0\n", bestStream / bestInflate);
    std::printf("RATIO terrain_render_stream_vs_base %.2f target <= 2.0\n", bestRender / bestStream);
    std::printf("RATIO terrain_game_stream_vs_base %.2f target <= 2.5\n", bestGame / bestStream);
    return 0;
}
