// Feeds arbitrary bytes to the plants' readers: the Huffman decoder (a sector's worth of output), the
// plants file's directory and a sector's data, and the plant mesh list.

#include "tools/plants/PlantsFile.h"
#include "world/Huffman.h"
#include "world/Plants.h"
#include "world/PlantsMeshes.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The bytes as a plants file of this process.
std::string writeFile(const std::vector<uint8_t>& bytes) {
    const std::string path = "/tmp/vr_fuzz_plants_" + std::to_string(getpid()) + ".xbm";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return path;
}

// A plants file whose first sector's block is the bytes and whose other sectors are bare.
std::vector<uint8_t> firstSectorFile(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(size & 0xFF), static_cast<uint8_t>(size >> 8)};
    bytes.insert(bytes.end(), data, data + size);
    const std::vector<uint8_t> bare = uniformPlantBlock(0);
    for (int i = 1; i < kPlantsFileSectors * kPlantsFileSectors; ++i) {
        bytes.push_back(static_cast<uint8_t>(bare.size()));
        bytes.push_back(0);
        bytes.insert(bytes.end(), bare.begin(), bare.end());
    }
    return bytes;
}

// Opens the file and reads the first sectors' data.
void readSectors(const std::vector<uint8_t>& bytes) {
    CPlants plants(nullptr);
    const std::string path = writeFile(bytes);
    uint8_t out[CPlants::kDecodedBytes];
    if (plants.OpenFile(path.c_str())) {
        for (int z = 0; z < 2; ++z) {
            for (int x = 0; x < 2; ++x) {
                plants.LoadSectorData(out, x, z);
            }
        }
    }
    std::remove(path.c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    uint8_t out[CPlants::kDecodedBytes];
    CHuffman::DecompressBlock(data, static_cast<int>(size), out, CPlants::kDecodedBytes);
    readSectors(std::vector<uint8_t>(data, data + size));
    if (size > 0 && size <= 0xFFFF) {
        readSectors(firstSectorFile(data, size));
    }
    {
        CPlants plants(nullptr);
        g_pPlants = &plants;
        PlantsMeshes meshes;
        meshes.Parse(std::string(reinterpret_cast<const char*>(data), size));
        meshes.SetDensity(0.5f);
        g_pPlants = nullptr;
    }
    return 0;
}
