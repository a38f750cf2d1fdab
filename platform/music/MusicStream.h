#pragma once
// One music stream: its MP3 bytes (the caller's memory or a file read whole), the decoder, and the
// OpenAL source it plays on. Decoded sound is queued in short chunks as the source consumes it;
// the position counts the bytes the source has played.

#include "platform/music/Mp3Decoder.h"
#include "platform/openal/OpenALStreamSource.h"

#include <deque>
#include <memory>
#include <vector>

class CMusicStream {
public:
    enum class State { Stopped, Playing, Paused };

    // The source is made in the current OpenAL context. Null with a library error code in *error.
    static std::unique_ptr<CMusicStream> create(std::vector<BYTE> owned, const BYTE* data, size_t size,
                                                bool loop, int* error);

    DWORD lengthBytes() const;
    float bytesToSeconds(DWORD bytes) const;
    DWORD position() const;
    State state() const { return m_state; }

    void play(bool fromStart, bool loop);
    void pause();
    // Frequency 0 keeps the stream's own rate.
    void setAttributes(DWORD frequency, DWORD volume, int pan);
    DWORD frequency() const { return m_frequency; }
    DWORD volume() const { return m_volume; }
    int pan() const { return m_pan; }
    // Counts what was played and keeps the queue filled; ends a stream that played out.
    void service();

private:
    struct Chunk {
        uint64_t start;
        uint64_t bytes;
    };

    CMusicStream(std::vector<BYTE> owned, std::unique_ptr<CMp3Decoder> decoder,
                 std::unique_ptr<COpenALStreamSource> source);
    void clearQueue();
    void feed();
    void applyAttributes();

    std::vector<BYTE> m_owned;
    std::unique_ptr<CMp3Decoder> m_decoder;
    std::unique_ptr<COpenALStreamSource> m_source;
    // What each buffer queued on the source holds.
    std::deque<Chunk> m_queue;
    State m_state = State::Stopped;
    bool m_loop = false;
    bool m_decodeDone = false;
    bool m_ended = false;
    uint64_t m_decodePosition = 0;
    uint64_t m_position = 0;
    DWORD m_frequency;
    DWORD m_volume = 100;
    int m_pan = 0;
    std::vector<BYTE> m_pcm;
    std::vector<float> m_samples;
};
