#pragma once
// The audio library behind the module's entry points: the output device (its own OpenAL device and
// context, apart from the DirectSound stand-in's), the output volume, the streams by handle, and the
// thread that keeps playing streams fed. Every entry point takes its lock.

#include "platform/music/Bass.h"
#include "platform/music/MusicStream.h"

#include <AL/alc.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class CMusicLibrary {
public:
    // Opens the output at the rate given; null with a library error code in *error.
    static std::unique_ptr<CMusicLibrary> open(int device, DWORD frequency, int* error);
    ~CMusicLibrary();
    CMusicLibrary(const CMusicLibrary&) = delete;
    CMusicLibrary& operator=(const CMusicLibrary&) = delete;

    // Locks the library and makes its context the calling thread's OpenAL context.
    std::unique_lock<std::mutex> lock();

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
    CMusicLibrary() = default;
    void serviceAll();
    void serviceLoop();

    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    bool m_loopback = false;
    bool m_started = false;
    DWORD m_volume = 100;
    DWORD m_nextHandle = 1;
    std::map<DWORD, std::unique_ptr<CMusicStream>> m_streams;
    std::mutex m_mutex;
    std::thread m_thread;
    std::condition_variable m_stop;
    bool m_stopping = false;
};
