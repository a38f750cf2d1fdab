#pragma once
// One OpenAL Soft output: a device (the default output, or a loopback device that renders only when
// told) with its own context, the lock that every call into that context holds, and the thread that
// services what plays on it. The DirectSound stand-in and the music module each open their own.

#include "platform/sys/WinTypes.h"

#include <AL/alc.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct OpenALOutputSettings {
    // Starts the log lines of failures ("DirectSound", "BASS").
    const char* logName;
    // Renders stereo floats through renderLoopback instead of a real output.
    bool loopback;
    // The mixing rate; 0 keeps the device's own (a loopback device needs one).
    DWORD frequency;
    // More context attributes as pairs, without the closing 0.
    std::vector<ALCint> attributes;
    // How often the service thread runs, and how many frames renderLoopback mixes between services.
    std::chrono::milliseconds servicePeriod;
    DWORD loopbackSlice;
};

class COpenALOutput {
public:
    // Opens the device and a context with float buffers and direct channels, made current on the
    // calling thread; null with a log line when OpenAL has none.
    static std::unique_ptr<COpenALOutput> open(const OpenALOutputSettings& settings);
    // Starts opening an output with these settings on a thread of its own, so that the next open with
    // equal settings takes it ready and the opening overlaps the caller's other work. An output
    // prepared before and not taken is closed first. A failed preparation leaves nothing behind: open
    // then tries itself and reports as usual. What is never taken is closed at exit.
    static void prepare(const OpenALOutputSettings& settings);
    // True while a preparation is running or its output waits to be taken.
    static bool prepared();
    // Closes the prepared output that was not taken, after its preparation has ended.
    static void discardPrepared();
    ~COpenALOutput();
    COpenALOutput(const COpenALOutput&) = delete;
    COpenALOutput& operator=(const COpenALOutput&) = delete;

    // Locks the output and makes its context the calling thread's OpenAL context.
    std::unique_lock<std::mutex> lock();

    bool isLoopback() const { return m_settings.loopback; }
    // Runs service under the lock every period on a thread of its own; nothing for a loopback output
    // or when the thread runs already.
    void startService(std::function<void()> service);
    // Ends the service thread; the owner calls it before it releases what the thread services.
    void stopService();
    // Under the lock: mixes frames of interleaved stereo floats on a loopback output, calling service
    // between slices. False for a real output or a null buffer.
    bool renderLoopback(float* stereoOut, DWORD frames, const std::function<void()>& service);

private:
    COpenALOutput(const OpenALOutputSettings& settings, ALCdevice* device, ALCcontext* context);
    void serviceLoop();

    OpenALOutputSettings m_settings;
    ALCdevice* m_device;
    ALCcontext* m_context;
    std::mutex m_mutex;
    std::function<void()> m_service;
    std::thread m_thread;
    std::condition_variable m_stop;
    bool m_stopping = false;
};
