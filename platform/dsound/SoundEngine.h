#pragma once
// The OpenAL Soft side of the DirectSound stand-in: one output device and context, the voices that
// play buffers, the listener, and the service pass that keeps playing buffers fed and signals their
// notifications. Every buffer and the device object share it; all their calls take its lock.

#include "platform/dsound/DSound.h"
#include "platform/dsound/DSoundOptions.h"
#include "platform/openal/OpenALOutput.h"

#include <memory>
#include <mutex>
#include <vector>

class CDirectSoundBuffer;
class CSoundVoice;

class CSoundEngine {
public:
    // Opens the output (or the loopback device); null with a log line when OpenAL has none.
    static std::shared_ptr<CSoundEngine> open(const DSoundDeviceOptions& options);
    // Starts opening the output of a later open with these options (COpenALOutput::prepare).
    static void prepare(const DSoundDeviceOptions& options);
    ~CSoundEngine();
    CSoundEngine(const CSoundEngine&) = delete;
    CSoundEngine& operator=(const CSoundEngine&) = delete;

    // Locks the engine and makes its context the calling thread's OpenAL context.
    std::unique_lock<std::mutex> lock() { return m_output->lock(); }

    void addBuffer(CDirectSoundBuffer* buffer);
    void removeBuffer(CDirectSoundBuffer* buffer);

    // Under the lock: a free voice, a new one while below the limit, or null.
    CSoundVoice* freeVoice();
    // Under the lock: the playing buffer that a Play with these DSBPLAY_TERMINATEBY_* flags and this
    // priority may terminate to take its voice, or null.
    CDirectSoundBuffer* bufferToTerminate(DWORD flags, DWORD priority) const;

    // Under the lock: advances every playing voice (notifications, refill, end of play).
    void service();

    // Listener (under the lock). Deferred settings wait for commit().
    const DS3DLISTENER& listener() const { return m_listener; }
    const DS3DLISTENER& deferredListener() const { return m_deferredListener; }
    void setListener(const DS3DLISTENER& parameters, DWORD apply);
    void commit();
    float listenerGain() const { return m_listenerGain; }
    void setListenerGain(float gain);

    // Distance from the listener to a point given in a buffer's 3D mode.
    float distanceTo(const D3DVECTOR& position, DWORD mode) const;

    DWORD cooperativeLevel() const { return m_cooperativeLevel; }
    void setCooperativeLevel(DWORD level) { m_cooperativeLevel = level; }

    bool renderLoopback(float* stereoOut, DWORD frames);
    bool isLoopback() const { return m_output->isLoopback(); }

private:
    CSoundEngine(std::unique_ptr<COpenALOutput> output, DWORD maxVoices);
    void applyListener();

    std::unique_ptr<COpenALOutput> m_output;
    DWORD m_maxVoices;
    DWORD m_cooperativeLevel = 0;
    std::vector<std::unique_ptr<CSoundVoice>> m_voices;
    std::vector<CDirectSoundBuffer*> m_buffers;
    DS3DLISTENER m_listener{};
    DS3DLISTENER m_deferredListener{};
    float m_listenerGain = 1.0f;
};
