// DDS reader and DXT decoders: any bytes load or fail cleanly; a loaded image decodes in bounds.
#include "engine/DdsImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DdsImage image;
    if (image.LoadFromMemory(data, size)) {
        image.allocateDecompressed();
        image.Decompress();
    }
    return 0;
}
