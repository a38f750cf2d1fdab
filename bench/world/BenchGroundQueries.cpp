// Ground and line queries on a generated 16 x 16 segment map with every segment loaded: vertical and
// slanted ground rays, drops onto floors and short line tests through the collision grid, against a
// brute-force reference that tests every face of the map for the same queries (answers checked equal
// first).

#include "bench/world/BenchWholeMap.h"
#include "tests/world/GroundReference.h"
#include "tools/emfwriter/EMFWriter.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Query {
    EMFVec3 from;
    EMFVec3 to; // the direction of ground rays, the other end of line tests
    int kind;   // 0 vertical ray, 1 slanted ray, 2 drop, 3 line
};

std::vector<Query> makeQueries(float extent) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> across(1.0f, extent - 1.0f);
    std::uniform_real_distribution<float> shortStep(-8.0f, 8.0f);
    std::uniform_real_distribution<float> height(25.0f, 55.0f);
    std::vector<Query> queries;
    for (int i = 0; i < 4000; ++i) {
        const EMFVec3 ground{across(random), 500.0f, across(random)};
        const int kind = i % 4;
        if (kind == 3) {
            const EMFVec3 a{ground.x, height(random), ground.z};
            queries.push_back({a, {a.x + shortStep(random), height(random), a.z + shortStep(random)}, kind});
        } else {
            queries.push_back(
                {ground, kind == 1 ? EMFVec3{0.2f, -1.0f, 0.1f} : EMFVec3{0.0f, -1.0f, 0.0f}, kind});
        }
    }
    return queries;
}

// The grid's answer: the height reached (rays, drops) or the hit (lines).
double gridAnswer(CMapBoxes& grid, const Query& q) {
    EMFVec3 point = q.from;
    switch (q.kind) {
    case 2: {
        EMFVec3 normal{};
        grid.DropToGround(point, normal, [] { return 16000; });
        return normal.y;
    }
    case 3:
        return grid.TestLine(q.from, q.to);
    default:
        grid.GroundUnder(point, q.to);
        return point.y;
    }
}

double referenceAnswer(const GroundReference& reference, const Query& q) {
    switch (q.kind) {
    case 2: {
        const GroundReference::Face* floor = nullptr;
        reference.Nearest(q.from, {0.0f, -500.0f, 0.0f}, 1.0, GroundReference::kFloorKinds, &floor);
        return floor ? floor->n[1] : 0.0;
    }
    case 3:
        return reference.Nearest(q.from, {q.to.x - q.from.x, q.to.y - q.from.y, q.to.z - q.from.z}, 1.0,
                                 GroundReference::kLineKinds) > 0.0
                   ? 1
                   : 0;
    default: {
        const EMFVec3 ray{q.to.x * 500.0f, -500.0f, q.to.z * 500.0f};
        const double s = reference.Nearest(q.from, ray, 1.0, GroundReference::kGroundKinds);
        return s > 0.0 ? q.from.y + s * ray.y : q.from.y + ray.y;
    }
    }
}

} // namespace

int main() {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench_ground_queries_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string base = (dir / "kgb.gm").string();
    constexpr int kSide = 16;
    if (!emfWriteMap(base, emfGenerateMap(kSide, kSide, 10))) {
        std::fprintf(stderr, "cannot write the map\n");
        return 1;
    }
    std::freopen("/dev/null", "w", stderr); // the map's info lines
    int failures = 0;
    {
        BenchWholeMap whole;
        if (!whole.Open(base)) {
            return 1;
        }
        CGameMap& map = whole.Map();
        const GroundReference reference(map);
        const std::vector<Query> queries = makeQueries(kSide * 50.0f);
        for (const Query& q : queries) {
            const double grid = gridAnswer(map.m_MapBoxes, q);
            const double plain = referenceAnswer(reference, q);
            if (std::fabs(grid - plain) > 1e-3) {
                ++failures;
            }
        }
        double bestGrid = 1e9;
        double bestPlain = 1e9;
        volatile double sink = 0.0;
        for (int round = 0; round < 5; ++round) {
            Clock::time_point start = Clock::now();
            for (const Query& q : queries) {
                sink = sink + gridAnswer(map.m_MapBoxes, q);
            }
            bestGrid = std::min(bestGrid, std::chrono::duration<double>(Clock::now() - start).count());
            start = Clock::now();
            for (int i = 0; i < 100; ++i) {
                sink = sink + referenceAnswer(reference, queries[static_cast<size_t>(i) * 40]);
            }
            // The reference answers a hundredth of the queries: scaled up to all of them.
            const double plain = std::chrono::duration<double>(Clock::now() - start).count() * 40.0;
            bestPlain = std::min(bestPlain, plain);
        }
        std::printf(
            "%zu queries over %zu faces: grid %.2f ms, brute force %.1f ms (scaled), %d answers differ\n",
            queries.size(), reference.FaceCount(), bestGrid * 1e3, bestPlain * 1e3, failures);
        std::printf("RATIO ground_queries_vs_brute_force %.1f target >= 20\n", bestPlain / bestGrid);
    }
    std::filesystem::remove_all(dir);
    return failures == 0 ? 0 : 1;
}
