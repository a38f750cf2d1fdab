#pragma once
// One OpenAL source fed with a queue of short buffers, and the few buffers it cycles through: the
// DirectSound stand-in's voices and the music module's streams both play this way. The caller keeps
// what each queued buffer holds, in the same order.

#include "platform/sys/WinTypes.h"

#include <AL/al.h>

#include <memory>
#include <vector>

class COpenALStreamSource {
public:
    // What the source has played of its queue.
    struct Progress {
        // Buffers played to the end, counted from the front of the queue.
        ALint processed;
        // Sample frames played, counted from the start of the front buffer.
        ALint offset;
        ALint state;
    };

    // A source with `buffers` buffers in the current context; null when OpenAL has no more.
    static std::unique_ptr<COpenALStreamSource> create(size_t buffers);
    ~COpenALStreamSource();
    COpenALStreamSource(const COpenALStreamSource&) = delete;
    COpenALStreamSource& operator=(const COpenALStreamSource&) = delete;

    ALuint id() const { return m_source; }
    bool hasFreeBuffer() const { return !m_freeBuffers.empty(); }
    // Fills a free buffer with float samples (AL_FORMAT_MONO_FLOAT32 or AL_FORMAT_STEREO_FLOAT32) and
    // queues it behind the others. Only with a free buffer.
    void queue(ALenum format, const std::vector<float>& samples, DWORD rate);
    // Takes the first `count` buffers off the queue, to be filled again.
    void unqueue(size_t count);
    // Stops the source and empties its queue.
    void clear();
    Progress progress() const;

private:
    COpenALStreamSource(ALuint source, const ALuint* buffers, size_t count);

    ALuint m_source;
    std::vector<ALuint> m_allBuffers;
    std::vector<ALuint> m_freeBuffers;
    // The buffers queued on the source, first to play first.
    std::vector<ALuint> m_queued;
};
