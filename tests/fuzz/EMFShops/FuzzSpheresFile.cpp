// Spheres files: any bytes are read into the grid or refused, without a read outside the file.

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
    shops.CreateGrid(1000.0f, 700.0f);
    shops.ReadSpheres(file);
    return 0;
}
