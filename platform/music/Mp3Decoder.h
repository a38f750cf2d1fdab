#pragma once
// mpg123 over MP3 bytes in memory: the exact decoded length (a full scan, with the encoder's delay and
// padding trimmed), 16-bit output at the stream's own rate and channel count, rewind for looping.

#include "platform/sys/WinTypes.h"

#include <mpg123.h>

#include <cstddef>
#include <cstdint>
#include <memory>

class CMp3Decoder {
public:
    // The bytes are read in place and must outlive the decoder. Null with a library error code
    // (BASS_ERROR_FORMAT for data that is not MPEG audio) in *error.
    static std::unique_ptr<CMp3Decoder> open(const BYTE* data, size_t size, int* error);
    ~CMp3Decoder();
    CMp3Decoder(const CMp3Decoder&) = delete;
    CMp3Decoder& operator=(const CMp3Decoder&) = delete;

    long rate() const { return m_rate; }
    int channels() const { return m_channels; }
    DWORD frameBytes() const { return static_cast<DWORD>(m_channels) * 2; }
    uint64_t lengthBytes() const { return m_lengthBytes; }

    // Decodes up to `capacity` bytes (whole frames); 0 at the end of the stream or on an error.
    size_t read(BYTE* out, size_t capacity);
    bool rewind();

private:
    CMp3Decoder(const BYTE* data, size_t size);
    static mpg123_ssize_t readCallback(void* self, void* buffer, size_t bytes);
    static off_t seekCallback(void* self, off_t offset, int whence);

    mpg123_handle* m_handle = nullptr;
    const BYTE* m_data;
    size_t m_size;
    size_t m_cursor = 0;
    long m_rate = 0;
    int m_channels = 0;
    uint64_t m_lengthBytes = 0;
    bool m_ended = false;
};
