/*
 * Turns a density function into the plants file, sector by sector: the cells are packed into
 * nibbles, compressed, and written behind their size. Sectors that are empty or beyond the grown
 * range share one constant block instead.
 */
#include "tools/plants/PlantsFile.h"

#include "world/Huffman.h"

#include <algorithm>

// A cell's nibbles fill whole bytes: each byte holds two densities, the first in its high nibble.
static_assert(kPlantKinds % 2 == 0 &&
              kPlantSectorBytes == kPlantCellsPerSide * kPlantCellsPerSide * kPlantKinds / 2);

std::vector<uint8_t> plantSectorData(const PlantDensityMap& densities, int sectorX, int sectorZ) {
    std::vector<uint8_t> data;
    data.reserve(kPlantSectorBytes);
    for (int z = 0; z < kPlantCellsPerSide; ++z) {
        for (int x = 0; x < kPlantCellsPerSide; ++x) {
            const PlantCellDensities cell = densities(sectorX, sectorZ, x, z);
            for (size_t kind = 0; kind < cell.size(); kind += 2) {
                // Densities above 15 lose their upper bits; the pair 4 and 12 becomes 0x4C.
                data.push_back(static_cast<uint8_t>((cell[kind] & 0x0F) << 4 | (cell[kind + 1] & 0x0F)));
            }
        }
    }
    return data;
}

std::vector<uint8_t> uniformPlantBlock(int nibble) {
    std::vector<uint8_t> block(CHuffman::kSmallestBlock, 0);
    // Node 0: first field 31 (a leaf), second field the symbol; ten bits, most significant first.
    const int fields = 31 << 5 | (nibble & 0x0F);
    block[0] = static_cast<uint8_t>(fields >> 2);
    block[1] = static_cast<uint8_t>((fields & 3) << 6);
    return block;
}

std::vector<uint8_t> encodePlantSector(const PlantDensityMap& densities, int sectorX, int sectorZ) {
    const std::vector<uint8_t> data = plantSectorData(densities, sectorX, sectorZ);
    // An all-zero sector has a single symbol, so the one-leaf block describes it completely.
    if (std::all_of(data.begin(), data.end(), [](uint8_t b) { return b == 0; })) {
        return uniformPlantBlock(0);
    }
    return CHuffman::CompressNibbles(data.data(), static_cast<int>(data.size()));
}

std::vector<uint8_t> encodePlantsFile(const PlantDensityMap& densities, int grownSectors) {
    const std::vector<uint8_t> bare = uniformPlantBlock(0);
    std::vector<uint8_t> file;
    for (int z = 0; z < kPlantsFileSectors; ++z) {
        for (int x = 0; x < kPlantsFileSectors; ++x) {
            const std::vector<uint8_t> block =
                x < grownSectors && z < grownSectors ? encodePlantSector(densities, x, z) : bare;
            // The size is written low byte first in two bytes, so a block must stay below 65536
            // bytes.
            file.push_back(static_cast<uint8_t>(block.size() & 0xFF));
            file.push_back(static_cast<uint8_t>(block.size() >> 8));
            file.insert(file.end(), block.begin(), block.end());
        }
    }
    return file;
}
