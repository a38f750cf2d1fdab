/*
 * Declares one object that serves both the buffer and the listener interface, with a single
 * reference count for the two. Format, volume and play state are members; listener values are kept
 * in the engine, so the listener methods need it for every successful call.
 */
#pragma once
// The primary buffer: the output format the device was asked for, the output volume and, with
// DSBCAPS_CTRL3D, the 3D listener. One per device object.

#include "platform/dsound/DSound.h"

#include <atomic>
#include <memory>

class CSoundEngine;

// QueryInterface hands out the listener interface only while m_flags contains DSBCAPS_CTRL3D. The
// flags are read on each call, so controls added by addFlags also work through pointers obtained
// earlier.
class CPrimarySoundBuffer final : public IDirectSoundBuffer, public IDirectSound3DListener {
public:
    CPrimarySoundBuffer(const std::shared_ptr<CSoundEngine>& engine, DWORD flags);
    // A second CreateSoundBuffer for the primary buffer adds its controls.
    void addFlags(DWORD flags) { m_flags |= flags; }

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

    HRESULT GetAllParameters(DS3DLISTENER* parameters) override;
    HRESULT GetDistanceFactor(float* factor) override;
    HRESULT GetDopplerFactor(float* factor) override;
    HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top) override;
    HRESULT GetPosition(D3DVECTOR* position) override;
    HRESULT GetRolloffFactor(float* factor) override;
    HRESULT GetVelocity(D3DVECTOR* velocity) override;
    HRESULT SetAllParameters(const DS3DLISTENER* parameters, DWORD apply) override;
    HRESULT SetDistanceFactor(float factor, DWORD apply) override;
    HRESULT SetDopplerFactor(float factor, DWORD apply) override;
    HRESULT SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ,
                           DWORD apply) override;
    HRESULT SetPosition(float x, float y, float z, DWORD apply) override;
    HRESULT SetRolloffFactor(float factor, DWORD apply) override;
    HRESULT SetVelocity(float x, float y, float z, DWORD apply) override;
    HRESULT CommitDeferredSettings() override;

private:
    // Private, so that the object can only end through Release and cannot live on the stack.
    ~CPrimarySoundBuffer() = default;
    // Both templates are defined in the .cpp file, so they can be used only there. The callable
    // takes a DS3DLISTENER reference and must give the same result when run twice.
    template <typename Change> HRESULT changeListener(DWORD apply, Change change);
    template <typename Read> HRESULT readListener(Read read);

    // Starts at 1: the creator owns the first reference and must release it.
    std::atomic<ULONG> m_refs{1};
    // Shared ownership keeps the engine alive as long as a reference to this buffer remains.
    std::shared_ptr<CSoundEngine> m_engine;
    DWORD m_flags;
    WAVEFORMATEX m_format;
    // In hundredths of a decibel, where 0 is full volume and lower values are quieter.
    LONG m_volume = 0;
    // Set by Play, cleared by Stop and read by GetStatus; neither of the first two calls the
    // engine.
    bool m_playing = false;
};
