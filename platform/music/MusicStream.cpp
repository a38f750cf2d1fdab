#include "platform/music/MusicStream.h"

#include "platform/music/Bass.h"

#include <AL/alext.h>

#include <algorithm>
#include <limits>

namespace {

constexpr size_t kQueueLength = 4;
constexpr size_t kChunkFrames = 4096;
constexpr uint64_t kLargestLength = 0xFFFFFFFE;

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
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        *error = BASS_ERROR_MEM;
        return nullptr;
    }
    ALuint buffers[kQueueLength];
    alGenBuffers(kQueueLength, buffers);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &source);
        *error = BASS_ERROR_MEM;
        return nullptr;
    }
    std::unique_ptr<CMusicStream> stream(
        new CMusicStream(std::move(owned), std::move(decoder), source, buffers, kQueueLength));
    stream->m_loop = loop;
    return stream;
}

CMusicStream::CMusicStream(std::vector<BYTE> owned, std::unique_ptr<CMp3Decoder> decoder, ALuint source,
                           const ALuint* buffers, size_t count)
    : m_owned(std::move(owned)), m_decoder(std::move(decoder)), m_source(source),
      m_allBuffers(buffers, buffers + count), m_freeBuffers(m_allBuffers),
      m_frequency(static_cast<DWORD>(m_decoder->rate())) {
    alSourcei(m_source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(m_source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcei(m_source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alSourcef(m_source, AL_ROLLOFF_FACTOR, 0.0f);
    applyAttributes();
}

CMusicStream::~CMusicStream() {
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    alDeleteSources(1, &m_source);
    alDeleteBuffers(static_cast<ALsizei>(m_allBuffers.size()), m_allBuffers.data());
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
    if (fromStart || m_ended) {
        alSourceStop(m_source);
        clearQueue();
        m_decoder->rewind();
        m_decodeDone = false;
        m_ended = false;
        m_decodePosition = 0;
        m_position = 0;
    } else if (m_loop && m_decodeDone) {
        m_decoder->rewind();
        m_decodeDone = false;
        m_decodePosition = 0;
    }
    if (m_state == State::Playing) {
        return;
    }
    feed();
    alSourcePlay(m_source);
    m_state = State::Playing;
}

void CMusicStream::pause() {
    alSourcePause(m_source);
    m_state = State::Paused;
}

void CMusicStream::setAttributes(DWORD frequency, DWORD volume, int pan) {
    m_frequency = frequency == 0 ? static_cast<DWORD>(m_decoder->rate()) : frequency;
    m_volume = volume;
    m_pan = pan;
    applyAttributes();
}

void CMusicStream::applyAttributes() {
    alSourcef(m_source, AL_GAIN, static_cast<float>(m_volume) / 100.0f);
    alSourcef(m_source, AL_PITCH, static_cast<float>(m_frequency) / static_cast<float>(m_decoder->rate()));
}

void CMusicStream::clearQueue() {
    alSourcei(m_source, AL_BUFFER, 0);
    for (const Chunk& chunk : m_queue) {
        m_freeBuffers.push_back(chunk.alBuffer);
    }
    m_queue.clear();
}

void CMusicStream::feed() {
    const DWORD frameBytes = m_decoder->frameBytes();
    const bool stereo = m_decoder->channels() == 2;
    float left = m_pan > 0 ? 1.0f - m_pan / 100.0f : 1.0f;
    float right = m_pan < 0 ? 1.0f + m_pan / 100.0f : 1.0f;
    m_pcm.resize(kChunkFrames * frameBytes);
    bool rewound = false;
    while (!m_decodeDone && !m_freeBuffers.empty()) {
        size_t bytes = m_decoder->read(m_pcm.data(), m_pcm.size());
        if (bytes == 0) {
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
        ALuint alBuffer = m_freeBuffers.back();
        m_freeBuffers.pop_back();
        alBufferData(alBuffer, AL_FORMAT_STEREO_FLOAT32, m_samples.data(),
                     static_cast<ALsizei>(m_samples.size() * sizeof(float)),
                     static_cast<ALsizei>(m_decoder->rate()));
        alSourceQueueBuffers(m_source, 1, &alBuffer);
        m_queue.push_back({alBuffer, m_decodePosition, bytes});
        m_decodePosition += bytes;
    }
}

void CMusicStream::service() {
    if (m_state != State::Playing) {
        return;
    }
    ALint processed = 0;
    ALint offset = 0;
    ALint sourceState = AL_STOPPED;
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &processed);
    alGetSourcei(m_source, AL_SAMPLE_OFFSET, &offset);
    alGetSourcei(m_source, AL_SOURCE_STATE, &sourceState);
    bool stopped = sourceState == AL_STOPPED;
    const uint64_t frameBytes = m_decoder->frameBytes();
    uint64_t prefix = 0;
    size_t index = 0;
    for (const Chunk& chunk : m_queue) {
        uint64_t frames = chunk.bytes / frameBytes;
        uint64_t played = frames;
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
    size_t finished = stopped ? m_queue.size() : std::min(m_queue.size(), static_cast<size_t>(processed));
    for (size_t i = 0; i < finished; ++i) {
        ALuint alBuffer = m_queue.front().alBuffer;
        alSourceUnqueueBuffers(m_source, 1, &alBuffer);
        m_freeBuffers.push_back(alBuffer);
        m_queue.pop_front();
    }
    if (m_queue.empty() && m_decodeDone) {
        m_state = State::Stopped;
        m_ended = true;
        return;
    }
    if (m_loop && m_position >= m_decoder->lengthBytes()) {
        m_position = 0;
    }
    feed();
    if (sourceState != AL_PLAYING && !m_queue.empty()) {
        alSourcePlay(m_source);
    }
}
