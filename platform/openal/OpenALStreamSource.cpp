/*
 * Cycles a fixed set of OpenAL buffers between a free list and a source's play queue. Filling
 * takes a buffer from m_freeBuffers and appends it to m_queued; unqueue and clear bring it back
 * for refilling. m_queued mirrors the order of the queue inside OpenAL, so the two must change
 * together. The calls act on the current context, so the one the source was made in must be
 * current, also for destruction.
 */
#include "platform/openal/OpenALStreamSource.h"

std::unique_ptr<COpenALStreamSource> COpenALStreamSource::create(size_t buffers) {
    // Drops an error left by earlier calls, which the check after alGenSources would otherwise
    // take for its own.
    alGetError();
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) {
        return nullptr;
    }
    std::vector<ALuint> ids(buffers);
    alGenBuffers(static_cast<ALsizei>(buffers), ids.data());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &source);
        return nullptr;
    }
    return std::unique_ptr<COpenALStreamSource>(new COpenALStreamSource(source, ids.data(), buffers));
}

COpenALStreamSource::COpenALStreamSource(ALuint source, const ALuint* buffers, size_t count)
    : m_source(source), m_allBuffers(buffers, buffers + count), m_freeBuffers(m_allBuffers) {}

COpenALStreamSource::~COpenALStreamSource() {
    alSourceStop(m_source);
    // Detaches the queued buffers, since OpenAL refuses to delete a buffer that a source still
    // holds.
    alSourcei(m_source, AL_BUFFER, 0);
    alDeleteSources(1, &m_source);
    alDeleteBuffers(static_cast<ALsizei>(m_allBuffers.size()), m_allBuffers.data());
}

void COpenALStreamSource::queue(ALenum format, const std::vector<float>& samples, DWORD rate) {
    ALuint buffer = m_freeBuffers.back();
    m_freeBuffers.pop_back();
    alBufferData(buffer, format, samples.data(), static_cast<ALsizei>(samples.size() * sizeof(float)),
                 static_cast<ALsizei>(rate));
    alSourceQueueBuffers(m_source, 1, &buffer);
    m_queued.push_back(buffer);
}

void COpenALStreamSource::unqueue(size_t count) {
    // Stops early when the queue runs out. OpenAL releases just the processed buffers of a playing
    // source, so count must stay within progress().processed.
    for (size_t i = 0; i < count && !m_queued.empty(); ++i) {
        ALuint buffer = m_queued.front();
        alSourceUnqueueBuffers(m_source, 1, &buffer);
        m_freeBuffers.push_back(buffer);
        m_queued.erase(m_queued.begin());
    }
}

void COpenALStreamSource::clear() {
    alSourceStop(m_source);
    alSourcei(m_source, AL_BUFFER, 0);
    m_freeBuffers.insert(m_freeBuffers.end(), m_queued.begin(), m_queued.end());
    m_queued.clear();
}

COpenALStreamSource::Progress COpenALStreamSource::progress() const {
    Progress progress{0, 0, AL_STOPPED};
    alGetSourcei(m_source, AL_BUFFERS_PROCESSED, &progress.processed);
    alGetSourcei(m_source, AL_SAMPLE_OFFSET, &progress.offset);
    alGetSourcei(m_source, AL_SOURCE_STATE, &progress.state);
    return progress;
}
