#pragma once
// One OpenAL source that plays a DirectSound buffer: the buffer's bytes are converted to float in
// short chunks and queued from its cursor, wrapping for looping buffers. Polling reads how far the
// source has played, so the play cursor and the notifications follow what was mixed, not what was queued.

#include "platform/openal/OpenALStreamSource.h"
#include "platform/sys/WinTypes.h"

#include <deque>
#include <memory>
#include <vector>

class CDirectSoundBuffer;

class CSoundVoice {
public:
    // A voice with its source and chunk buffers in the current context; null when OpenAL has no more.
    static std::unique_ptr<CSoundVoice> create();

    CDirectSoundBuffer* buffer() const { return m_buffer; }
    // Binds the buffer and starts it from its play cursor.
    void start(CDirectSoundBuffer* buffer);
    // Signals what was played since the last poll, refills the queue, and unbinds at the end of play.
    void poll();
    // Stops at the position heard so far and unbinds; the buffer keeps that position.
    void stop();
    // Drops what is queued and starts again from the buffer's play cursor.
    void restart();
    // The buffer started looping while its last bytes were already queued.
    void resumeFeeding();
    // Gain, pitch and 3D placement from the buffer.
    void apply();

private:
    struct Chunk {
        DWORD start;
        DWORD frames;
        DWORD scannedFrames;
    };

    explicit CSoundVoice(std::unique_ptr<COpenALStreamSource> source) : m_source(std::move(source)) {}
    void feed();
    void clearQueue();
    void convertFrames(DWORD from, DWORD frames);

    std::unique_ptr<COpenALStreamSource> m_source;
    // What each buffer queued on the source holds.
    std::deque<Chunk> m_queue;
    CDirectSoundBuffer* m_buffer = nullptr;
    DWORD m_feedCursor = 0;
    bool m_feedDone = false;
    std::vector<float> m_samples;
};
