/*
 * Plays one MP3 through an OpenAL source that is kept supplied with a short queue of decoded
 * chunks. play fills the queue and starts the source; service, called repeatedly, works out the
 * position heard, takes back finished buffers and refills. m_queue mirrors the source's buffers in
 * order, with each chunk's place in the decoded stream, so both must change together. The
 * library's lock must be held throughout, because the service thread shares this state.
 */
#include "platform/music/MusicStream.h"

#include "platform/music/Bass.h"

#include <AL/alext.h>

#include <algorithm>
#include <limits>

namespace {

constexpr size_t kQueueLength = 4;
// Four chunks hold 16384 frames, about 0.37 seconds at 44100 Hz, which leaves ample room between
// service runs.
constexpr size_t kChunkFrames = 4096;
// One below 0xFFFFFFFF, so that a clamped length or position is not mistaken for the failure
// value.
constexpr uint64_t kLargestLength = 0xFFFFFFFE;

// Low byte first: bytes 0x00 0xC0 make 0xC000, which is -16384 and gives -0.5.
float sample16(const BYTE* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))) / 32768.0f;
}

} // namespace

std::unique_ptr<CMusicStream> CMusicStream::create(std::vector<BYTE> owned, const BYTE* data, size_t size,
                                                   bool loop, int* error) {
    if (!owned.empty()) {
        data = owned.data();
        size = owned.size();
    }
    std::unique_ptr<CMp3Decoder> decoder = CMp3Decoder::open(data, size, error);
    if (!decoder) {
        return nullptr;
    }
    std::unique_ptr<COpenALStreamSource> source = COpenALStreamSource::create(kQueueLength);
    if (!source) {
        *error = BASS_ERROR_MEM;
        return nullptr;
    }
    // The decoder already points into `owned`. Moving a vector keeps its buffer, so that pointer
    // stays valid.
    std::unique_ptr<CMusicStream> stream(
        new CMusicStream(std::move(owned), std::move(decoder), std::move(source)));
    stream->m_loop = loop;
    return stream;
}

