#pragma once
// A secondary sound buffer: PCM data (shared with its duplicates), play state, volume, pan,
// frequency, position notifications and, with DSBCAPS_CTRL3D, its 3D parameters. One object serves
// the buffer, 3D buffer and notify interfaces with one reference count.

#include "platform/dsound/DSound.h"

#include <atomic>
#include <memory>
#include <vector>

class CSoundEngine;
class CSoundVoice;

class CDirectSoundBuffer final : public IDirectSoundBuffer,
                                 public IDirectSound3DBuffer,
                                 public IDirectSoundNotify {
public:
    // Checks the description of a secondary buffer and makes it; the result code tells why not.
    static HRESULT create(const std::shared_ptr<CSoundEngine>& engine, const DSBUFFERDESC& desc,
                          CDirectSoundBuffer** buffer);
    // A new buffer on the same data, with this one's format, flags, volume, pan, frequency and 3D settings.
    HRESULT duplicate(CDirectSoundBuffer** copy);
    const CSoundEngine* engine() const { return m_engine.get(); }

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetCaps(DSBCAPS* caps) override;
    HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override;
    HRESULT GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) override;
    HRESULT GetVolume(LONG* volume) override;
    HRESULT GetPan(LONG* pan) override;
    HRESULT GetFrequency(DWORD* frequency) override;
    HRESULT GetStatus(DWORD* status) override;
    HRESULT Lock(DWORD offset, DWORD bytes, void** audio1, DWORD* bytes1, void** audio2, DWORD* bytes2,
                 DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT SetCurrentPosition(DWORD position) override;
    HRESULT SetFormat(const WAVEFORMATEX* format) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT Stop() override;
    HRESULT Unlock(void* audio1, DWORD bytes1, void* audio2, DWORD bytes2) override;
    HRESULT Restore() override;

    HRESULT GetAllParameters(DS3DBUFFER* parameters) override;
    HRESULT GetConeAngles(DWORD* inside, DWORD* outside) override;
    HRESULT GetConeOrientation(D3DVECTOR* orientation) override;
    HRESULT GetConeOutsideVolume(LONG* volume) override;
    HRESULT GetMaxDistance(float* distance) override;
    HRESULT GetMinDistance(float* distance) override;
    HRESULT GetMode(DWORD* mode) override;
    HRESULT GetPosition(D3DVECTOR* position) override;
    HRESULT GetVelocity(D3DVECTOR* velocity) override;
    HRESULT SetAllParameters(const DS3DBUFFER* parameters, DWORD apply) override;
    HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply) override;
    HRESULT SetConeOrientation(float x, float y, float z, DWORD apply) override;
    HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) override;
    HRESULT SetMaxDistance(float distance, DWORD apply) override;
    HRESULT SetMinDistance(float distance, DWORD apply) override;
    HRESULT SetMode(DWORD mode, DWORD apply) override;
    HRESULT SetPosition(float x, float y, float z, DWORD apply) override;
    HRESULT SetVelocity(float x, float y, float z, DWORD apply) override;

    HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) override;

    // Used by the engine and the voice, under the engine lock.
    const BYTE* data() const { return m_data->data(); }
    DWORD playableBytes() const { return m_playableBytes; }
    const WAVEFORMATEX& format() const { return m_format; }
    bool looping() const { return m_looping; }
    bool spatial() const { return (m_flags & DSBCAPS_CTRL3D) != 0; }
    void panGains(float* left, float* right) const;
    // The gain the mixer applies: volume times, for 3D buffers, the distance law.
    float mixGain() const;
    float pitch() const;
    float coneOutsideGain() const;
    const DS3DBUFFER& parameters3D() const { return m_3d; }
    bool canBeStolen() const { return (m_flags & DSBCAPS_LOCDEFER) != 0 && m_voice; }
    DWORD priority() const { return m_priority; }
    // Milliseconds left to play; looping buffers never end.
    double remainingMs() const;
    bool beyondMaxDistance() const;
    DWORD playCursor() const { return m_playCursor; }
    void setCursors(DWORD playCursor, DWORD writeCursor);
    // Signals the notifications whose offsets lie in the bytes played from `from` on (wrapping).
    void signalPlayed(DWORD from, DWORD bytes);
    // The voice stops playing this buffer: at its end, by Stop, or terminated for another buffer.
    enum class StopReason { Ended, Stopped, Terminated };
    void onVoiceStopped(StopReason reason);
    void commitDeferred();
    void applyToVoice();
    // Stops the buffer so that another can take its voice (DSBPLAY_TERMINATEBY_*).
    void terminate() { stopVoice(StopReason::Terminated); }

private:
    CDirectSoundBuffer(const std::shared_ptr<CSoundEngine>& engine, std::shared_ptr<std::vector<BYTE>> data,
                       DWORD flags, const WAVEFORMATEX& format);
    ~CDirectSoundBuffer();
    bool has(DWORD control) const { return (m_flags & control) != 0; }
    template <typename Change> HRESULT change3D(DWORD apply, Change change);
    void stopVoice(StopReason reason);

    std::atomic<ULONG> m_refs{1};
    std::shared_ptr<CSoundEngine> m_engine;
    std::shared_ptr<std::vector<BYTE>> m_data;
    DWORD m_flags;
    WAVEFORMATEX m_format;
    DWORD m_playableBytes;
    LONG m_volume = 0;
    LONG m_pan = 0;
    DWORD m_frequency;
    DS3DBUFFER m_3d{};
    DS3DBUFFER m_deferred3d{};
    std::vector<DSBPOSITIONNOTIFY> m_notifications;

    CSoundVoice* m_voice = nullptr;
    bool m_looping = false;
    bool m_terminated = false;
    DWORD m_priority = 0;
    DWORD m_playCursor = 0;
    DWORD m_writeCursor = 0;
};
