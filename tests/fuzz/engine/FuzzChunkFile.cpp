// Arbitrary bytes as a chunk file: take every chunk in place, then again copied out.

#include "engine/ChunkFile.h"
#include "engine/MemFile.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    // The buffer has the input's exact size, so a memory checker can catch a read past the end;
    // empty input still gets one byte.
    auto* bytes = new uint8_t[size ? size : 1];
    std::memcpy(bytes, data, size);
    CMemFile source;
    source.Attach(bytes, static_cast<int>(size), true);
    CChunkFile chunks;
    if (!chunks.Attach(&source)) {
        return 0;
    }
    uint32_t id = 0;
    uint32_t chunkSize = 0;
    // Volatile keeps the compiler from dropping the reads of the chunk's bytes.
    volatile uint8_t sum = 0;
    while (uint8_t* chunk = chunks.ReadChunk(&id, &chunkSize)) {
        for (uint32_t i = 0; i < chunkSize; ++i) {
            sum = sum + chunk[i];
        }
    }
    // The first loop used up the chunks, so the source is attached anew.
    chunks.Attach(&source);
    CMemFile target;
    while (chunks.ReadChunkInto(&id, target)) {
    }
    return 0;
}
