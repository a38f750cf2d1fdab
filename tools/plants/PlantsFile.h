#pragma once
// Writer of the plants file ("map.xbm") for tests and the demo data: for every one of the 103 x 103
// sectors of 100 units (z outer, x inner) a 16-bit size and a nibble-Huffman block of the sector's
// 625 cells of 4 x 4 units (25 rows by z of 25 cells by x), 12 density nibbles per cell, one per plant
// kind. A sector without plants is the 40-byte block whose tree is a single leaf of symbol 0.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

constexpr int kPlantsFileSectors = 103;
constexpr int kPlantCellsPerSide = 25;
constexpr int kPlantKinds = 12;
constexpr int kPlantSectorBytes = 3750;

using PlantCellDensities = std::array<uint8_t, kPlantKinds>;
// The densities (0 to 15) of a cell: sector x and z, cell column and row within the sector.
using PlantDensityMap = std::function<PlantCellDensities(int sectorX, int sectorZ, int cellX, int cellZ)>;

// The decoded bytes of one sector.
std::vector<uint8_t> plantSectorData(const PlantDensityMap& densities, int sectorX, int sectorZ);
// A block whose every symbol is the given nibble, without code bits (40 bytes).
std::vector<uint8_t> uniformPlantBlock(int nibble);
// The compressed block of one sector.
std::vector<uint8_t> encodePlantSector(const PlantDensityMap& densities, int sectorX, int sectorZ);
// The whole file. Only the sectors whose x and z are below grownSectors are asked for their densities;
// the others are written bare (a map that grows plants in sector (0, 0) alone passes 1, and its file is
// written without asking the densities of the 10,608 other sectors' 625 cells each).
std::vector<uint8_t> encodePlantsFile(const PlantDensityMap& densities,
                                      int grownSectors = kPlantsFileSectors);
