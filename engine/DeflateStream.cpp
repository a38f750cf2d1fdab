/*
 * Sets up one zlib stream in the constructor and resets it for each Compress call; if the set-up
 * failed, Compress returns false and the destructor skips deflateEnd.
 */
#include "engine/DeflateStream.h"

DeflateStream::DeflateStream(int level) {
    m_ready = deflateInit(&m_stream, level) == Z_OK;
}

DeflateStream::~DeflateStream() {
    if (m_ready) {
        deflateEnd(&m_stream);
    }
}

bool DeflateStream::Compress(const uint8_t* data, uint32_t size, uint8_t* out, uLongf* outSize) {
    if (!m_ready || *outSize > UINT32_MAX || deflateReset(&m_stream) != Z_OK) {
        return false;
    }
    m_stream.next_in = const_cast<Bytef*>(data);
    m_stream.avail_in = size;
    m_stream.next_out = out;
    m_stream.avail_out = static_cast<uInt>(*outSize);
    // The whole input must finish in this one call; any result but Z_STREAM_END leaves *outSize
    // unchanged.
    if (deflate(&m_stream, Z_FINISH) != Z_STREAM_END) {
        return false;
    }
    *outSize = m_stream.total_out;
    return true;
}
