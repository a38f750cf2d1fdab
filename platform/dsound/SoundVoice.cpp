/*
 * Plays one buffer at a time through an OpenAL source, by converting its bytes to float chunks and
 * queueing them a few ahead. start() binds a buffer; after that poll() has to be called regularly,
 * as it turns the source's progress into cursors and notifications, drops finished chunks and
 * feeds new ones. m_queue mirrors the source's queue entry for entry, so both are always changed
 * together. A null m_buffer marks the voice as free.
 */
#include "platform/dsound/SoundVoice.h"

#include "platform/dsound/DirectSoundBuffer.h"

#include <AL/alext.h>

#include <algorithm>

namespace {

constexpr size_t kQueueLength = 4;
constexpr DWORD kMinChunkFrames = 64;

// 8-bit samples are unsigned with silence at 128, so 0 gives -1.0. 16-bit samples are signed and
// little-endian; joining them from bytes needs no alignment, and bytes 00 80 give -1.0.
float sampleAt(const BYTE* p, WORD bits) {
    if (bits == 8) {
        return (static_cast<int>(p[0]) - 128) / 128.0f;
    }
    auto value = static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    return value / 32768.0f;
}

// OpenAL is right-handed; DirectSound's coordinates are left-handed with the same x and y.
void setVector(ALuint source, ALenum parameter, const D3DVECTOR& v) {
    alSource3f(source, parameter, v.x, v.y, -v.z);
}

} // namespace

std::unique_ptr<CSoundVoice> CSoundVoice::create() {
    std::unique_ptr<COpenALStreamSource> source = COpenALStreamSource::create(kQueueLength);
    if (!source) {
        return nullptr;
    }
    return std::unique_ptr<CSoundVoice>(new CSoundVoice(std::move(source)));
}

void CSoundVoice::start(CDirectSoundBuffer* buffer) {
    m_buffer = buffer;
    alSourcei(m_source->id(), AL_DIRECT_CHANNELS_SOFT, buffer->spatial() ? AL_FALSE : AL_TRUE);
    // With a rolloff of 0 OpenAL adds no distance attenuation of its own; the buffer's mixGain()
    // sets the level.
    alSourcef(m_source->id(), AL_ROLLOFF_FACTOR, 0.0f);
    // Applied before playback starts, so that the first chunk is already heard with the right
    // gain, pitch and position.
    apply();
    restart();
}

