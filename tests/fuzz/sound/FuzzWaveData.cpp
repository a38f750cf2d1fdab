// The WAV reader of the sound items on arbitrary bytes: it must refuse or read within the data.

#include "engine/MemFile.h"
#include "sound/WaveData.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > (1u << 20)) {
        return 0;
    }
    // An exact-size copy, so that a read past the end is caught.
    std::vector<uint8_t> copy(bytes, bytes + size);
    CMemFile file;
    file.Attach(copy.empty() ? nullptr : copy.data(), static_cast<int>(copy.size()), false);
    WAVEFORMATEX format{};
    uint8_t* data = nullptr;
    DWORD dataSize = 0;
    if (parseWave(file, format, data, dataSize)) {
        volatile uint8_t sum = 0;
        for (DWORD i = 0; i < dataSize; ++i) {
            sum = static_cast<uint8_t>(sum + data[i]);
        }
        delete[] data;
    }
    return 0;
}
