// Spheres files: any bytes are read into the grid or refused, without a read outside the file, on the
// largest grid the client builds, where large spheres reach tens of thousands of cells each; the work
// stays bounded by what the grid holds.

#include "EMFShops/EMFShops.h"
#include "engine/MemFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    CMemFile file;
    file.Attach(bytes.data(), static_cast<int>(bytes.size()), false);
    CEMFShops shops;
    const float side = kShopCellSize * kMaxShopGridSide;
    shops.CreateGrid(side, side);
    shops.ReadSpheres(file);
    return 0;
}
