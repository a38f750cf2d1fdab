#pragma once
// A zlib deflate stream kept for many buffers: each buffer is compressed after a reset, which gives
// the same bytes as a fresh stream. Setting up a fresh stream allocates and clears about 270 KB, more
// work than compressing a small archive entry.

#include <cstdint>
#include <zlib.h>

class DeflateStream {
public:
    explicit DeflateStream(int level);
    ~DeflateStream();
    DeflateStream(const DeflateStream&) = delete;
    DeflateStream& operator=(const DeflateStream&) = delete;

    // Compresses size bytes into out, which holds *outSize bytes (compressBound(size) is always
    // enough); *outSize becomes the stream's length. False when zlib fails or out is too small.
    bool Compress(const uint8_t* data, uint32_t size, uint8_t* out, uLongf* outSize);

private:
    z_stream m_stream{};
    bool m_ready = false;
};