void CSoundVoice::apply() {
    if (!m_buffer) {
        return;
    }
    ALuint source = m_source->id();
    alSourcef(source, AL_GAIN, m_buffer->mixGain());
    alSourcef(source, AL_PITCH, m_buffer->pitch());
    const DS3DBUFFER& p = m_buffer->parameters3D();
    bool placed = m_buffer->spatial() && p.dwMode != DS3DMODE_DISABLE;
    // An unplaced sound sits at the origin relative to the listener, so moving the listener does
    // not affect it. Head-relative buffers are listener-relative too, but keep their own position.
    alSourcei(source, AL_SOURCE_RELATIVE, placed && p.dwMode == DS3DMODE_NORMAL ? AL_FALSE : AL_TRUE);
    if (!placed) {
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        alSource3f(source, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
        return;
    }
    setVector(source, AL_POSITION, p.vPosition);
    setVector(source, AL_VELOCITY, p.vVelocity);
    bool cone = p.dwInsideConeAngle < 360 || p.dwOutsideConeAngle < 360;
    if (cone) {
        setVector(source, AL_DIRECTION, p.vConeOrientation);
    } else {
        // A zero direction makes an OpenAL source omnidirectional, which is what two full
        // 360-degree cones mean.
        alSource3f(source, AL_DIRECTION, 0.0f, 0.0f, 0.0f);
    }
    alSourcef(source, AL_CONE_INNER_ANGLE, static_cast<float>(p.dwInsideConeAngle));
    alSourcef(source, AL_CONE_OUTER_ANGLE, static_cast<float>(p.dwOutsideConeAngle));
    alSourcef(source, AL_CONE_OUTER_GAIN, m_buffer->coneOutsideGain());
}

void CSoundVoice::restart() {
    clearQueue();
    m_feedCursor = m_buffer->playCursor();
    m_feedDone = false;
    // The queue is filled before alSourcePlay(), since a source with nothing queued would stop at
    // once.
    feed();
    m_buffer->setCursors(m_buffer->playCursor(), m_feedCursor);
    alSourcePlay(m_source->id());
}

// Once the last bytes are queued the feed has reached the end, so looping goes on from byte 0.
// While feeding is still under way nothing needs to change, because feed() checks looping() each
// time it reaches the end.
void CSoundVoice::resumeFeeding() {
    if (m_feedDone) {
        m_feedDone = false;
        m_feedCursor = 0;
    }
}

void CSoundVoice::clearQueue() {
    m_source->clear();
    m_queue.clear();
}

// Spatial buffers give one sample a frame, from the first channel. Others give two, with mono
// doubled. The pan is multiplied into the samples, so a new pan affects only chunks converted
// after the change.
void CSoundVoice::convertFrames(DWORD from, DWORD frames) {
    const WAVEFORMATEX& format = m_buffer->format();
    const BYTE* p = m_buffer->data() + from;
    WORD step = format.wBitsPerSample / 8;
    if (m_buffer->spatial()) {
        for (DWORD i = 0; i < frames; ++i, p += format.nBlockAlign) {
            m_samples.push_back(sampleAt(p, format.wBitsPerSample));
        }
        return;
    }
    float left = 1.0f;
    float right = 1.0f;
    m_buffer->panGains(&left, &right);
    for (DWORD i = 0; i < frames; ++i, p += format.nBlockAlign) {
        float first = sampleAt(p, format.wBitsPerSample);
        float second = format.nChannels == 2 ? sampleAt(p + step, format.wBitsPerSample) : first;
        m_samples.push_back(first * left);
        m_samples.push_back(second * right);
    }
}

void CSoundVoice::feed() {
    const WAVEFORMATEX& format = m_buffer->format();
    DWORD align = format.nBlockAlign;
    DWORD playable = m_buffer->playableBytes();
    // A chunk lasts about 20 ms: 22050 Hz gives 441 frames. The minimum of 64 takes over below
    // 3200 Hz.
    DWORD chunkFrames = std::max(kMinChunkFrames, format.nSamplesPerSec / 50);
    while (!m_feedDone && m_source->hasFreeBuffer()) {
        m_samples.clear();
        DWORD start = m_feedCursor;
        DWORD frames = 0;
        // A short looping buffer is repeated until the chunk is full: 100 frames fill a 441-frame
        // chunk as four full passes and 41 frames more. A buffer that does not loop ends with a
        // shorter chunk.
        while (frames < chunkFrames) {
            DWORD take = std::min(chunkFrames - frames, (playable - m_feedCursor) / align);
            convertFrames(m_feedCursor, take);
            frames += take;
            m_feedCursor += take * align;
            if (m_feedCursor >= playable) {
                m_feedCursor = 0;
                if (!m_buffer->looping()) {
                    m_feedDone = true;
                    break;
                }
            }
        }
        if (frames == 0) {
            break;
        }
        ALenum alFormat = m_buffer->spatial() ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32;
        m_source->queue(alFormat, m_samples, format.nSamplesPerSec);
        m_queue.push_back({start, frames, 0});
    }
}

void CSoundVoice::poll() {
    if (!m_buffer) {
        return;
    }
    auto [processed, offset, state] = m_source->progress();
    bool stopped = state == AL_STOPPED;
    DWORD align = m_buffer->format().nBlockAlign;
    DWORD playable = m_buffer->playableBytes();

    DWORD heard = m_queue.empty() ? m_buffer->playCursor() : m_queue.front().start;
    ALint prefix = 0;
    size_t index = 0;
    for (Chunk& chunk : m_queue) {
        DWORD played = chunk.frames;
        // A stopped source has played out its queue, so each chunk then counts as fully played.
        // Otherwise offset runs from the front of the queue: at 500, with 441 frames in the first
        // chunk, 59 of the second have been played.
        if (!stopped && static_cast<ALint>(index) >= processed) {
            played =
                static_cast<DWORD>(std::clamp<ALint>(offset - prefix, 0, static_cast<ALint>(chunk.frames)));
        }
        // scannedFrames remembers what earlier polls have signalled, so no stretch is signalled
        // twice.
        if (played > chunk.scannedFrames) {
            DWORD from = static_cast<DWORD>((chunk.start + uint64_t(chunk.scannedFrames) * align) % playable);
            m_buffer->signalPlayed(from, (played - chunk.scannedFrames) * align);
            chunk.scannedFrames = played;
        }
        if (played > 0) {
            // The modulo follows a chunk across the loop point: with 900 playable bytes and 4-byte
            // frames, 50 frames from byte 800 end at byte 100.
            heard = static_cast<DWORD>((chunk.start + uint64_t(played) * align) % playable);
        }
        prefix += static_cast<ALint>(chunk.frames);
        ++index;
    }

    size_t finished = stopped ? m_queue.size() : std::min(m_queue.size(), static_cast<size_t>(processed));
    m_source->unqueue(finished);
    m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(finished));

    if (m_queue.empty() && m_feedDone) {
        // The voice is unbound before the buffer is told, so it already counts as free if the
        // buffer reacts by playing again.
        CDirectSoundBuffer* buffer = m_buffer;
        clearQueue();
        m_buffer = nullptr;
        buffer->onVoiceStopped(CDirectSoundBuffer::StopReason::Ended);
        return;
    }
    feed();
    m_buffer->setCursors(heard, m_feedCursor);
    // If the queue ran dry between two polls the source has stopped by itself, and queueing more
    // data does not start it again.
    if (state != AL_PLAYING && !m_queue.empty()) {
        alSourcePlay(m_source->id());
    }
}

void CSoundVoice::stop() {
    if (!m_buffer) {
        return;
    }
    // Brings the cursor and the notifications up to date first. This may find that play has ended
    // and unbind the buffer, hence the second check.
    poll();
    if (!m_buffer) {
        return;
    }
    clearQueue();
    m_buffer->setCursors(m_buffer->playCursor(), m_buffer->playCursor());
    m_buffer = nullptr;
}
