/*
 * Checks PCM formats and fills in the format and capability answers that buffers give; the
 * functions keep no state and take no lock.
 */
#include "platform/dsound/DSoundBufferInfo.h"

#include <algorithm>
#include <cstring>

bool dsValidPcmFormat(const WAVEFORMATEX& f) {
    if (f.wFormatTag != WAVE_FORMAT_PCM || (f.nChannels != 1 && f.nChannels != 2) ||
        (f.wBitsPerSample != 8 && f.wBitsPerSample != 16)) {
        return false;
    }
    if (f.nSamplesPerSec < DSBFREQUENCY_MIN || f.nSamplesPerSec > DSBFREQUENCY_MAX) {
        return false;
    }
    // 8-bit stereo at 22050 Hz needs a block of 2 * 8 / 8 = 2 bytes and 44100 bytes per second.
    // The range checks above bound the product at 200000 * 4, so it cannot overflow.
    return f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 &&
           f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
}

HRESULT dsGetFormat(const WAVEFORMATEX& own, WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) {
    if (!format) {
        if (!sizeWritten) {
            return DSERR_INVALIDPARAM;
        }
        *sizeWritten = sizeof(WAVEFORMATEX);
        return DS_OK;
    }
    constexpr DWORD kPlainFormatSize = 16;
    // 16 bytes cover the fields ahead of cbSize, so a caller with the shorter structure simply
    // gets no cbSize.
    if (sizeAllocated < kPlainFormatSize) {
        return DSERR_INVALIDPARAM;
    }
    DWORD size = std::min<DWORD>(sizeAllocated, sizeof(WAVEFORMATEX));
    std::memcpy(static_cast<void*>(format), &own, size);
    if (sizeWritten) {
        *sizeWritten = size;
    }
    return DS_OK;
}

HRESULT dsGetCaps(DWORD flags, DWORD bufferBytes, DSBCAPS* caps) {
    // The caller's dwSize has to match before anything is written through the pointer.
    if (!caps || caps->dwSize != sizeof(DSBCAPS)) {
        return DSERR_INVALIDPARAM;
    }
    caps->dwFlags = flags | DSBCAPS_LOCSOFTWARE;
    caps->dwBufferBytes = bufferBytes;
    caps->dwUnlockTransferRate = 0;
    caps->dwPlayCpuOverhead = 0;
    return DS_OK;
}