CMusicStream::CMusicStream(std::vector<BYTE> owned, std::unique_ptr<CMp3Decoder> decoder,
                           std::unique_ptr<COpenALStreamSource> source)
    : m_owned(std::move(owned)), m_decoder(std::move(decoder)), m_source(std::move(source)),
      m_frequency(static_cast<DWORD>(m_decoder->rate())) {
    ALuint id = m_source->id();
    alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(id, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcei(id, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alSourcef(id, AL_ROLLOFF_FACTOR, 0.0f);
    applyAttributes();
}

DWORD CMusicStream::lengthBytes() const {
    return static_cast<DWORD>(std::min(m_decoder->lengthBytes(), kLargestLength));
}

DWORD CMusicStream::position() const {
    return static_cast<DWORD>(std::min(m_position, kLargestLength));
}

float CMusicStream::bytesToSeconds(DWORD bytes) const {
    return static_cast<float>(static_cast<double>(bytes) /
                              (static_cast<double>(m_decoder->rate()) * m_decoder->frameBytes()));
}

void CMusicStream::play(bool fromStart, bool loop) {
    m_loop = loop;
    // A stream that played to its end starts over even when the caller asked to resume.
    if (fromStart || m_ended) {
        clearQueue();
        m_decoder->rewind();
        m_decodeDone = false;
        m_ended = false;
        m_decodePosition = 0;
        m_position = 0;
    } else if (m_loop && m_decodeDone) {
        // The decoder had reached the end while its last chunks are still queued. Rewinding
        // without clearing the queue lets the loop follow them.
        m_decoder->rewind();
        m_decodeDone = false;
        m_decodePosition = 0;
    }
    if (m_state == State::Playing) {
        // After a restart while playing, the queue is empty here; the next service call refills it
        // and starts the source again.
        return;
    }
    feed();
    alSourcePlay(m_source->id());
    m_state = State::Playing;
}

void CMusicStream::pause() {
    alSourcePause(m_source->id());
    m_state = State::Paused;
}

void CMusicStream::setAttributes(DWORD frequency, DWORD volume, int pan) {
    m_frequency = frequency == 0 ? static_cast<DWORD>(m_decoder->rate()) : frequency;
    m_volume = volume;
    m_pan = pan;
    applyAttributes();
}

void CMusicStream::applyAttributes() {
    alSourcef(m_source->id(), AL_GAIN, static_cast<float>(m_volume) / 100.0f);
    // The pitch changes speed and tone together: 22050 on a 44100 Hz stream gives 0.5, half speed.
    alSourcef(m_source->id(), AL_PITCH,
              static_cast<float>(m_frequency) / static_cast<float>(m_decoder->rate()));
}

void CMusicStream::clearQueue() {
    m_source->clear();
    m_queue.clear();
}

void CMusicStream::feed() {
    const DWORD frameBytes = m_decoder->frameBytes();
    const bool stereo = m_decoder->channels() == 2;
    // Pan only lowers the opposite side: 50 gives left 0.5 and right 1.0. It is mixed into the
    // samples here, so chunks already queued keep the old pan.
    float left = m_pan > 0 ? 1.0f - m_pan / 100.0f : 1.0f;
    float right = m_pan < 0 ? 1.0f + m_pan / 100.0f : 1.0f;
    m_pcm.resize(kChunkFrames * frameBytes);
    bool rewound = false;
    while (!m_decodeDone && m_source->hasFreeBuffer()) {
        size_t bytes = m_decoder->read(m_pcm.data(), m_pcm.size());
        if (bytes == 0) {
            // Only one rewind is tried without data in between; a stream that yields nothing after
            // it ends instead of looping forever.
            if (m_loop && !rewound && m_decodePosition > 0 && m_decoder->rewind()) {
                rewound = true;
                m_decodePosition = 0;
                continue;
            }
            m_decodeDone = true;
            break;
        }
        rewound = false;
        m_samples.clear();
        for (size_t at = 0; at < bytes; at += frameBytes) {
            float first = sample16(&m_pcm[at]);
            float second = stereo ? sample16(&m_pcm[at + 2]) : first;
            m_samples.push_back(first * left);
            m_samples.push_back(second * right);
        }
        m_source->queue(AL_FORMAT_STEREO_FLOAT32, m_samples, static_cast<DWORD>(m_decoder->rate()));
        m_queue.push_back({m_decodePosition, bytes});
        m_decodePosition += bytes;
    }
}

void CMusicStream::service() {
    if (m_state != State::Playing) {
        return;
    }
    auto [processed, offset, sourceState] = m_source->progress();
    bool stopped = sourceState == AL_STOPPED;
    const uint64_t frameBytes = m_decoder->frameBytes();
    uint64_t prefix = 0;
    size_t index = 0;
    for (const Chunk& chunk : m_queue) {
        uint64_t frames = chunk.bytes / frameBytes;
        uint64_t played = frames;
        // The offset counts frames from the head of the queue. With chunks of 4096 frames and
        // offset 5000, the second has played 5000 - 4096 = 904 frames; in stereo the position is
        // its start plus 3616 bytes. Chunks not reached yet get 0 and leave the position alone.
        if (!stopped && index >= static_cast<size_t>(processed)) {
            played = offset > 0 ? std::min(frames,
                                           static_cast<uint64_t>(offset) - std::min<uint64_t>(prefix, offset))
                                : 0;
        }
        if (played > 0) {
            m_position = chunk.start + played * frameBytes;
        }
        prefix += frames;
        ++index;
    }
    // A stopped source has played everything queued, whatever the processed count says.
    size_t finished = stopped ? m_queue.size() : std::min(m_queue.size(), static_cast<size_t>(processed));
    m_source->unqueue(finished);
    m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(finished));
    if (m_queue.empty() && m_decodeDone) {
        m_state = State::Stopped;
        m_ended = true;
        return;
    }
    // At the seam of a loop the end counts as the beginning, so the position goes back to 0.
    if (m_loop && m_position >= m_decoder->lengthBytes()) {
        m_position = 0;
    }
    feed();
    // The source ran dry before this refill, or play restarted the stream and cleared its queue.
    if (sourceState != AL_PLAYING && !m_queue.empty()) {
        alSourcePlay(m_source->id());
    }
}
