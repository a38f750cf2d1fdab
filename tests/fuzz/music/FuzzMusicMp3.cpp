// The music module's MP3 reader over arbitrary bytes: open (full scan) and decode to the end.

#include "platform/music/Mp3Decoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int error = 0;
    std::unique_ptr<CMp3Decoder> decoder = CMp3Decoder::open(data, size, &error);
    if (!decoder) {
        return 0;
    }
    std::vector<BYTE> pcm(4096 * decoder->frameBytes());
    while (decoder->read(pcm.data(), pcm.size()) > 0) {
    }
    decoder->rewind();
    decoder->read(pcm.data(), pcm.size());
    return 0;
}
