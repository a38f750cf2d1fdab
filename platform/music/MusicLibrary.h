#pragma once
// The audio library behind the module's entry points: the output device (its own OpenAL device and
// context, apart from the DirectSound stand-in's), the output volume, the streams by handle, and the
// thread that keeps playing streams fed. Every entry point takes its lock.

#include "platform/music/Bass.h"
#include "platform/music/MusicStream.h"
#include "platform/openal/OpenALOutput.h"

#include <map>
#include <memory>
#include <mutex>

class CMusicLibrary {
public:
    // Opens the output at the rate given; null with a library error code in *error.
    static std::unique_ptr<CMusicLibrary> open(int device, DWORD frequency, int* error);
    // Starts opening the output of a later open with the same device and rate on a thread of its own
    // (COpenALOutput::prepare); false with the code open would give for values it refuses.
    static bool prepare(int device, DWORD frequency, int* error);
    ~CMusicLibrary();
    CMusicLibrary(const CMusicLibrary&) = delete;
    CMusicLibrary& operator=(const CMusicLibrary&) = delete;

    // Locks the library and makes its context the calling thread's OpenAL context.
    std::unique_lock<std::mutex> lock() { return m_output->lock(); }

    void start();
    bool started() const { return m_started; }
    DWORD volume() const { return m_volume; }
    void setVolume(DWORD volume);

    // A new handle for the stream; handles are not reused while the counter has others to give.
    HSTREAM addStream(std::unique_ptr<CMusicStream> stream);
    CMusicStream* stream(DWORD handle);
    bool freeStream(DWORD handle);

    bool renderLoopback(float* stereoOut, DWORD frames);

private:
    explicit CMusicLibrary(std::unique_ptr<COpenALOutput> output) : m_output(std::move(output)) {}
    void serviceAll();

    std::unique_ptr<COpenALOutput> m_output;
    bool m_started = false;
    DWORD m_volume = 100;
    DWORD m_nextHandle = 1;
    std::map<DWORD, std::unique_ptr<CMusicStream>> m_streams;
};
