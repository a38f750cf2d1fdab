// Growing one dense plant sector (every cell at full density: 5000 attempts, each dropped onto the
// ground of a generated hilly map) against its unavoidable work alone: the same block's Huffman decode
// and the same 5000 drops onto the ground, in the same run.

#include "bench/world/BenchWholeMap.h"
#include "tools/emfwriter/EMFWriter.h"
#include "tools/plants/PlantsFile.h"
#include "world/Huffman.h"
#include "world/Plants.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main() {
    // The process id in the name keeps runs at the same time out of each other's directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench_plant_sector_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string base = (dir / "kgb.gm").string();
    if (!emfWriteMap(base, emfGenerateMap(4, 4, 10))) {
        std::fprintf(stderr, "cannot write the map\n");
        return 1;
    }
    const PlantDensityMap dense = [](int, int, int, int) { return PlantCellDensities{15}; };
    const std::string plantsPath = (dir / "map.xbm").string();
    const std::vector<uint8_t> file = encodePlantsFile(dense);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before OpenFile reads it.
    std::ofstream(plantsPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // Sector (0, 0) of the same densities, so the reference decodes the block of the sector that
    // NewSector grows.
    const std::vector<uint8_t> block = encodePlantSector(dense, 0, 0);
    std::freopen("/dev/null", "w", stderr); // the map's and the sectors' log lines
    int plants = 0;
    {
        // This scope closes the map before its directory is removed; grower, declared after whole,
        // goes first, while the boxes it points to still exist.
        BenchWholeMap whole;
        if (!whole.Open(base)) {
            return 1;
        }
        CGameMap& map = whole.Map();
        CPlants grower(&map.m_MapBoxes);
        grower.OpenFile(plantsPath.c_str());
        std::fill(std::begin(grower.kindDensity), std::end(grower.kindDensity), 1.0f);
        grower.variantCount[0] = 1;
        double bestSector = 1e9;
        double bestReference = 1e9;
        // Volatile, so that the compiler cannot drop the reference work as unused.
        volatile int sink = 0;
        // The fastest of seven rounds counts for each side, which filters out interruptions by
        // other processes.
        for (int round = 0; round < 7; ++round) {
            Clock::time_point start = Clock::now();
            // The sector is freed at the end of the round, outside both timed spans.
            std::unique_ptr<PlantSector> sector(grower.NewSector(0, 0));
            bestSector = std::min(bestSector, seconds(start));
            plants = sector->count;
            start = Clock::now();
            std::vector<uint8_t> decoded(CPlants::kDecodedBytes);
            sink = sink + CHuffman::DecompressBlock(block.data(), static_cast<int>(block.size()),
                                                    decoded.data(), CPlants::kDecodedBytes);
            // Restarting from 1 gives every round the same sequence of numbers.
            uint32_t state = 1;
            const RandomSource numbers = [&state] {
                state = CPlants::NextRandom(state);
                // The shift binds before the mask: bits 16 to 30, a value from 0 to 32767. State
                // 0x12345678 gives 0x1234, which is 4660.
                return static_cast<int>(state >> 16 & 0x7FFF);
            };
            for (int i = 0; i < PlantSector::kMostPlants; ++i) {
                // Spreads the drops over the sector: i = 250 gives x 25.25 and z 5.5, the last, i
                // = 4999, x 99.75 and z 99.5.
                EMFVec3 point{static_cast<float>(i % 200) * 0.5f + 0.25f, 0.0f,
                              static_cast<float>(i / 50) + 0.5f};
                EMFVec3 normal{};
                sink = sink + map.m_MapBoxes.DropToGround(point, normal, numbers);
            }
            bestReference = std::min(bestReference, seconds(start));
        }
        std::printf("one dense sector: %d plants in %.2f ms; its decode and 5000 drops alone %.2f ms\n",
                    plants, bestSector * 1e3, bestReference * 1e3);
        std::printf("RATIO plant_sector_vs_drops %.2f target <= 1.5\n", bestSector / bestReference);
    }
    std::filesystem::remove_all(dir);
    // The ratio does not affect the exit code; only a last round without plants fails here.
    return plants > 0 ? 0 : 1;
}
