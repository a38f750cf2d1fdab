// Shops files: any bytes load as shops or are refused, without a read outside the file; loaded shops
// get their cells' vertex buffers on the null device.

#include "EMFShops/EMFShops.h"
#include "engine/MemFile.h"
#include "tests/platform/d3d8/TestPresentParams.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto* bytes = new uint8_t[size];
    std::memcpy(bytes, data, size);
    auto* file = new CMemFile;
    file->Attach(bytes, static_cast<int>(size), true);
    CEMFShops shops;
    if (shops.LoadFile(file, 1000.0f, 700.0f)) {
        shops.CreateVertexBuffer(sharedNullDevice());
    }
    return 0;
}
