/*
 * Feeds MP3 bytes held in memory to mpg123 through a pair of read and seek callbacks and hands out
 * 16-bit PCM. Opening fixes the rate, channel count and total length; after that, read moves
 * forward until the end or an error sets m_ended, and only rewind clears it. The callbacks share
 * m_cursor, which stays between 0 and m_size.
 */
#include "platform/music/Mp3Decoder.h"

#include "platform/music/Bass.h"
#include "platform/sys/SysPath.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

} // namespace

CMp3Decoder::CMp3Decoder(const BYTE* data, size_t size) : m_data(data), m_size(size) {}

CMp3Decoder::~CMp3Decoder() {
    if (m_handle) {
        mpg123_close(m_handle);
        mpg123_delete(m_handle);
    }
}

std::unique_ptr<CMp3Decoder> CMp3Decoder::open(const BYTE* data, size_t size, int* error) {
    initialiseOnce();
    std::unique_ptr<CMp3Decoder> decoder(new CMp3Decoder(data, size));
    decoder->m_handle = mpg123_new(nullptr, nullptr);
    if (!decoder->m_handle) {
        *error = BASS_ERROR_MEM;
        return nullptr;
    }
    mpg123_handle* h = decoder->m_handle;
    // Flags are added, not set: setting MPG123_FLAGS would switch gapless decoding off.
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Clears mpg123's accepted formats, so that only the 16-bit mono and stereo ones added below
    // can come out, each at a rate mpg123 lists.
    mpg123_format_none(h);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
        mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    int encoding = 0;
    // The order matters: the callbacks must be in place before the open, and the scan must run
    // before mpg123_length for an exact count. The decoder's own address is the callbacks' `self`;
    // it lives on the heap, so handing on the unique_ptr does not move it.
    if (mpg123_replace_reader_handle(h, readCallback, seekCallback, nullptr) != MPG123_OK ||
        mpg123_open_handle(h, decoder.get()) != MPG123_OK || mpg123_scan(h) != MPG123_OK ||
        mpg123_getformat(h, &decoder->m_rate, &decoder->m_channels, &encoding) != MPG123_OK ||
        encoding != MPG123_ENC_SIGNED_16 || decoder->m_channels < 1 || decoder->m_channels > 2) {
        OutputDebugString("BASS: not an MPEG audio stream\n");
        *error = BASS_ERROR_FORMAT;
        return nullptr;
    }
    off_t samples = mpg123_length(h);
    if (samples <= 0) {
        OutputDebugString("BASS: MPEG stream without audio\n");
        *error = BASS_ERROR_FORMAT;
        return nullptr;
    }
    // mpg123 counts samples per channel: 44100 of them in stereo make 44100 * 4 = 176400 bytes.
    decoder->m_lengthBytes = static_cast<uint64_t>(samples) * decoder->frameBytes();
    return decoder;
}

mpg123_ssize_t CMp3Decoder::readCallback(void* self, void* buffer, size_t bytes) {
    auto* d = static_cast<CMp3Decoder*>(self);
    // At the end of the data this is 0, which mpg123 takes as end of file.
    size_t take = std::min(bytes, d->m_size - d->m_cursor);
    std::memcpy(buffer, d->m_data + d->m_cursor, take);
    d->m_cursor += take;
    return static_cast<mpg123_ssize_t>(take);
}

off_t CMp3Decoder::seekCallback(void* self, off_t offset, int whence) {
    auto* d = static_cast<CMp3Decoder*>(self);
    off_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<off_t>(d->m_cursor);
    } else if (whence == SEEK_END) {
        base = static_cast<off_t>(d->m_size);
    } else if (whence != SEEK_SET) {
        return -1;
    }
    // Refuses targets outside 0 to m_size and leaves the cursor alone. With size 1000 and cursor
    // 900, SEEK_CUR by 100 is allowed and by 200 fails.
    if ((offset < 0 && -offset > base) || (offset > 0 && offset > static_cast<off_t>(d->m_size) - base)) {
        return -1;
    }
    d->m_cursor = static_cast<size_t>(base + offset);
    return static_cast<off_t>(d->m_cursor);
}

size_t CMp3Decoder::read(BYTE* out, size_t capacity) {
    size_t total = 0;
    // Rounds down to whole frames: 4098 bytes in stereo become 4096.
    capacity -= capacity % frameBytes();
    while (!m_ended && total < capacity) {
        size_t done = 0;
        int result = mpg123_read(m_handle, out + total, capacity - total, &done);
        total += done;
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(m_handle, &rate, &channels, &encoding);
            if (rate != m_rate || channels != m_channels) {
                OutputDebugString("BASS: the MPEG stream changes its format; it ends there\n");
                m_ended = true;
            }
        } else if (result != MPG123_OK || done == 0) {
            m_ended = true;
        }
    }
    return total - total % frameBytes();
}

bool CMp3Decoder::rewind() {
    // A failed seek leaves the decoder ended, so read gives 0 instead of continuing from an
    // unknown place.
    m_ended = mpg123_seek(m_handle, 0, SEEK_SET) < 0;
    return !m_ended;
}
