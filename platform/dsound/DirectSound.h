/*
 * Keeps one shared engine and at most one primary buffer; secondary buffers share the engine
 * themselves and can therefore outlive the device.
 */
#pragma once
// The DirectSound device object: cooperative level, speaker configuration, the primary buffer and
// the secondary buffers and their duplicates, all on one CSoundEngine.

#include "platform/dsound/DSound.h"

#include <atomic>
#include <memory>

class CSoundEngine;
class CPrimarySoundBuffer;

class CDirectSound final : public IDirectSound {
public:
    explicit CDirectSound(std::shared_ptr<CSoundEngine> engine);
    CSoundEngine& engine() { return *m_engine; }

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                              IUnknown* outer) override;
    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD level) override;
    HRESULT Compact() override;
    HRESULT GetSpeakerConfig(DWORD* config) override;
    HRESULT SetSpeakerConfig(DWORD config) override;

private:
    // Private, so that Release is the only way to destroy the object.
    ~CDirectSound();

    // Starts at 1: that reference belongs to whoever created the object. Atomic, because AddRef
    // and Release take no lock.
    std::atomic<ULONG> m_refs{1};
    std::shared_ptr<CSoundEngine> m_engine;
    // Null until a primary buffer is first requested, then an owned reference until destruction.
    CPrimarySoundBuffer* m_primary = nullptr;
    DWORD m_speakerConfig = DSSPEAKER_STEREO;
};
